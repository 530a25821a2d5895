/*
 * Recognises and unpacks the ways a reply carries XML as text: escaped, inside a result leaf, or
 * cut into numbered pieces. The functions keep no state, so the row readers can call them at every
 * nesting level.
 */
#include "pos/services/readers/pos_reply_text.h"

namespace PosReplyText {

bool isEscapedDocument(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace()) {
        ++i;
    }
    return QStringView(text).mid(i).startsWith(QLatin1String("&lt;"));
}

bool isResultLeaf(const QString &localName)
{
    return localName.endsWith(QLatin1String("Result")) || localName == QLatin1String("string")
        || localName == QLatin1String("return");
}

QString unescape(const QString &text)
{
    // Parsing removes one layer of escaping: "&lt;a/&gt;" comes back as "<a/>".
    return XmlTree::parse(QStringLiteral("<r>") + text + QStringLiteral("</r>")).root().text();
}

std::optional<QString> joinedXmlParts(const XmlTree &tree)
{
    // Appended in place: a long payload comes in thousands of pieces.
    std::optional<QString> joined;
    for (const XmlTree::Node &element : tree.elements()) {
        if (element.isLeaf() && element.localName().startsWith(QLatin1String("XML_"))) {
            if (!joined) {
                joined.emplace();
            }
            joined->append(element.text());
        }
    }
    return joined;
}

} // namespace PosReplyText
