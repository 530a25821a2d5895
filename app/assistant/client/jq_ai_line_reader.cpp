/*
 * Decodes chunks to text and cuts it into lines, carrying the unfinished line and the last CR over
 * to the next feed(). Call finish() once after the last chunk to get the remainder.
 */
#include "assistant/client/jq_ai_line_reader.h"

#include "core/errors/keyed_error.h"
#include "platform/errors/format_error.h"

#include <utility>

namespace {
} // namespace

QStringList JqAiLineReader::feed(QByteArrayView bytes)
{
    const QString text = m_decoder.decode(bytes);
    if (m_decoder.failed()) {
        throw KeyedError<FormatError>(QStringLiteral("aiBadUtf8"));
    }
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // For "a\r" and then "\nb", the first chunk returns "a"; here the LF is skipped and "b"
        // waits in m_partial.
        if (c == QLatin1Char('\n') && m_afterCr && i == start && m_partial.isEmpty()) {
            // The LF of a CR LF whose CR ended the line already.
            m_afterCr = false;
            start = i + 1;
            continue;
        }
        m_afterCr = false;
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
            continue;
        }
        m_partial += QStringView(text).mid(start, i - start);
        lines.append(std::exchange(m_partial, QString()));
        start = i + 1;
        m_afterCr = c == QLatin1Char('\r');
    }
    m_partial += QStringView(text).mid(start);
    return lines;
}

QStringList JqAiLineReader::finish()
{
    // A body that ends inside a multi-byte character is malformed too.
    if (m_decoder.midSequence()) {
        throw KeyedError<FormatError>(QStringLiteral("aiBadUtf8"));
    }
    m_afterCr = false;
    if (m_partial.isEmpty()) {
        return {};
    }
    return {std::exchange(m_partial, QString())};
}
