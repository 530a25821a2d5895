/*
 * Turns server reply rows into what the documents list shows and filters by, and into the values a
 * new document starts with. The functions work on their arguments and share nothing but constants,
 * so they can be called in any order. Most values are looked up under several field names, the
 * first non-blank one winning. A type goes through documentTypeCode() before it is compared or
 * kept, so a filter and a row meet in the same spelling. List rows pass keptDocumentRows(), then
 * listColumns() and listCell() put them on screen; the new-document helpers each work out one
 * value for newDocumentRow().
 */
#include "office/documents/document_module_rules.h"

#include "core/numbers/office_number.h"

#include <algorithm>

namespace DocumentModuleRules {

namespace {
// Set means "1" or "true" in any case. Blank, "0" and every other text read as not set, even
// "sim", which yesValues() would accept for a type row.
bool documentFlag(const Row &row, const QString &key)
{
    const QString value = firstText(row, {key}).toLower();
    return value == QLatin1String("1") || value == QLatin1String("true");
}

// A cancelled document stays in the list, told apart from the open ones it would look like.
QString documentState(const Row &row)
{
    // Cancelled is tested before closed, so a row with both flags reads "Anulado"; a row with
    // neither reads "Aberto".
    if (documentFlag(row, QStringLiteral("Anulado"))) {
        return QStringLiteral("Anulado");
    }
    return documentFlag(row, QStringLiteral("Fechado")) ? QStringLiteral("Fechado") : QStringLiteral("Aberto");
}

// The order of `keys` is the order of preference: a blank field is passed over and the next name
// is tried. The result is empty when none of them holds text.
QString ruleText(const Row &row, const QStringList &keys)
{
    return row.firstNonBlank(keys).trimmed();
}

// A flag that says nothing, or one of `accepted`.
bool blankOrOneOf(const Row &row, const QStringList &keys, const QStringList &accepted)
{
    // A text that is neither blank nor accepted fails the test, so an unknown word such as
    // "talvez" keeps a type from being offered.
    const QString value = ruleText(row, keys).toLower();
    return value.isEmpty() || accepted.contains(value);
}

// blankOrOneOf() lowers the row's text before looking here, so each entry must be in lower case;
// "Sim" would match nothing.
const QStringList &yesValues()
{
    static const QStringList values{QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("sim"),
                                    QStringLiteral("yes"), QStringLiteral("s")};
    return values;
}

const QStringList &noValues()
{
    static const QStringList values{QStringLiteral("0"), QStringLiteral("false"), QStringLiteral("não"),
                                    QStringLiteral("nao"), QStringLiteral("no"), QStringLiteral("n")};
    return values;
}

// "Codigo" comes last because it is the least specific name: it is read as the type only when none
// of the three type fields has text.
QString rowTypeForMatch(const Row &row)
{
    return ruleText(row, {QStringLiteral("Tipo_Documento"), QStringLiteral("Codigo_Tipo_Documento"),
                           QStringLiteral("Tipo"), QStringLiteral("Codigo")});
}

// Together with lastDay() this bounds addDays(): outside the two, a year would not fit the four
// digits of yyyy.
const QDate &firstDay()
{
    static const QDate day(1, 1, 1);
    return day;
}

const QDate &lastDay()
{
    static const QDate day(9999, 12, 31);
    return day;
}
} // namespace

// The text is both what the user sees and the marker that code compares with, so a filter holding
// it means no restriction. DocumentFilters starts with the same literal; the two must stay equal.
const QString &all()
{
    static const QString text = QStringLiteral("<Todos>");
    return text;
}

bool documentTypeOffered(const Row &row, const QString &companyCode)
{
    // The three tests are joined by "or", so one flag that speaks against the type is enough to
    // drop it. The receipt flag is the reverse of the other two: it must be blank or a no.
    if (!blankOrOneOf(row, {QStringLiteral("Cliente"), QStringLiteral("Customer")}, yesValues())
        || !blankOrOneOf(row, {QStringLiteral("Activo"), QStringLiteral("Ativo"), QStringLiteral("Active")}, yesValues())
        || !blankOrOneOf(row, {QStringLiteral("Recibo"), QStringLiteral("Receipt")}, noValues())) {
        return false;
    }
    // A row without a company belongs to every company. Otherwise both codes are compared without
    // case or outer spaces, so " ab1" in the row fits the session's "AB1".
    const QString company =
        ruleText(row, {QStringLiteral("Empresa"), QStringLiteral("Codigo_Empresa"), QStringLiteral("Company")}).toLower();
    return company.isEmpty() || company == companyCode.trimmed().toLower();
}

QList<LookupValue> documentTypeItems(const Rows &reply, const QString &companyCode)
{
    // The rows are filtered before lookupRows() because the items it returns hold a code and a
    // label, no longer the flags that documentTypeOffered() reads.
    Rows offered;
    for (const Row &row : reply) {
        if (documentTypeOffered(row, companyCode)) {
            offered.append(row);
        }
    }
    QList<LookupValue> items{LookupValue{all(), all()}};
    items += lookupRows(offered,
                        {QStringLiteral("Tipo"), QStringLiteral("Tipo_Documento"), QStringLiteral("Codigo"),
                         QStringLiteral("Code")},
                        {QStringLiteral("Descricao_Tipo_Documento"), QStringLiteral("Tipo_Documento_Descricao"),
                         QStringLiteral("Descricao_Documento"), QStringLiteral("Documento_Descricao"),
                         QStringLiteral("Descricao"), QStringLiteral("Description"), QStringLiteral("Nome"),
                         QStringLiteral("Name")});
    return items;
}

QString keptTypeFilter(const QString &filter, const QList<LookupValue> &types)
{
    const QString code = documentTypeCode(filter);
    if (filter.trimmed() == all() || code.isEmpty()) {
        return all();
    }
    const bool offered = std::any_of(types.cbegin(), types.cend(), [&code](const LookupValue &item) {
        return item.code.compare(code, Qt::CaseInsensitive) == 0;
    });
    // Returns the filter's own spelling, not the list's: a filter "fac" stays "fac" when the list
    // has "FAC". Later comparisons ignore case, so both select the same rows.
    return offered ? code : all();
}

QString documentTypeCode(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == all()) {
        return QString();
    }
    // Both spellings of the word stand for one code. Since filters and rows pass through here
    // alike, a row typed "Factura" matches a filter of "Fac".
    const QString lower = trimmed.toLower();
    if (lower == u"factura" || lower == u"fatura") {
        return QStringLiteral("Fac");
    }
    return trimmed;
}

