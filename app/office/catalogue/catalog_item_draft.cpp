/*
 * Turns a stored row into the texts and flags the item editor works on, and back into the row a
 * save sends. The field table drives both directions: fromRow() fills the draft with decimal
 * commas, and values() trims the texts and restores decimal points. The Servico flag decides which
 * fields and flags go out. The functions at the end work out which tabs are shown and turn lookup
 * answers into value lists.
 */
#include "office/catalogue/catalog_item_draft.h"

#include "core/numbers/office_number.h"
#include "office/catalogue/catalog_item_table.h"

namespace {
bool catalogIsBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

bool catalogIsNumber(const CatalogFieldSpec &field)
{
    return field.kind == CatalogFieldSpec::Kind::number || field.kind == CatalogFieldSpec::Kind::plainNumber;
}
} // namespace

QString CatalogItemDraft::shownNumber(const QString &text)
{
    // The clerk's decimal comma, as the lists show it; a text that is no plain number stays.
    return OfficeNumber::parsePlain(text) ? QString(text).replace(QLatin1Char('.'), QLatin1Char(',')) : text;
}

// A typed " 12,5 " goes out as "12.5". If parsePlain still refuses the text after the swap, it is
// sent trimmed but otherwise as typed, comma included.
QString CatalogItemDraft::sentNumber(const QString &text)
{
    QString point = text.trimmed();
    point.replace(QLatin1Char(','), QLatin1Char('.'));
    return OfficeNumber::parsePlain(point) ? point : text.trimmed();
}

CatalogItemDraft CatalogItemDraft::fromRow(const Row &row)
{
    const CatalogItemTable &table = CatalogItemTable::get();
    CatalogItemDraft draft;
    for (const CatalogFieldSpec &field : table.fields()) {
        const QString text = initialText(row, field);
        draft.texts.insert(field.name, catalogIsNumber(field) ? shownNumber(text) : text);
    }
    if (catalogIsBlank(draft.text(QStringLiteral("Ordem")))) {
        draft.setText(QStringLiteral("Ordem"), QStringLiteral("0"));
    }
    for (const CatalogFlagSpec &flag : table.flags()) {
        draft.flags.append({flag.name, initialFlag(row, flag)});
    }
    return draft;
}

QString CatalogItemDraft::initialText(const Row &row, const CatalogFieldSpec &field)
{
    const QString own = row.value(field.name).trimmed();
    if (!own.isEmpty()) {
        return own;
    }
    // Codigo wins by being present, even when it is empty; Artigo is read only when that key is
    // missing. The three fields handled here return before field.fallback is reached, so their
    // text comes from the row alone.
    if (field.name == u"Referencia") {
        return row.contains(QStringLiteral("Codigo")) ? row.value(QStringLiteral("Codigo")) : row.value(QStringLiteral("Artigo"));
    }
    if (field.name == u"Descricao") {
        return row.value(QStringLiteral("Nome"));
    }
    if (field.name == u"Preco_Venda") {
        return row.value(QStringLiteral("Preco"));
    }
    return field.fallback;
}

bool CatalogItemDraft::initialFlag(const Row &row, const CatalogFlagSpec &flag)
{
    const QString value = row.value(flag.name).toLower();
    if (value.isEmpty()) {
        return flag.fallback;
    }
    return value == u"1" || value == u"true" || value == u"sim";
}

bool CatalogItemDraft::flag(const QString &name) const
{
    for (const auto &[key, on] : flags) {
        if (key == name) {
            return on;
        }
    }
    return false;
}

// A known flag is changed in place, which keeps the list's order. operator== compares the list in
// order, so moving a flag would make two equal drafts differ.
void CatalogItemDraft::setFlag(const QString &name, bool on)
{
    for (auto &[key, value] : flags) {
        if (key == name) {
            value = on;
            return;
        }
    }
    flags.append({name, on});
}

Row CatalogItemDraft::values() const
{
    const bool service = isService();
    Row out;
    for (const CatalogFieldSpec &field : CatalogItemTable::get().fields()) {
        if (service && !field.sentForService) {
            continue;
        }
        out.insert(field.name, catalogIsNumber(field) ? sentNumber(text(field.name)) : text(field.name).trimmed());
    }
    auto bit = [this](const char *name) { return flag(QLatin1String(name)) ? QStringLiteral("1") : QStringLiteral("0"); };
    out.insert(QStringLiteral("Activo"), bit("Activo"));
    out.insert(QStringLiteral("Servico"), bit("Servico"));
    if (service) {
        out.insert(QStringLiteral("Extenso"), QStringLiteral("0"));
    }
    for (const char *name : {"Vendedor", "POS", "Porte", "Iva_Incluido", "Iva_Incluido_Fornecedor"}) {
        out.insert(QLatin1String(name), bit(name));
    }
    // For a service item these two keys are absent rather than "0", unlike Extenso, which it sends
    // as a fixed "0".
    if (!service) {
        out.insert(QStringLiteral("Mono"), bit("Mono"));
        out.insert(QStringLiteral("Estoque"), bit("Estoque"));
    }
    return out;
}

namespace CatalogItemTabs {

// A new service item gets 0, 2, 3, 4, 5, 6 and 7; stored goods get all nine. Once a tab is left
// out, a position in this list is no longer the tab's index.
QList<int> shown(bool service, bool isNew)
{
    QList<int> out;
    for (int tab = 0; tab < count; ++tab) {
        if ((tab == complement && service) || (tab == currentAccount && isNew)) {
            continue;
        }
        out.append(tab);
    }
    return out;
}

bool savesFrom(int tab)
{
    return tab == ficha || tab == complement || tab == commissions;
}

QString linksKind(int tab)
{
    if (tab == 3) {
        return QStringLiteral("component");
    }
    return tab == 5 ? QStringLiteral("compatible") : QString();
}

} // namespace CatalogItemTabs

namespace CatalogItemLists {

// "07" gives 7, while "100", "-1", "2,5" and an empty text give 0.
int orderIndex(const QString &text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    return ok && number >= 0 && number <= 99 ? number : 0;
}

QList<QList<LookupValue>> fromAnswers(const QList<std::optional<Rows>> &answers)
{
    const QList<CatalogLookupSpec> &specs = CatalogItemTable::get().lookups();
    QList<QList<LookupValue>> out;
    for (qsizetype i = 0; i < specs.size(); ++i) {
        // value() gives an empty optional past the end, so a short `answers` still yields one list
        // per lookup. Positions must hold because a field names its list by index.
        const std::optional<Rows> answer = answers.value(i);
        out.append(answer ? lookupRows(*answer, specs.at(i).codeKeys, specs.at(i).labelKeys) : QList<LookupValue>());
    }
    return out;
}

} // namespace CatalogItemLists
