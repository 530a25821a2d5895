/*
 * Holds the rules shared by the links panel and its editor: request names, field names, number
 * formats and the way from a row to a draft and back. open fills a draft from a row or from
 * defaults, the editor changes it, and result turns it into the fields to send. The functions keep
 * no changing state, and result does not validate, so numbers must have passed numberValid first.
 */
#include "office/catalogue/panels/catalog_link_rules.h"

#include <QRegularExpression>

namespace CatalogLinkRules {

// The suffix brings its own dot: component with ".Query" gives "Catalog.Component.Query".
QString action(CatalogLinkKind kind, const QString &suffix)
{
    return (kind == CatalogLinkKind::component ? QStringLiteral("Catalog.Component") : QStringLiteral("Catalog.Compatible"))
           + suffix;
}

// The same key is used to read the linked article from a listed row and to send it in a write.
QString targetKey(CatalogLinkKind kind)
{
    return kind == CatalogLinkKind::component ? QStringLiteral("Referencia_Componente")
                                              : QStringLiteral("Referencia_Compativeis");
}

QString title(CatalogLinkKind kind)
{
    return kind == CatalogLinkKind::component ? QStringLiteral("componente") : QStringLiteral("compatível");
}

// The match is exact and case-sensitive. An unknown name gives nothing, which lets the links panel
// keep its present kind.
std::optional<CatalogLinkKind> kindOf(const QString &name)
{
    if (name == u"component") {
        return CatalogLinkKind::component;
    }
    if (name == u"compatible") {
        return CatalogLinkKind::compatible;
    }
    return std::nullopt;
}

// result keeps its own order, with Resto before Preco_Venda, so reordering this list moves the
// editor's rows but not the fields sent.
const QStringList &numberFields()
{
    static const QStringList fields{QStringLiteral("Quantidade"), QStringLiteral("Factor"), QStringLiteral("Largura"),
                                    QStringLiteral("Altura"),     QStringLiteral("Preco_Venda"), QStringLiteral("Resto")};
    return fields;
}

// Largura, Altura and Resto take the final 4, as would any name not listed here.
int decimals(const QString &field)
{
    if (field == u"Quantidade") {
        return 5;
    }
    if (field == u"Factor" || field == u"Preco_Venda") {
        return 2;
    }
    return 4;
}

QString cell(const Row &row, const QString &name)
{
    return row.value(name).trimmed();
}

QString target(CatalogLinkKind kind, const Row &row)
{
    return cell(row, targetKey(kind));
}

bool isTrue(const QString &text)
{
    const QString value = text.trimmed().toLower();
    return value == u"1" || value == u"true" || value == u"sim" || value == u"yes";
}

bool passes(CatalogLinkKind kind, const Row &row, const QString &filter)
{
    const QString wanted = filter.toLower();
    return wanted.isEmpty() || cell(row, QStringLiteral("Descricao")).toLower().contains(wanted)
           || target(kind, row).toLower().contains(wanted);
}

// With 2 decimals, "12,50" and "7" pass, while "12,", ".5" and "1.234" fail. Outer blanks are
// ignored, as result trims them too.
bool numberValid(const QString &text, int decimals)
{
    const QRegularExpression form(QStringLiteral("^[0-9]{1,13}([,.][0-9]{1,%1})?$").arg(decimals));
    return form.match(text.trimmed()).hasMatch();
}

// Fields the row lacks take defaults, so a new link starts with both flags on. The whole row is
// kept because result needs its Data.
CatalogLinkDraft open(CatalogLinkKind kind, const std::optional<Row> &row)
{
    CatalogLinkDraft draft;
    draft.kind = kind;
    draft.isNew = !row.has_value();
    const Row source = row.value_or(Row());
    draft.row = source;
    draft.target = source.value(targetKey(kind));
    draft.targetDescription = source.value(QStringLiteral("Descricao"));
    draft.shown = isTrue(source.value(QStringLiteral("Apresenta"), QStringLiteral("1")));
    draft.fixed = isTrue(source.value(QStringLiteral("Fixo"), QStringLiteral("1")));
    for (const QString &field : numberFields()) {
        // Quantity and factor start at 1, the other numbers at 0, so an untouched new form already
        // passes numberValid.
        const bool one = field == u"Quantidade" || field == u"Factor";
        draft.texts.insert(field, source.value(field, one ? QStringLiteral("1") : QStringLiteral("0")));
    }
    draft.texts.insert(QStringLiteral("Observacoes"), source.value(QStringLiteral("Observacoes")));
    return draft;
}

Row result(const CatalogLinkDraft &draft)
{
    Row out;
    out.insert(targetKey(draft.kind), draft.target);
    if (draft.kind == CatalogLinkKind::component) {
        static const QStringList order{QStringLiteral("Quantidade"), QStringLiteral("Factor"), QStringLiteral("Largura"),
                                       QStringLiteral("Altura"),     QStringLiteral("Resto"),  QStringLiteral("Preco_Venda")};
        for (const QString &field : order) {
            QString value = draft.texts.value(field).trimmed();
            // The editor accepts either separator but a point is sent: " 12,5 " becomes "12.5".
            value.replace(QLatin1Char(','), QLatin1Char('.'));
            out.insert(field, value);
        }
        out.insert(QStringLiteral("Apresenta"), draft.shown ? QStringLiteral("true") : QStringLiteral("false"));
        out.insert(QStringLiteral("Fixo"), draft.fixed ? QStringLiteral("true") : QStringLiteral("false"));
    } else {
        out.insert(QStringLiteral("Observacoes"), draft.texts.value(QStringLiteral("Observacoes")).trimmed());
    }
    if (!draft.isNew) {
        // An update sends back the Data of the row that was opened; a new link has none to send.
        out.insert(QStringLiteral("Data"), draft.row.value(QStringLiteral("Data")));
    }
    return out;
}

// Presence decides, not content: an empty Referencia is returned as it is, without falling back to
// Codigo.
QString pickedReference(const Row &article)
{
    if (article.contains(QStringLiteral("Referencia"))) {
        return article.value(QStringLiteral("Referencia"));
    }
    return article.value(QStringLiteral("Codigo"));
}

QString pickedDescription(const Row &article)
{
    if (article.contains(QStringLiteral("Descricao"))) {
        return article.value(QStringLiteral("Descricao"));
    }
    return article.value(QStringLiteral("Nome"));
}

} // namespace CatalogLinkRules
