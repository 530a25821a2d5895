#include "platform/data/xml_document.h"

#include "platform/data/xml_limits.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

std::optional<XmlDocument> XmlDocument::parseUtf8(const QByteArray &bytes)
{
    if (bytes.size() > 4 * XmlLimits::maxChars) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return parse(text);
}

std::optional<XmlDocument> XmlDocument::parse(const QString &text)
{
    if (text.size() > XmlLimits::maxChars) {
        return std::nullopt;
    }
    XmlDocument doc;
    QList<int> open;
    bool sawRoot = false;
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            return std::nullopt;
        case QXmlStreamReader::StartElement: {
            if (open.size() >= XmlLimits::maxDepth) {
                return std::nullopt;
            }
            Element element;
            element.name = xml.qualifiedName().toString();
            element.localName = xml.name().toString();
            element.parent = open.isEmpty() ? -1 : open.constLast();
            element.firstText = int(doc.m_texts.size());
            const int index = int(doc.m_elements.size());
            if (element.parent >= 0) {
                doc.m_elements[element.parent].children.append(index);
            }
            doc.m_elements.append(element);
            open.append(index);
            sawRoot = true;
            break;
        }
        case QXmlStreamReader::EndElement: {
            const int index = open.takeLast();
            doc.m_elements[index].subtreeEnd = int(doc.m_elements.size());
            doc.m_elements[index].endText = int(doc.m_texts.size());
            break;
        }
        case QXmlStreamReader::Characters:
            if (!open.isEmpty()) {
                doc.m_texts.append(xml.text().toString());
            }
            break;
        default:
            break;
        }
    }
    if (xml.hasError() || !sawRoot) {
        return std::nullopt;
    }
    return doc;
}

QString XmlDocument::innerText(int element) const
{
    const Element &e = m_elements.at(element);
    QString out;
    for (int i = e.firstText; i < e.endText; ++i) {
        out += m_texts.at(i);
    }
    return out;
}

int XmlDocument::firstDescendant(int element, const QString &localName) const
{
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
