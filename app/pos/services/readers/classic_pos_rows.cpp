/*
 * Collects table rows from a SOAP reply whose payload may be nested as XML inside text. The reader
 * calls itself for each inner document, one level deeper, and all levels append to the same list.
 * A SOAP fault at any level that is read ends the whole reading with StateError.
 */
#include "pos/services/readers/classic_pos_rows.h"

#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_tree.h"
#include "platform/errors/state_error.h"
#include "pos/services/readers/pos_reply_text.h"

#include <optional>

namespace {

constexpr int kClassicPosRowsIgnoredDepth = 6;

void classicPosRowsRead(const QString &text, int depth, Rows &out)
{
    // Levels 0 to 5 are read; anything deeper is dropped without an error.
    if (depth >= kClassicPosRowsIgnoredDepth) {
        return;
    }
    const std::optional<XmlTree> tree =
        PosReplyText::document(text, [depth, &out](const QString &inner) { classicPosRowsRead(inner, depth + 1, out); });
    if (!tree) {
        return;
    }
    const QList<XmlTree::Node> elements = tree->elements();
    if (PosReplyText::hasFault(elements)) {
        throw StateError(QStringLiteral("O servidor SOAP devolveu um erro."));
    }
    // The pieces form a document only when joined, so they are read here as one and skipped one by
    // one in the loop below.
    if (const auto joined = PosReplyText::joinedXmlParts(*tree)) {
        classicPosRowsRead(*joined, depth + 1, out);
    }
    for (const XmlTree::Node &element : elements) {
        const QString name = element.localName();
        if (name.startsWith(QLatin1String("XML_"))) {
            continue;
        }
        if (name == QLatin1String("Table") || name == QLatin1String("Empresa")) {
            const QList<XmlTree::Node> children = element.children();
            bool hasLeaf = false;
            bool hasPart = false;
            Row row;
            for (const XmlTree::Node &child : children) {
                const QString field = child.localName();
                hasLeaf = hasLeaf || child.isLeaf();
                hasPart = hasPart || field.startsWith(QLatin1String("XML_"));
                row.insert(field, child.trimmedText());
            }
            // A row needs at least one plain field, and an element holding payload pieces is a
            // carrier, not a row.
            if (hasLeaf && !hasPart) {
                out.append(row);
            }
        }
        if (element.isLeaf()) {
            const QString nested = element.trimmedText();
            if (nested.startsWith(QLatin1Char('<')) || nested.startsWith(QLatin1String("&lt;"))) {
                // A result leaf is meant to be XML, so a parse error in it reaches the caller.
                if (PosReplyText::isResultLeaf(name)) {
                    classicPosRowsRead(nested, depth + 1, out);
                } else {
                    // A field such as a description "<1L Agua" may only look like XML: when it
                    // does not read, it stays what it is, a text of its row.
                    try {
                        // Collected apart, so that a text failing halfway leaves no partial rows
                        // in the result. Only parse errors are swallowed; a fault still gets
                        // through.
                        Rows found;
                        classicPosRowsRead(nested, depth + 1, found);
                        out += found;
                    } catch (const XmlParseError &) {
                    }
                }
            }
        }
    }
}

} // namespace

Rows classicPosRows(const QString &reply)
{
    Rows out;
    classicPosRowsRead(reply, 0, out);
    return out;
}
