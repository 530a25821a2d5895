// The reader of lookup replies, whose rows may come as XML text inside an element.
#include "pos/sale/payment/classic_payment_screen.h"

#include "platform/data/xml_tree.h"

#include <exception>
#include <optional>

namespace {
// The reply itself and at most four documents embedded in it.
constexpr int lookupMaxDepth = 4;

bool isLookupRow(const XmlTree::Node &node)
{
    const QString name = node.localName();
    return (name == u"Table" || name == u"Empresa") && !node.isLeaf();
}

Rows lookupRowsAt(const QString &text, int depth)
{
    if (depth > lookupMaxDepth) {
        return {};
    }
    std::optional<XmlTree> tree;
    try {
        tree.emplace(XmlTree::parse(text));
    } catch (const std::exception &) {
        return {}; // any unreadable document gives no rows
    }
    const QList<XmlTree::Node> elements = tree->elements();
    Rows rows;
    for (const XmlTree::Node &element : elements) {
        if (!isLookupRow(element)) {
            continue;
        }
        Row row;
        for (const XmlTree::Node &child : element.children()) {
            row.insert(child.localName(), child.trimmedText());
        }
        rows.append(row);
    }
    if (!rows.isEmpty()) {
        return rows;
    }
    for (const XmlTree::Node &element : elements) {
        if (!element.isLeaf()) {
            continue;
        }
        const QString inner = element.trimmedText();
        if (!inner.startsWith(QLatin1Char('<'))) {
            continue;
        }
        Rows nested = lookupRowsAt(inner, depth + 1);
        if (!nested.isEmpty()) {
            return nested;
        }
    }
    return {};
}
} // namespace

Rows ClassicPaymentScreen::lookupRows(const std::optional<QString> &reply)
{
    if (!reply || reply->trimmed().isEmpty()) {
        return {};
    }
    return lookupRowsAt(*reply, 0);
}
