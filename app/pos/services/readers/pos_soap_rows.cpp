/*
 * Turns a SOAP reply into rows and, for products, into ProdutoPos entries. The reader descends
 * into payloads nested as text and appends to one shared list. An element counts as a row because
 * of the fields it holds, whatever its own name. Faults and excessive nesting throw FormatError
 * with a text for the user, so an empty result means that no keyed row was found.
 */
#include "pos/services/readers/pos_soap_rows.h"

#include "platform/data/xml_tree.h"
#include "platform/errors/format_error.h"
#include "pos/services/readers/pos_reply_text.h"

#include <optional>

namespace {

constexpr int kPosSoapRowsMaxDepth = 8;

// One identifying field is enough; elements without any, such as envelopes and wrappers, yield no
// row.
bool posSoapRowsIsKeyed(const Row &row)
{
    return row.contains(QStringLiteral("Referencia")) || row.contains(QStringLiteral("Talao"))
           || row.contains(QStringLiteral("Tipo_Documento")) || row.contains(QStringLiteral("Numero_Documento"));
}

void posSoapRowsRead(const QString &text, int depth, Rows &out)
{
    // Levels 0 to 8 are read and level 9 throws, so a reply nested too deeply is reported and not
    // cut short.
    if (depth > kPosSoapRowsMaxDepth) {
        throw FormatError(QStringLiteral("Resposta SOAP demasiado aninhada."));
    }
    const std::optional<XmlTree> tree =
        PosReplyText::document(text, [depth, &out](const QString &inner) { posSoapRowsRead(inner, depth + 1, out); });
    if (!tree) {
        return;
    }
    const QList<XmlTree::Node> elements = tree->elements();
    if (PosReplyText::hasFault(elements)) {
        // The marker is searched in the text of the whole document, so an expired session gets its
        // own message before the general one.
        if (tree->text().contains(QLatin1String("POS_SESSION_EXPIRED"))) {
            throw FormatError(QStringLiteral("Sessão terminada. Volte a entrar no POS."));
        }
        throw FormatError(QStringLiteral("O servidor devolveu um erro SOAP."));
    }
    if (const auto joined = PosReplyText::joinedXmlParts(*tree)) {
        posSoapRowsRead(*joined, depth + 1, out);
    }
    for (const XmlTree::Node &element : elements) {
        Row row;
        for (const XmlTree::Node &child : element.children()) {
            const QString name = child.localName();
            // Only plain fields enter the row; nested elements get their own turn in the outer
            // loop.
            if (child.isLeaf() && !name.startsWith(QLatin1String("XML_"))) {
                row.insert(name, child.trimmedText());
            }
        }
        if (posSoapRowsIsKeyed(row)) {
            out.append(row);
        }
        // Other leaves are left as text even when they look like XML. Errors from a nested payload
        // are not caught here.
        if (element.isLeaf() && PosReplyText::isResultLeaf(element.localName())) {
            const QString nested = element.trimmedText();
            if (nested.startsWith(QLatin1Char('<')) || nested.startsWith(QLatin1String("&lt;"))) {
                posSoapRowsRead(nested, depth + 1, out);
            }
        }
    }
}

QString posSoapRowsProductText(const Row &row, const QString &field)
{
    // Underscores become spaces before trimming, so "_Agua_1L_" gives "Agua 1L".
    return row.value(field).replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
}

} // namespace

Rows readPosSoapRows(const QString &reply)
{
    Rows out;
    posSoapRowsRead(reply, 0, out);
    return out;
}

QList<ProdutoPos> parseProdutosFromXml(const QString &reply)
{
    QList<ProdutoPos> out;
    for (const Row &row : readPosSoapRows(reply)) {
        const QString referencia = posSoapRowsProductText(row, QStringLiteral("Referencia"));
        const QString descricao = posSoapRowsProductText(row, QStringLiteral("Descricao"));
        // Dropped only when both are blank; a product with just a reference or just a description
        // is kept.
        if (referencia.isEmpty() && descricao.isEmpty()) {
            continue;
        }
        out.append(ProdutoPos{referencia, descricao, row.value(QStringLiteral("Preco_Venda")).trimmed()});
    }
    return out;
}