bool documentRowMatchesType(const Row &row, const QString &filter)
{
    const QString wanted = documentTypeCode(filter).toLower();
    if (wanted.isEmpty()) {
        return true;
    }
    // A row in which no type field has text gives "" here and is dropped as soon as a type is
    // chosen.
    return documentTypeCode(rowTypeForMatch(row)).toLower() == wanted;
}

QString documentTypeDescription(const Row &row, const QList<LookupValue> &types)
{
    // The row's own description wins over the list of types, so a reply that already carries one
    // is shown as it came.
    const QString own = ruleText(row, {QStringLiteral("Descricao_Tipo_Documento"), QStringLiteral("Tipo_Documento_Descricao"),
                                        QStringLiteral("Descricao_Documento"), QStringLiteral("Documento_Descricao")});
    if (!own.isEmpty()) {
        return own;
    }
    const QString type =
        ruleText(row, {QStringLiteral("Tipo"), QStringLiteral("Tipo_Documento"), QStringLiteral("Codigo_Tipo_Documento")});
    for (const LookupValue &item : types) {
        if (item.code.compare(type, Qt::CaseInsensitive) == 0) {
            return item.label;
        }
    }
    // With no matching item the bare code is better than an empty cell; it is "" when the row has
    // no type either.
    return type;
}

Rows keptDocumentRows(const Rows &reply, const QString &filter, const QList<LookupValue> &types)
{
    Rows kept;
    for (const Row &row : reply) {
        if (!documentRowMatchesType(row, filter)) {
            continue;
        }
        // The reply is const, so the description goes into a copy. It is stored under one fixed
        // name, whichever field or list it came from, and that name is among the keys of the
        // description column.
        Row copy = row;
        copy.insert(QStringLiteral("Descricao_Tipo_Documento"), documentTypeDescription(row, types));
        kept.append(copy);
    }
    return kept;
}

QList<LookupValue> documentEntityItems(const Rows &reply, const QString &chosenCode, const QString &chosenLabel)
{
    const QStringList codeKeys{QStringLiteral("Entidade"), QStringLiteral("Codigo"), QStringLiteral("Code")};
    QList<LookupValue> items = lookupRows(
        reply, codeKeys, {QStringLiteral("Nome"), QStringLiteral("Descricao"), QStringLiteral("Description"), QStringLiteral("Name")});
    // lookupRows keeps the rows with a code, in order: the tax ids follow them.
    qsizetype next = 0;
    // `next` moves on only for rows with a code, to stay level with `items`. For codes "10", ""
    // and "12" the first row fills item 0, the second is skipped and the third fills item 1. The
    // size test keeps the index inside the list.
    for (const Row &row : reply) {
        if (!row.firstNonBlank(codeKeys).trimmed().isEmpty() && next < items.size()) {
            items[next++].taxId = row.firstNonBlank({QStringLiteral("Contribuinte"), QStringLiteral("NIF")}).trimmed();
        }
    }
    const QString code = chosenCode.trimmed();
    if (code.isEmpty()) {
        return items;
    }
    // Codes are compared exactly, case included, as DocumentsModule does when a customer is chosen
    // from this list.
    const bool listed =
        std::any_of(items.cbegin(), items.cend(), [&code](const LookupValue &item) { return item.code == code; });
    if (!listed) {
        const QString label = chosenLabel.trimmed();
        // The added item shows its code when there is no label. It has no tax id, since no reply
        // row stands behind it.
        items.prepend(LookupValue{code, label.isEmpty() ? code : label});
    }
    return items;
}

