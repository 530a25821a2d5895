/*
 * Turns the XML text of a service reply into rows and decides whether that reply counts as a
 * failure. Row reading and failure checking both walk the parsed tree and step into leaf text that
 * is itself XML, with a level counter that stops them at 3. Failure has to be settled first: a
 * reply that passes isFailedReply has a value, while maps still throws if its text is not XML. An
 * error row is plain data to both walks, so errorRowText looks for it in the rows afterwards.
 */
#include "entities/pos/pos_entity_reply.h"

#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_tree.h"
#include "pos/protocol/classic_workspace_failure_text.h"

#include <QStringList>

namespace {

// Entries must be lower case, because they are looked up in lower-cased text.
const QStringList &entityFaultMarkers()
{
    static const QStringList markers{QStringLiteral("<fault"), QStringLiteral("<soap:fault"),
                                     QStringLiteral("sqlexception"), QStringLiteral("exception"),
                                     QStringLiteral("too many arguments")};
    return markers;
}

bool entityHoldsMarker(const QString &text)
{
    const QString lower = text.toLower();
    for (const QString &marker : entityFaultMarkers()) {
        if (lower.contains(marker)) {
            return true;
        }
    }
    return false;
}

// A leaf named Table is not a row: its text may hold a whole nested document, which both walks
// then open.
bool entityIsRowElement(const XmlTree::Node &node)
{
    const QString name = node.localName();
    return (name == u"Empresa" || name == u"Table") && !node.isLeaf();
}

Row entityRowOf(const XmlTree::Node &node)
{
    Row row;
    for (const XmlTree::Node &child : node.children()) {
        row.insert(XmlTree::localName(child.name()), child.text().trimmed());
    }
    return row;
}

// Present under the first of the names, even when empty.
std::optional<QString> entityFirstPresent(const Row &row, const QStringList &names)
{
    for (const QString &name : names) {
        if (row.contains(name)) {
            return row.value(name);
        }
    }
    return std::nullopt;
}

Rows entityMapsAt(const QString &text, bool entity, int level)
{
    const XmlTree tree = XmlTree::parse(text);
    const QList<XmlTree::Node> elements = tree.elements();
    Rows rows;
    for (const XmlTree::Node &node : elements) {
        if (!entityIsRowElement(node)) {
            continue;
        }
        Row row = entityRowOf(node);
        if (entity) {
            const std::optional<QString> code =
                entityFirstPresent(row, {QStringLiteral("Entidade"), QStringLiteral("Codigo"), QStringLiteral("Entity")});
            // The first name present decides, so an empty Entidade drops the row even when Codigo
            // is filled.
            if (!code || code->isEmpty()) {
                continue;
            }
        }
        rows.append(std::move(row));
    }
    // Rows found at this level end the search, so nested text is opened only when there are none.
    // The reply itself is level 0 and the deepest text read is level 3.
    if (!rows.isEmpty() || level >= 3) {
        return rows;
    }
    for (const XmlTree::Node &node : elements) {
        if (!node.isLeaf()) {
            continue;
        }
        const QString inner = node.trimmedText();
        if (!inner.startsWith(QLatin1Char('<'))) {
            continue;
        }
        try {
            // The first leaf that yields rows wins; rows of later leaves are not added to them.
            Rows nested = entityMapsAt(inner, entity, level + 1);
            if (!nested.isEmpty()) {
                return nested;
            }
        } catch (const XmlParseError &) {
            // Text that only looks like XML is skipped.
        }
    }
    return {};
}

bool entityFailedNode(const XmlTree::Node &node, int level);

// Nested XML is judged by its structure. Text that will not parse, or that already sits at level
// 3, is scanned for markers as plain words.
bool entityFailedText(const QString &text, int level)
{
    if (level < 3 && text.trimmed().startsWith(QLatin1Char('<'))) {
        try {
            return entityFailedNode(XmlTree::parse(text.trimmed()).root(), level + 1);
        } catch (const XmlParseError &) {
        }
    }
    return entityHoldsMarker(text);
}

// Markers count in element names and in text outside the rows' values.
bool entityFailedNode(const XmlTree::Node &node, int level)
{
    // Comparing the local name catches a Fault under a namespace prefix that the marker list does
    // not hold.
    if (node.localName().compare(QLatin1String("Fault"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    // This comes before the name and text checks, so nothing inside a row, nested elements
    // included, can mark the reply as failed.
    if (entityIsRowElement(node)) {
        return false;
    }
    // The added bracket lets markers that begin with one match a bare element name.
    if (entityHoldsMarker(QLatin1Char('<') + node.name())) {
        return true;
    }
    if (node.isLeaf()) {
        return entityFailedText(node.text(), level);
    }
    for (const XmlTree::Node &child : node.children()) {
        if (entityFailedNode(child, level)) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace PosEntityReply {

Rows maps(const QString &text, bool entity)
{
    return entityMapsAt(text, entity, 0);
}

bool isSoapFault(const std::optional<QString> &text)
{
    return !text || entityHoldsMarker(*text);
}

bool isFailedReply(const std::optional<QString> &text)
{
    // Blank text fails here, although isSoapFault lets it pass.
    if (!text || text->trimmed().isEmpty()) {
        return true;
    }
    try {
        return entityFailedNode(XmlTree::parse(*text).root(), 0);
    } catch (const XmlParseError &) {
        return entityHoldsMarker(*text);
    }
}

std::optional<QString> errorRowText(const Rows &rows)
{
    for (const Row &row : rows) {
        const QString error = (row.contains(QStringLiteral("Erro")) ? row.value(QStringLiteral("Erro"))
                                                                    : row.value(QStringLiteral("Error")))
                                  .trimmed();
        // With Erro "0" the loop moves on to the next row; with Erro "1" and Erro_Texto "Nome em
        // falta" the result is "Nome em falta". A blank Erro also moves on, without a look at
        // Error.
        if (error.isEmpty() || error == u"0" || error.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            continue;
        }
        const QString message = row.firstNonBlank({QStringLiteral("Erro_Texto"), QStringLiteral("Mensagem")});
        return message.isEmpty() ? error : message;
    }
    return std::nullopt;
}

QString failureText(const std::exception_ptr &error, const PosText &text)
{
    return ClassicWorkspaceFailureText::describe(error, text);
}

} // namespace PosEntityReply
