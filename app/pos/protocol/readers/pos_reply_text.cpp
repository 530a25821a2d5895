#include "pos/protocol/readers/pos_reply_text.h"

#include "platform/data/xml_text_runs.h"
#include "platform/errors/format_error.h"

#include <algorithm>

namespace {
constexpr int kPosReplyTextMaxDepth = 8;

void posReplyTextDocuments(QString text, int depth, QList<XmlTree> &out)
{
    if (depth > kPosReplyTextMaxDepth) {
        throw FormatError(QStringLiteral("Resposta SOAP demasiado aninhada."));
    }
    if (PosReplyText::isEscapedDocument(text)) {
        posReplyTextDocuments(PosReplyText::unescape(std::move(text)), depth + 1, out);
        return;
    }
    if (QStringView(text).trimmed().isEmpty()) {
        return;
    }
    XmlTree tree = XmlTree::parse(text);
    if (std::optional<QString> parts = PosReplyText::joinedXmlParts(tree)) {
        posReplyTextDocuments(*std::move(parts), depth + 1, out);
    }
    QStringList held;
    for (const XmlTree::Node &element : tree.elements()) {
        if (element.isLeaf() && PosReplyText::isResultLeaf(element.localName())) {
            const QString payload = element.trimmedText();
            if (payload.startsWith(QLatin1Char('<')) || payload.startsWith(QLatin1String("&lt;"))) {
                held.append(payload);
            }
        }
    }
    out.append(std::move(tree));
    for (QString &payload : held) {
        posReplyTextDocuments(std::move(payload), depth + 1, out);
    }
}
} // namespace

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

QList<XmlTree> documents(const QString &reply)
{
    QList<XmlTree> out;
    posReplyTextDocuments(reply, 0, out);
    return out;
}

} // namespace PosReplyText
