#pragma once

#include "platform/app_export.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QXmlStreamReader>

class XmlStreamHandler;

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

    // Hands the document `text` to `handler`, leading white space skipped, as it streams by.
    // Throws XmlParseError, as XmlTree::parse does, when the text is not a well-formed
    // document or goes beyond XmlLimits; the handler may then have seen part of it. Long
    // plain runs are decoded apart from the XML reader (see XmlTextRuns) when that reads the
    // same, and otherwise the handler is restarted and the text read as it is. A plain
    // document is read by XmlPlainScanner instead, the same way, many times faster.
    static void stream(const QString &text, XmlStreamHandler &handler);

    // How XmlDocument reads, where it differs from XmlTree: prefixes must be declared, and
    // nothing may come before the document.
    struct Strictness
    {
        bool namespaces = false;
        bool leadingSpace = true;
        // Plain documents read by XmlPlainScanner first (off only to compare both readings).
        bool plainScan = true;
    };
    static void stream(const QString &text, XmlStreamHandler &handler, Strictness strictness);

private:
    void feed();
    // False when `runs` are given and their markers do not come back one for one as text.
    static bool streamBody(QStringView text, const QStringList *runs, XmlStreamHandler &handler, bool namespaces);

    QStringView m_text;
    qsizetype m_fed = 0;
    QXmlStreamReader m_reader;
};
