/*
 * Searches a reply level by level for entity records. Each document is first scanned for records
 * of its own; only when it has none are its leaf texts parsed as embedded documents and searched
 * the same way.
 */
#include "pos/protocol/readers/entity_search_rows.h"

#include "platform/data/xml_parse_error.h"

namespace {

// The reply is depth 0, and documents at depths 0 to 2 may be unwrapped. One at depth 3 is still
// scanned for records but not opened further.
constexpr int kEntitySearchRowsMaxNestedDepth = 2;

// Needs a child from both groups, ignoring case and prefix: "Entidade" with "NIF" passes, "Nome"
// alone does not.
bool entitySearchRowsLooksLikeEntity(const XmlTree::Node &element)
{
    bool hasEntity = false;
    bool hasIdentity = false;
    for (const XmlTree::Node &child : element.children()) {
        const QString name = child.localName().toLower();
        hasEntity = hasEntity || name == QLatin1String("entidade") || name == QLatin1String("entity");
        hasIdentity = hasIdentity || name == QLatin1String("nome") || name == QLatin1String("name")
                      || name == QLatin1String("contribuinte") || name == QLatin1String("vatnumber")
                      || name == QLatin1String("nif");
    }
    return hasEntity && hasIdentity;
}

QList<XmlTree::Node> entitySearchRowsSearch(const XmlTree &tree, int depth)
{
    const QList<XmlTree::Node> elements = tree.elements();
    QList<XmlTree::Node> direct;
    // The record names are matched as written: a prefixed element is not a record.
    for (const XmlTree::Node &element : elements) {
        if (element.name() == QLatin1String("Table")) {
            direct.append(element);
        }
    }
    // A single "Table" element anywhere in the document rules out its "Empresa" elements.
    if (direct.isEmpty()) {
        for (const XmlTree::Node &element : elements) {
            if (element.name() == QLatin1String("Empresa") && entitySearchRowsLooksLikeEntity(element)) {
                direct.append(element);
            }
        }
    }
    if (!direct.isEmpty() || depth > kEntitySearchRowsMaxNestedDepth) {
        return direct;
    }
    for (const XmlTree::Node &element : elements) {
        if (!element.isLeaf()) {
            continue;
        }
        const QString nested = element.trimmedText();
        // A cheap text test that spares parsing ordinary field values.
        if (!nested.startsWith(QLatin1Char('<'))
            || !(nested.contains(QLatin1String("<Table")) || nested.contains(QLatin1String("<Empresa")))) {
            continue;
        }
        try {
            const QList<XmlTree::Node> found = entitySearchRowsSearch(XmlTree::parse(nested), depth + 1);
            if (!found.isEmpty()) {
                // The first payload with records wins; later ones are not read or merged.
                return found;
            }
        } catch (const XmlParseError &) {
            // A nested text that is not XML is not a payload.
        }
    }
    return {};
}

} // namespace

QList<XmlTree::Node> entitySearchRows(const QString &reply)
{
    // Parsed outside the search's try block, so malformed XML here reaches the caller.
    return entitySearchRowsSearch(XmlTree::parse(reply), 0);
}
