#pragma once

#include "platform/app_export.h"

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

// Splits a streamed reply into lines as its bytes arrive: strict UTF-8 (a sequence cut between
// chunks is joined, a malformed one is a FormatError), lines ending at LF, CR LF or a lone CR.
// A CR at the end of a chunk ends its line at once; an LF opening the next chunk then ends
// nothing more, so a CR LF split over two chunks is one line end.
class APP_EXPORT JqAiLineReader
{
public:
    // The lines completed by `bytes`.
    QStringList feed(QByteArrayView bytes);
    // The end of the body: the unterminated last line, if any.
    QStringList finish();

private:
    class Decoder : public QStringDecoder
    {
    public:
        Decoder()
            : QStringDecoder(QStringDecoder::Utf8)
        {
        }
        bool midSequence() const { return state.remainingChars != 0; }
        bool failed() const { return state.invalidChars != 0; }
    };

    Decoder m_decoder;
    QString m_partial;
    bool m_afterCr = false;
};
