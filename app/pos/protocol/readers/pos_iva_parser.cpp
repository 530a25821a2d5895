#include "pos/protocol/readers/pos_iva_parser.h"

#include "platform/data/xml_parse_error.h"
#include "platform/data/xml_tree.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"
#include "pos/protocol/readers/pos_nested_payload.h"

namespace {

constexpr int kPosIvaParserMaxDepth = 2;

} // namespace

void PosIvaParser::collectRows(const QString &text, QList<PosIvaSummary> &out, int depth)
{
    if (text.trimmed().isEmpty() || depth > kPosIvaParserMaxDepth) {
        return;
    }
    const XmlTree tree = XmlTree::parse(text);
    for (const XmlTree::Node &element : tree.elements()) {
        if (!element.isLeaf()) {
            Row children;
            for (const XmlTree::Node &child : element.children()) {
                const QString name = child.localName().trimmed();
                const QString value = child.trimmedText();
                if (!name.isEmpty() && !value.isEmpty() && !children.contains(name)) {
                    children.insert(name, value);
                }
            }
            const auto imposto = PosFiscalParser::first(children, {QStringLiteral("Impostos"), QStringLiteral("Imposto")});
            const auto incidencia = PosFiscalParser::first(children, {QStringLiteral("Incidencia")});
            const auto taxa = PosFiscalParser::first(children, {QStringLiteral("Taxa")});
            const auto lei = PosFiscalParser::first(children, {QStringLiteral("Lei")});
            const auto valor = PosFiscalParser::first(children, {QStringLiteral("Valor")});
            if (imposto || incidencia || taxa || valor) {
                out.append(PosIvaSummary{imposto.value_or(QString()), incidencia.value_or(QString()),
                                         taxa.value_or(QString()), lei.value_or(QString()),
                                         valor.value_or(QString())});
            }
        }
        if (const auto held = PosNestedPayload::heldDocument(element)) {
            try {
                collectRows(*held, out, depth + 1);
            } catch (const XmlParseError &) {
                // Text that merely looks like XML.
            }
        }
    }
}

QList<PosIvaSummary> PosIvaParser::parse(const QString &text)
{
    QList<PosIvaSummary> found;
    collectRows(text, found, 0);
    QList<PosIvaSummary> out;
    for (const PosIvaSummary &summary : found) {
        if (summary.hasAnyValue()) {
            out.append(summary);
        }
    }
    return out;
}
