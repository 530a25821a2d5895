#pragma once

#include "platform/app_export.h"

#include <QStringView>
#include <QXmlStreamReader>

// A QXmlStreamReader handed its text in pieces: Qt 6.4's reader, given a long document at
// once, takes far more than linear time. The tokens are the same, except that a text may
// come in several pieces.
class APP_EXPORT XmlChunkedReader
{
public:
    explicit XmlChunkedReader(QStringView text);

    QXmlStreamReader &reader() { return m_reader; }
    bool atEnd() const { return m_reader.atEnd(); }
    QXmlStreamReader::TokenType readNext();

private:
    void feed();

    QStringView m_text;
    qsizetype m_fed = 0;
    QXmlStreamReader m_reader;
};
