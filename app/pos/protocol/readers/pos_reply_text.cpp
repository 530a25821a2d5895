#include "pos/protocol/readers/pos_reply_text.h"

#include "platform/data/xml_text_runs.h"

#include <algorithm>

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

std::optional<XmlTree> document(const QString &text, const std::function<void(const QString &)> &readDeeper)
{
    if (isEscapedDocument(text)) {
        readDeeper(unescape(text));
        return std::nullopt;
    }
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return XmlTree::parse(text);
}

bool hasFault(const QList<XmlTree::Node> &elements)
{
    return std::any_of(elements.cbegin(), elements.cend(),
                       [](const XmlTree::Node &element) { return element.localName() == QLatin1String("Fault"); });
}

QString unescape(QString text)
{
    // Escaped payloads are nearly always plain text and entities: decoded where they stand.
    if (XmlTextRuns::decodePlainInPlace(text)) {
        return text;
    }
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
