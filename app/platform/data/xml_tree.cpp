/*
 * Turns a document into one flat table of elements and answers questions about it through nodes.
 * parse first has XmlTextRuns cut out the long texts and reads the shortened document; when that
 * yields no tree, it reads the original, whose errors are the ones the caller sees. read makes a
 * single pass with a stack of open elements, which links siblings and closes each element's text
 * slice. A node shares ownership of the table and holds an index into it, so it stays usable after
 * its tree is gone.
 */
#include "platform/data/xml_tree.h"

#include "platform/data/xml_chunked_reader.h"
#include "platform/data/xml_limits.h"
#include "platform/data/xml_name_table.h"
#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_text_runs.h"

// Elements are stored flat in document order, children as a chain of siblings; the text
// of an element is the slice of the whole document's text between its start and end tags,
// so no text is copied per ancestor and deep nesting costs no recursion.
struct XmlTree::Data
{
    // 32-bit positions: a document holds at most XmlLimits::maxChars characters.
    struct Element
    {
        // An id in `names`, the same for elements of the same qualified name.
        qint32 name = 0;
        // This and the two links below are indexes into `elements`, with -1 for none.
        qint32 firstChild = -1;
        // Lets read append a child without walking the chain; the queries need only firstChild and
        // nextSibling.
        qint32 lastChild = -1;
        qint32 nextSibling = -1;
        // The element's own attributes are those from here up to, but not including,
        // attributesEnd.
        qint32 attributesBegin = 0;
        qint32 attributesEnd = 0;
        // A slice of the document's `text`, end excluded, that covers the descendants' text too.
        // For "<a>x<b>y</b>z</a>" the text is "xyz": a has 0 to 3, b has 1 to 2.
        qint32 textBegin = 0;
        qint32 textEnd = 0;
    };

    XmlNameTable names;
    QList<Element> elements;
    QList<std::pair<QString, QString>> attributes;
    QString text;
};