Rows entitiesOfSide(const Rows &reply, bool supplierSide)
{
    // Names the side to drop, not the one to keep; that is how a row with a blank or unknown
    // "Tipo_Entidade" gets through.
    const QString other = supplierSide ? QStringLiteral("C") : QStringLiteral("S");
    Rows out;
    for (const Row &row : reply) {
        if (row.value(QStringLiteral("Tipo_Entidade")).trimmed().compare(other, Qt::CaseInsensitive) != 0) {
            out.append(row);
        }
    }
    return out;
}

std::pair<QString, QString> pickedEntity(const Row &row)
{
    // contains() decides here, not the text: a row with an empty "Codigo" gives an empty code even
    // if "Entidade" is filled, and the caller must check for that. The name falls back to the code
    // only when the row has neither name field.
    const QString code = row.contains(QStringLiteral("Codigo")) ? row.value(QStringLiteral("Codigo"))
                                                                 : row.value(QStringLiteral("Entidade"));
    QString name = code;
    if (row.contains(QStringLiteral("Nome"))) {
        name = row.value(QStringLiteral("Nome"));
    } else if (row.contains(QStringLiteral("Descricao"))) {
        name = row.value(QStringLiteral("Descricao"));
    }
    return {code, name};
}

int entityPaymentDays(const Row &row)
{
    for (const char *key : {"Dias", "Prazo_Dias", "Dias_Vencimento", "Prazo_Pagamento_Dias"}) {
        QString text = row.value(QString::fromLatin1(key)).trimmed();
        if (text.isEmpty()) {
            continue;
        }
        // Comma and point are made alike so that one cut finds the whole part: "30,5" becomes
        // "30.5" and gives 30.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool whole = false;
        const int days = text.section(QLatin1Char('.'), 0, 0).toInt(&whole);
        // Zero is an answer and ends the search. A negative number or a text such as "abc" does
        // not, and the next field is tried.
        if (whole && days >= 0) {
            return days;
        }
    }
    return 0;
}

QString addDays(const QString &date, int days, const QDate &fallback)
{
    QDate day = QDate::fromString(date.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid()) {
        // Two fallbacks in turn, so that there is a valid day to count from even when both the
        // text and `fallback` are unusable.
        day = fallback.isValid() ? fallback : QDate(1970, 1, 1);
    }
    // Whole calendar days, as from midnight UTC in days of 24 hours: no summer-time change
    // can move the day. Kept within years 1 to 9999 so the text always reads yyyy-MM-dd.
    const qint64 target = std::clamp(day.toJulianDay() + qint64(days), firstDay().toJulianDay(), lastDay().toJulianDay());
    // Julian day numbers carry over month ends by themselves: "2024-01-31" plus 30 days is
    // "2024-03-01", as February had 29 days.
    return QDate::fromJulianDay(target).toString(QStringLiteral("yyyy-MM-dd"));
}

QString seriesFromReply(const Rows &reply)
{
    // Only the first row counts. constFirst() needs a non-empty list, hence the test before it.
    const QString series =
        reply.isEmpty() ? QString()
                        : ruleText(reply.constFirst(), {QStringLiteral("Serie"), QStringLiteral("Codigo"),
                                                         QStringLiteral("Descricao")});
    return series.isEmpty() ? QStringLiteral("B") : series;
}

QString newDocumentAddress(const Row &customer, const Rows &addresses)
{
    // The customer's fields are read only when there are no address rows at all. The first row is
    // taken as it is, even if its address fields are blank.
    if (addresses.isEmpty()) {
        return ruleText(customer, {QStringLiteral("Codigo_Morada"), QStringLiteral("Morada"),
                                    QStringLiteral("Codigo_Morada_Default"), QStringLiteral("Morada_Default")});
    }
    return ruleText(addresses.constFirst(),
                     {QStringLiteral("Codigo_Morada"), QStringLiteral("Codigo"), QStringLiteral("Morada")});
}

