/*
 * Holds the field table and the conversions between a stored line, the editor's draft and the row
 * to send. open fills a draft from a line or from the defaults, numberValid judges the typed
 * texts, and result turns the draft into a row. result does no checking itself, so numberValid has
 * to pass first.
 */
#include "office/catalogue/panels/catalog_industry_rules.h"

#include "office/catalogue/panels/catalog_link_rules.h"

#include <QRegularExpression>

namespace CatalogIndustryRules {

// This table drives the editor's rows, its validation, open and result; the panel's columns are
// listed separately. The list is static, so the returned reference stays valid.
const QList<CatalogIndustryField> &fields()
{
    static const QList<CatalogIndustryField> list{
        {QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), 13, 5, QStringLiteral("1")},
        {QStringLiteral("Factor"), QStringLiteral("Factor"), 4, 2, QStringLiteral("1")},
        {QStringLiteral("Largura"), QStringLiteral("Largura"), 14, 4, QStringLiteral("0")},
        {QStringLiteral("Altura"), QStringLiteral("Altura"), 14, 4, QStringLiteral("0")},
        {QStringLiteral("Preco_Custo"), QStringLiteral("Custo"), 15, 4, QStringLiteral("0")},
        {QStringLiteral("Resto"), QStringLiteral("Resto"), 14, 4, QStringLiteral("0")},
    };
    return list;
}

QString article(const Row &line)
{
    return CatalogLinkRules::cell(line, QStringLiteral("Referencia_Industria"));
}

bool isFixed(const QString &text)
{
    const QString value = text.trimmed().toLower();
    return value == u"1" || value == u"true" || value == u"sim";
}

bool passes(const Row &line, const QString &filter)
{
    const QString wanted = filter.toLower();
    return wanted.isEmpty() || CatalogLinkRules::cell(line, QStringLiteral("Descricao")).toLower().contains(wanted)
           || article(line).toLower().contains(wanted);
}

bool numberValid(const QString &text, int before, int after)
{
    // With 4 and 2 the pattern takes "12" and "12,50", but not "12345", "1,234", ",5", "3," or
    // "-1".
    const QRegularExpression form(QStringLiteral("^[0-9]{1,%1}([,.][0-9]{1,%2})?$").arg(before).arg(after));
    return form.match(text.trimmed()).hasMatch();
}

CatalogIndustryDraft open(const std::optional<Row> &line)
{
    CatalogIndustryDraft draft;
    draft.isNew = !line.has_value();
    const Row source = line.value_or(Row());
    draft.row = source;
    draft.reference = source.value(QStringLiteral("Referencia_Industria"));
    draft.description = source.value(QStringLiteral("Descricao"));
    // With no Fixo cell the default "1" applies, so a new line starts ticked.
    draft.fixed = isFixed(source.value(QStringLiteral("Fixo"), QStringLiteral("1")));
    for (const CatalogIndustryField &field : fields()) {
        draft.texts.insert(field.name, source.value(field.name, field.start));
    }
    return draft;
}

Row result(const CatalogIndustryDraft &draft)
{
    Row out;
    out.insert(QStringLiteral("Referencia_Industria"), draft.reference);
    for (const CatalogIndustryField &field : fields()) {
        QString value = draft.texts.value(field.name).trimmed();
        // A typed " 12,5 " is sent as "12.5".
        value.replace(QLatin1Char(','), QLatin1Char('.'));
        out.insert(field.name, value);
    }
    out.insert(QStringLiteral("Fixo"), draft.fixed ? QStringLiteral("true") : QStringLiteral("false"));
    // Data goes back as the line held it; a new line has none to send.
    if (!draft.isNew) {
        out.insert(QStringLiteral("Data"), draft.row.value(QStringLiteral("Data")));
    }
    return out;
}

} // namespace CatalogIndustryRules
