#include "platform/data/xml_tree.h"

#include "platform/data/xml_limits.h"
#include "platform/data/xml_parse_error.h"

#include <QXmlStreamReader>

// Elements are stored flat in document order; the text of an element is the slice of
// the whole document's text between its start and end tags, so no text is copied per
// ancestor and deep nesting costs no recursion.
struct XmlTree::Data
{
    struct Element
    {
        QString name;
        QList<std::pair<QString, QString>> attributes;
        QList<qsizetype> children;
        qsizetype textBegin = 0;
        qsizetype textEnd = 0;
    };

    QList<Element> elements;
    QString text;
};

XmlTree::XmlTree(std::shared_ptr<const Data> data)
    : m_data(std::move(data))
{
}

XmlTree XmlTree::parse(const QString &text)
{
    if (text.size() > XmlLimits::maxChars) {
        throw XmlParseError(QStringLiteral("XML: the document is larger than %1 characters").arg(XmlLimits::maxChars));
    }
    auto data = std::make_shared<Data>();
    qsizetype start = 0;
    // Tolerate white space before an XML declaration, which nested payloads often have.
    while (start < text.size() && text.at(start).isSpace()) {
        ++start;
    }
    QXmlStreamReader reader(text.mid(start));
    reader.setNamespaceProcessing(false);
    QList<qsizetype> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            throw XmlParseError(QStringLiteral("XML: document type declarations are not accepted"));
        case QXmlStreamReader::StartElement: {
            if (open.size() >= XmlLimits::maxDepth) {
                throw XmlParseError(
                    QStringLiteral("XML: elements are nested deeper than %1 levels").arg(XmlLimits::maxDepth));
            }
            Data::Element element;
            element.name = reader.qualifiedName().toString();
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                element.attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            }
            element.textBegin = data->text.size();
            const qsizetype index = data->elements.size();
            if (!open.isEmpty()) {
                data->elements[open.last()].children.append(index);
            }
            data->elements.append(std::move(element));
            open.append(index);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty()) {
                data->elements[open.takeLast()].textEnd = data->text.size();
            }
            break;
        case QXmlStreamReader::Characters:
            if (!open.isEmpty()) {
                data->text.append(reader.text());
            }
            break;
        case QXmlStreamReader::EntityReference:
            // Only reached for entities the reader could not resolve.
            throw XmlParseError(QStringLiteral("XML: unresolved entity '%1'").arg(reader.name()));
        default:
            break;
        }
    }
    if (reader.hasError()) {
        throw XmlParseError(QStringLiteral("XML: %1 (line %2, column %3)")
                                .arg(reader.errorString())
                                .arg(reader.lineNumber())
                                .arg(reader.columnNumber()));
    }
    if (data->elements.isEmpty()) {
        throw XmlParseError(QStringLiteral("XML: the document has no element"));
    }
    return XmlTree(std::move(data));
}

XmlTree::Node XmlTree::root() const
{
    return Node(m_data, 0);
}

QList<XmlTree::Node> XmlTree::elements() const
{
    QList<Node> out;
    out.reserve(m_data->elements.size());
    for (qsizetype i = 0; i < m_data->elements.size(); ++i) {
        out.append(Node(m_data, i));
    }
    return out;
}

QString XmlTree::text() const
{
    return m_data->text;
}

QString XmlTree::localName(const QString &qualifiedName)
{
    const qsizetype colon = qualifiedName.indexOf(QLatin1Char(':'));
    return colon > 0 ? qualifiedName.mid(colon + 1) : qualifiedName;
}

XmlTree::Node::Node(std::shared_ptr<const Data> data, qsizetype index)
    : m_data(std::move(data))
    , m_index(index)
{
}

QString XmlTree::Node::name() const
{
    return m_data ? m_data->elements.at(m_index).name : QString();
}

QString XmlTree::Node::localName() const
{
    return XmlTree::localName(name());
}

QString XmlTree::Node::text() const
{
    if (!m_data) {
        return {};
    }
    const auto &element = m_data->elements.at(m_index);
    return m_data->text.mid(element.textBegin, element.textEnd - element.textBegin);
}

QString XmlTree::Node::trimmedText() const
{
    return text().trimmed();
}

bool XmlTree::Node::isLeaf() const
{
    return !m_data || m_data->elements.at(m_index).children.isEmpty();
}

std::optional<QString> XmlTree::Node::attribute(const QString &name) const
{
    if (!m_data) {
        return std::nullopt;
    }
    for (const auto &[attributeName, value] : m_data->elements.at(m_index).attributes) {
        if (attributeName == name) {
            return value;
        }
    }
    return std::nullopt;
}

QList<XmlTree::Node> XmlTree::Node::children() const
{
    QList<Node> out;
    if (!m_data) {
        return out;
    }
    for (const qsizetype child : m_data->elements.at(m_index).children) {
        out.append(Node(m_data, child));
    }
    return out;
}