QString newDocumentName(const QString &chosenLabel, const Row &customer)
{
    const QString label = chosenLabel.trimmed();
    if (label == all()) {
        return ruleText(customer, {QStringLiteral("Nome"), QStringLiteral("Descricao"), QStringLiteral("Cliente")});
    }
    return label;
}

Row newDocumentRow(const NewDocumentInput &input)
{
    const QString taxId =
        ruleText(input.customer, {QStringLiteral("Contribuinte"), QStringLiteral("NIF"), QStringLiteral("VatNumber")});
    // Name, address, type and date are each stored under two field names, because readers of a row
    // look under different ones. "Estado" is "Novo" and there is no number yet.
    return Row{{QStringLiteral("Estado"), QStringLiteral("Novo")},
               {QStringLiteral("Entidade"), input.entityCode},
               {QStringLiteral("Nome"), input.name},
               {QStringLiteral("Cliente"), input.name},
               {QStringLiteral("Contribuinte"), taxId},
               {QStringLiteral("Morada"), input.address},
               {QStringLiteral("Codigo_Morada"), input.address},
               {QStringLiteral("Tipo"), input.type},
               {QStringLiteral("Tipo_Documento"), input.type},
               {QStringLiteral("Serie"), input.series},
               {QStringLiteral("Moeda"), QStringLiteral("EUR")},
               {QStringLiteral("DescontoGeral1"), QStringLiteral("0.00")},
               {QStringLiteral("DescontoGeral2"), QStringLiteral("0.00")},
               {QStringLiteral("Data"), input.today},
               {QStringLiteral("Data_Documento"), input.today},
               {QStringLiteral("Data_Vencimento"), input.dueDate}};
}

QList<TableColumn> listColumns(bool supplierSide)
{
    // fromUtf8() matters for keys with accents such as "Série" and "Débito"; read as Latin-1 they
    // would name fields that no row has.
    const auto keys = [](std::initializer_list<const char *> names) {
        QStringList out;
        for (const char *name : names) {
            out.append(QString::fromUtf8(name));
        }
        return out;
    };
    const QString party = supplierSide ? QStringLiteral("Fornecedor") : QStringLiteral("Cliente");
    return {TableColumn(QStringLiteral("Nr."), keys({"Numero_Visivel", "Documento", "Numero", "Codigo"}), 126),
            TableColumn(party, keys({"Cliente", "Entidade", "Nome_Entidade", "Nome_Cliente", "Nome"}), std::nullopt, 2),
            TableColumn(QStringLiteral("Tipo"), keys({"Tipo", "Tipo_Documento"}), 76),
            TableColumn(QStringLiteral("Descrição do documento"),
                        keys({"Descricao", "Descricao_Tipo_Documento", "Tipo_Documento_Descricao", "Descricao_Documento",
                              "Documento_Descricao"}),
                        std::nullopt, 2),
            TableColumn(QStringLiteral("Série"), keys({"Serie", "Série"}), 76),
            TableColumn(QStringLiteral("Data"), keys({"Data", "Data_Documento"}), 112),
            TableColumn(QStringLiteral("Vencimento"), keys({"Vencimento", "Data_Vencimento"}), 112),
            TableColumn(QStringLiteral("Débito"), keys({"Debito", "Débito", "Valor_Debito"}), 100, 1, true),
            TableColumn(QStringLiteral("Crédito"), keys({"Credito", "Crédito", "Valor_Credito"}), 100, 1, true),
            TableColumn(QStringLiteral("Imposto"), keys({"Imposto", "Valor_Impostos", "IVA_Total"}), 100, 1, true),
            TableColumn(QStringLiteral("Total"), keys({"Valor_Total", "Valor", "Total_Documento", "Liquido"}), 105, 1, true),
            TableColumn(QStringLiteral("Estado"), keys({"Anulado", "Fechado"}), 90)};
}

// A missing flag counts as not set, so a row that says nothing of its state can be deleted.
bool deletable(const Row &row)
{
    return !documentFlag(row, QStringLiteral("Fechado")) && !documentFlag(row, QStringLiteral("Anulado"));
}

QString listCell(const Row &row, const TableColumn &column)
{
    // Recognised by its label, so the text here and in listColumns() must change together. The
    // column's two keys hold raw flags, which would otherwise be shown as "1" or "0".
    if (column.label == QLatin1String("Estado")) {
        return documentState(row);
    }
    const QString value = firstText(row, column.keys);
    // Amounts read as every office amount does ("1 234,50"); a text that is not one stays.
    return column.numeric ? OfficeNumber::documentSearchAmount(value) : value;
}

} // namespace DocumentModuleRules
