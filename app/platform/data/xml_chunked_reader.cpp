/*
 * Turns XML text into start, end and character calls on a handler, trying the cheaper readings
 * first. stream() tries the plain scanner, then a reading with long text runs replaced by markers,
 * and last the text as it is, restarting the handler where an earlier attempt may have called it.
 * streamBody() does the last two over a Qt reader that is fed piece by piece. An error in the
 * marker reading is dropped, and the full reading decides.
 */
#include "platform/data/xml_chunked_reader.h"

#include "platform/data/xml_limits.h"
#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_plain_scanner.h"
#include "platform/data/xml_stream_handler.h"
#include "platform/data/xml_text_runs.h"

namespace {

constexpr qsizetype kXmlChunkedReaderPiece = 64 * 1024;

} // namespace

XmlChunkedReader::XmlChunkedReader(QStringView text)
    : m_text(text)
{
    // Only a view of the text is kept, so the caller's text must outlive this object.
    feed();
}

void XmlChunkedReader::feed()
{
    // A text of 100000 characters is fed as [0, 65536) and [65536, 100000); the first piece ends
    // at 65537 instead if unit 65535 is a high surrogate.
    qsizetype end = qMin(m_fed + kXmlChunkedReaderPiece, m_text.size());
    // A surrogate pair stays in one piece: each piece is converted on its own.
    if (end < m_text.size() && m_text[end - 1].isHighSurrogate()) {
        ++end;
    }
    m_reader.addData(m_text.mid(m_fed, end - m_fed).toString());
    m_fed = end;
}

QXmlStreamReader::TokenType XmlChunkedReader::readNext()
{
    for (;;) {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        // Running out of input is an error the Qt reader recovers from once data is added. After
        // the last piece the same error is passed on, and then it means a truncated document.
        if (token == QXmlStreamReader::Invalid && m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError
            && m_fed < m_text.size()) {
            feed();
            continue;
        }
        return token;
    }
}

// Token for token the reading of XmlTree, so that both accept and refuse the same texts.
bool XmlChunkedReader::streamBody(QStringView text, const QStringList *runs, XmlStreamHandler &handler,
                                  bool namespaces)
{
    XmlChunkedReader chunks(text);
    QXmlStreamReader &reader = chunks.reader();
    // Must come before the first readNext(); the constructor has only added data, not parsed any.
    reader.setNamespaceProcessing(namespaces);
    int depth = 0;
    bool sawElement = false;
    qsizetype nextRun = 0;
    while (!chunks.atEnd()) {
        switch (chunks.readNext()) {
        case QXmlStreamReader::DTD:
            throw XmlParseError(QStringLiteral("XML: document type declarations are not accepted"));
        case QXmlStreamReader::StartElement: {
            // `depth` counts the elements already open, so 256 nested levels pass and the next one
            // throws.
            if (depth >= XmlLimits::maxDepth) {
                throw XmlParseError(
                    QStringLiteral("XML: elements are nested deeper than %1 levels").arg(XmlLimits::maxDepth));
            }
            // Runs are put back only into element text, so a marker in an attribute value makes
            // this reading unusable.
            if (runs) {
                const QXmlStreamAttributes attributes = reader.attributes();
                for (const QXmlStreamAttribute &attribute : attributes) {
                    if (attribute.value().contains(QChar(XmlTextRuns::marker))) {
                        return false;
                    }
                }
            }
            const QStringView name = reader.qualifiedName();
            const qsizetype colon = name.indexOf(QLatin1Char(':'));
            // "soap:Body" gets the local name "Body"; a name with no colon, or with one in front,
            // is its own local name.
            const int id = handler.m_names.intern(name, colon > 0 ? name.mid(colon + 1) : name);
            ++depth;
            sawElement = true;
            // The attributes are fetched from the reader when asked for, so the handler has to ask
            // during this call.
            handler.startElement(id, XmlAttributes(reader));
            break;
        }
        case QXmlStreamReader::EndElement:
            if (depth > 0) {
                --depth;
                handler.endElement();
            }
            break;
        case QXmlStreamReader::Characters:
            // Text outside the root element, such as a line break after it, is dropped.
            if (depth == 0) {
                break;
            }
            if (runs) {
                const QStringView piece = reader.text();
                qsizetype copied = 0;
                // Each marker is swapped for the next run in order: "a", marker, "b" with the run
                // "xyz" reaches the handler as "a", "xyz", "b". A marker in CDATA, or one more
                // than there are runs, cannot be matched and ends the reading.
                for (qsizetype at = piece.indexOf(QChar(XmlTextRuns::marker)); at >= 0;
                     at = piece.indexOf(QChar(XmlTextRuns::marker), copied)) {
                    if (reader.isCDATA() || nextRun >= runs->size()) {
                        return false;
                    }
                    handler.characters(piece.mid(copied, at - copied));
                    handler.characters(runs->at(nextRun++));
                    copied = at + 1;
                }
                handler.characters(piece.mid(copied));
            } else {
                handler.characters(reader.text());
            }
            break;
        case QXmlStreamReader::EntityReference:
            // Only reached for entities the reader could not resolve.
            throw XmlParseError(QStringLiteral("XML: unresolved entity '%1'").arg(reader.name()));
        default:
            break;
        }
    }
    // The loop also stops on a parse error. Testing it before `sawElement` lets the parser's own
    // message win. The position counts from the start of `text`, after any leading space stream()
    // skipped.
    if (reader.hasError()) {
        throw XmlParseError(QStringLiteral("XML: %1 (line %2, column %3)")
                                .arg(reader.errorString())
                                .arg(reader.lineNumber())
                                .arg(reader.columnNumber()));
    }
    if (!sawElement) {
        throw XmlParseError(QStringLiteral("XML: the document has no element"));
    }
    // A run left over would be text silently lost, so the counts must agree.
    return !runs || nextRun == runs->size();
}

void XmlChunkedReader::stream(const QString &text, XmlStreamHandler &handler)
{
    stream(text, handler, Strictness());
}

void XmlChunkedReader::stream(const QString &text, XmlStreamHandler &handler, Strictness strictness)
{
    if (text.size() > XmlLimits::maxChars) {
        throw XmlParseError(QStringLiteral("XML: the document is larger than %1 characters").arg(XmlLimits::maxChars));
    }
    qsizetype start = 0;
    // Tolerate white space before an XML declaration, which nested payloads often have.
    while (strictness.leadingSpace && start < text.size() && text.at(start).isSpace()) {
        ++start;
    }
    const QStringView body = QStringView(text).mid(start);
    bool started = false;
    if (strictness.plainScan) {
        if (XmlPlainScanner::stream(body, handler, strictness.namespaces, &started)) {
            return;
        }
        // The scanner can give up after it has already called the handler.
        if (started) {
            handler.restart();
        }
    }
    if (const std::optional<XmlTextRuns::Reduced> reduced = XmlTextRuns::reduce(body, XmlTextRuns::longRun)) {
        // Any doubt, error included, is settled by reading the text as it is.
        try {
            if (streamBody(reduced->document, &reduced->runs, handler, strictness.namespaces)) {
                return;
            }
        } catch (const XmlParseError &) {
        }
        // Reached by a false result and by a caught error alike; either way the handler may hold
        // part of the document.
        handler.restart();
    }
    // The result needs no check: without runs, streamBody() returns true or throws.
    streamBody(body, nullptr, handler, strictness.namespaces);
}
