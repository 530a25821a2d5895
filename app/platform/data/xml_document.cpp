/*
 * Builds a flat list of elements in document order and one string of all their text, both filled
 * by read() in a single pass. An element holds ranges instead of copies: subtreeEnd bounds its
 * descendants in the list, and firstText and endText bound its slice of the string. The lookups
 * and innerText() work from these ranges alone. Refused input gives nullopt, and a partly built
 * document is never returned.
 */
#include "platform/data/xml_document.h"

#include "platform/data/xml_chunked_reader.h"
#include "platform/data/xml_limits.h"
#include "platform/data/xml_name_table.h"
#include "platform/data/xml_text_runs.h"

#include <QStringDecoder>

std::optional<XmlDocument> XmlDocument::parseUtf8(const QByteArray &bytes)
{
    // A UTF-8 character takes at most four bytes, so anything longer must exceed the limit parse()
    // checks; refusing it here saves the decoding.
    if (bytes.size() > 4 * XmlLimits::maxChars) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    // The decoder puts replacement characters in place of bad bytes, so without this test they
    // would pass as text.
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return parse(text);
}

std::optional<XmlDocument> XmlDocument::parse(const QString &text)
{
    return parse(text, XmlTextRuns::longRun);
}

std::optional<XmlDocument> XmlDocument::parse(const QString &text, qsizetype longRun)
{
    if (text.size() > XmlLimits::maxChars) {
        return std::nullopt;
    }
    if (const std::optional<XmlTextRuns::Reduced> reduced = XmlTextRuns::reduce(text, longRun)) {
        // Any doubt, an error included, is settled by reading the text as it is.
        std::optional<XmlDocument> doc = read(reduced->document, &reduced->runs);
        if (doc) {
            return doc;
        }
    }
    return read(text, nullptr);
}

std::optional<XmlDocument> XmlDocument::read(QStringView text, const QStringList *runs)
{
    XmlDocument doc;
    XmlNameTable names;
    // Indices of the elements not yet closed, root first; the last one is the parent of the next
    // start tag.
    QList<int> open;
    bool sawRoot = false;
    qsizetype nextRun = 0;
    XmlChunkedReader chunks(text);
    QXmlStreamReader &xml = chunks.reader();
    while (!chunks.atEnd()) {
        switch (chunks.readNext()) {
        case QXmlStreamReader::DTD:
            return std::nullopt;
        case QXmlStreamReader::StartElement: {
            if (open.size() >= XmlLimits::maxDepth) {
                return std::nullopt;
            }
            if (runs) {
                for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                    if (attribute.value().contains(QChar(XmlTextRuns::marker))) {
                        return std::nullopt;
                    }
                }
            }
            const int name = names.intern(xml.qualifiedName(), xml.name());
            Element element;
            element.name = names.name(name);
            element.localName = names.localName(name);
            element.parent = open.isEmpty() ? -1 : open.constLast();
            element.firstText = doc.m_text.size();
            // Taken before the append, so it is the position the new element will have, and the
            // parent can record it now.
            const int index = int(doc.m_elements.size());
            if (element.parent >= 0) {
                doc.m_elements[element.parent].children.append(index);
            }
            doc.m_elements.append(std::move(element));
            open.append(index);
            sawRoot = true;
            break;
        }
        case QXmlStreamReader::EndElement: {
            // The reader refuses an end tag without its start, so `open` is not empty here.
            const int index = open.takeLast();
            // In <a><b>x</b><c>yz</c></a>, b at index 1 gets subtreeEnd 2 and text [0, 1), c at
            // index 2 gets 3 and [1, 3), and a gets 3 and [0, 3).
            doc.m_elements[index].subtreeEnd = int(doc.m_elements.size());
            doc.m_elements[index].endText = doc.m_text.size();
            break;
        }
        case QXmlStreamReader::Characters:
            // Text outside the root is left out, so offsets count element text only.
            if (open.isEmpty()) {
                break;
            }
            if (runs) {
                const QStringView piece = xml.text();
                qsizetype copied = 0;
                for (qsizetype at = piece.indexOf(QChar(XmlTextRuns::marker)); at >= 0;
                     at = piece.indexOf(QChar(XmlTextRuns::marker), copied)) {
                    // A marker in CDATA, or one beyond the last run, did not come from the
                    // reduction in a way that can be undone, so parse() falls back to the full
                    // text.
                    if (xml.isCDATA() || nextRun >= runs->size()) {
                        return std::nullopt;
                    }
                    doc.m_text.append(piece.mid(copied, at - copied));
                    doc.m_text.append(runs->at(nextRun++));
                    copied = at + 1;
                }
                doc.m_text.append(piece.mid(copied));
            } else {
                doc.m_text.append(xml.text());
            }
            break;
        default:
            break;
        }
    }
    // Runs still unused mean that text is missing from the result, which is as bad as a parse
    // error.
    if (xml.hasError() || !sawRoot || (runs && nextRun != runs->size())) {
        return std::nullopt;
    }
    return doc;
}

QString XmlDocument::innerText(int element) const
{
    // `element` must be a valid index into elements(); nothing checks it here.
    const Element &e = m_elements.at(element);
    return m_text.mid(e.firstText, e.endText - e.firstText);
}

int XmlDocument::firstDescendant(int element, const QString &localName) const
{
    // Descendants directly follow their element in the list. A leaf at index 4 has subtreeEnd 5,
    // so the loop does not run.
    const int end = m_elements.at(element).subtreeEnd;
    for (int i = element + 1; i < end; ++i) {
        if (m_elements.at(i).localName == localName) {
            return i;
        }
    }
    return -1;
}

int XmlDocument::firstElement(const QString &localName) const
{
    for (int i = 0; i < m_elements.size(); ++i) {
        if (m_elements.at(i).localName == localName) {
            return i;
        }
    }
    return -1;
}