// With `runs`, each marker in a text stands for the next run.
std::shared_ptr<XmlTree::Data> XmlTree::read(QStringView text, const QStringList *runs)
{
    auto data = std::make_shared<Data>();
    if (runs) {
        qsizetype runChars = 0;
        for (const QString &run : *runs) {
            runChars += run.size();
        }
        data->text.reserve(runChars + text.size());
    }
    XmlChunkedReader chunks(text);
    QXmlStreamReader &reader = chunks.reader();
    // Prefixes then need no declaration, and xmlns declarations arrive as ordinary attributes.
    reader.setNamespaceProcessing(false);
    QList<qint32> open;
    qsizetype nextRun = 0;
    while (!chunks.atEnd()) {
        switch (chunks.readNext()) {
        case QXmlStreamReader::DTD:
            throw XmlParseError(QStringLiteral("XML: document type declarations are not accepted"));
        case QXmlStreamReader::StartElement: {
            // `open` holds the ancestors of the new element, so maxDepth levels pass and one more
            // is refused.
            if (open.size() >= XmlLimits::maxDepth) {
                throw XmlParseError(
                    QStringLiteral("XML: elements are nested deeper than %1 levels").arg(XmlLimits::maxDepth));
            }
            const QStringView name = reader.qualifiedName();
            Data::Element element;
            const qsizetype colon = name.indexOf(QLatin1Char(':'));
            element.name = data->names.intern(name, colon > 0 ? name.mid(colon + 1) : name);
            element.attributesBegin = qint32(data->attributes.size());
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute &attribute : attributes) {
                // Markers are put back in text only. One left in a value would become part of that
                // value, so this reading is given up and parse turns to the original.
                if (runs && attribute.value().contains(QChar(XmlTextRuns::marker))) {
                    return nullptr;
                }
                data->attributes.append({attribute.qualifiedName().toString(), attribute.value().toString()});
            }
            element.attributesEnd = qint32(data->attributes.size());
            element.textBegin = qint32(data->text.size());
            const qint32 index = qint32(data->elements.size());
            if (!open.isEmpty()) {
                // This reference must not be used after the append below, which may move the
                // list's storage.
                Data::Element &parent = data->elements[open.last()];
                if (parent.lastChild >= 0) {
                    data->elements[parent.lastChild].nextSibling = index;
                } else {
                    parent.firstChild = index;
                }
                parent.lastChild = index;
            }
            data->elements.append(element);
            open.append(index);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.isEmpty()) {
                // Text of the children has been appended by now, so the slice takes it in.
                data->elements[open.takeLast()].textEnd = qint32(data->text.size());
            }
            break;
        case QXmlStreamReader::Characters:
            // Outside the root element there is no slice for the text to belong to.
            if (open.isEmpty()) {
                break;
            }
            if (runs) {
                const QStringView piece = reader.text();
                qsizetype copied = 0;
                for (qsizetype at = piece.indexOf(QChar(XmlTextRuns::marker)); at >= 0;
                     at = piece.indexOf(QChar(XmlTextRuns::marker), copied)) {
                    // CDATA is literal, while a run has had its entities resolved: "&lt;" must
                    // stay four characters there. Markers can also outnumber the runs, since
                    // reduce looks for the character itself and not for a reference such as
                    // "&#xE000;".
                    if (reader.isCDATA() || nextRun >= runs->size()) {
                        return nullptr;
                    }
                    data->text.append(piece.mid(copied, at - copied));
                    data->text.append(runs->at(nextRun++));
                    copied = at + 1;
                }
                data->text.append(piece.mid(copied));
            } else {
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
    // A marker placed inside a comment, for example, never arrives as text, and its run would be
    // missing from the tree.
    if (runs && nextRun != runs->size()) {
        return nullptr;
    }
    return data;
}

XmlTree::XmlTree(std::shared_ptr<const Data> data)
    : m_data(std::move(data))
{
}

XmlTree XmlTree::parse(const QString &text)
{
    return parse(text, XmlTextRuns::longRun);
}

XmlTree XmlTree::parse(const QString &text, qsizetype longRun)
{
    if (text.size() > XmlLimits::maxChars) {
        throw XmlParseError(QStringLiteral("XML: the document is larger than %1 characters").arg(XmlLimits::maxChars));
    }
    qsizetype start = 0;
    // Tolerate white space before an XML declaration, which nested payloads often have.
    while (start < text.size() && text.at(start).isSpace()) {
        ++start;
    }
    // Line and column numbers in error messages count from here, not from the start of `text`.
    const QStringView body = QStringView(text).mid(start);
    if (const std::optional<XmlTextRuns::Reduced> reduced = XmlTextRuns::reduce(body, longRun)) {
        // Any doubt, error included, is settled by reading the text as it is.
        try {
            // Null means the markers did not match the runs; like an XmlParseError, it leads to
            // the reading below.
            if (auto data = read(reduced->document, &reduced->runs)) {
                return XmlTree(std::move(data));
            }
        } catch (const XmlParseError &) {
        }
    }
    // Without runs, read either returns a tree or throws, as its null returns all depend on
    // `runs`.
    return XmlTree(read(body, nullptr));
}

XmlTree::Node XmlTree::root() const
{
    // Elements are stored in the order of their start tags, so the root is at 0, and read refuses
    // a document that has none.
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
    // A colon in first place marks no prefix: "ns:item" gives "item", but ":item" stays whole.
    // read applies the same rule to element names.
    const qsizetype colon = qualifiedName.indexOf(QLatin1Char(':'));
    return colon > 0 ? qualifiedName.mid(colon + 1) : qualifiedName;
}

XmlTree::Node::Node(std::shared_ptr<const Data> data, qsizetype index)
    : m_data(std::move(data))
    , m_index(index)
{
}

// A node without data answers as an empty leaf would: no name, text, attributes or children.
QString XmlTree::Node::name() const
{
    return m_data ? m_data->names.name(m_data->elements.at(m_index).name) : QString();
}

QString XmlTree::Node::localName() const
{
    return m_data ? m_data->names.localName(m_data->elements.at(m_index).name) : QString();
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
    if (!m_data) {
        return {};
    }
    const auto &element = m_data->elements.at(m_index);
    // Trimmed as a view first, so that only the remaining characters are copied.
    return QStringView(m_data->text).mid(element.textBegin, element.textEnd - element.textBegin).trimmed().toString();
}

bool XmlTree::Node::isLeaf() const
{
    // Only child elements count; an element with text or attributes alone is still a leaf.
    return !m_data || m_data->elements.at(m_index).firstChild < 0;
}

std::optional<QString> XmlTree::Node::attribute(const QString &name) const
{
    if (!m_data) {
        return std::nullopt;
    }
    const auto &element = m_data->elements.at(m_index);
    for (qsizetype i = element.attributesBegin; i < element.attributesEnd; ++i) {
        // Compared with its prefix and in exact case: "lang" does not find "xml:lang".
        if (m_data->attributes.at(i).first == name) {
            return m_data->attributes.at(i).second;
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
    // Follows the sibling chain, which gives the direct children in document order and no deeper
    // descendants.
    for (qsizetype child = m_data->elements.at(m_index).firstChild; child >= 0;
         child = m_data->elements.at(child).nextSibling) {
        out.append(Node(m_data, child));
    }
    return out;
}
