/*
 * Holds the price rules as plain functions over rows and drafts, so the editor and the panel share
 * them without widgets. open() makes a draft from a stored row or from the default type,
 * applyType() refills a new draft when the type changes, check() returns the first problem as a
 * message, and result() turns a draft that passed into the row to send. Call check() before
 * result(), which doesn't validate again. After a write, key() and sameAmount() let the panel
 * compare the rows read back with what was sent. The type and weekday tables are static and shared
 * by all callers.
 */
#include "office/catalogue/panels/catalog_price_rules.h"

#include "core/numbers/office_number.h"

#include <QRegularExpression>

#include <algorithm>

namespace CatalogPriceRules {

namespace {
// The order matters: dayName() takes the position of codes "1" to "7" as the index here, so "1" is
// Segunda and "7" is Domingo.
const QStringList &catalogWeekdays()
{
    static const QStringList names{QStringLiteral("Segunda"), QStringLiteral("Terça"), QStringLiteral("Quarta"),
                                   QStringLiteral("Quinta"),  QStringLiteral("Sexta"), QStringLiteral("Sábado"),
                                   QStringLiteral("Domingo")};
    return names;
}

// Accepts both separators and drops what dayName() doesn't know: "1; 9,,5" gives "1" and "5".
// Order and duplicates are kept, so daysText() can repeat a name, while the draft's set cannot.
QStringList catalogDayCodes(const QString &days)
{
    QString text = days;
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    QStringList out;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString code = part.trimmed();
        if (!dayName(code).isEmpty()) {
            out.append(code);
        }
    }
    return out;
}

// A number as one text per value: no sign on zero, no leading or trailing zeros.
std::optional<QString> catalogCanonical(const QString &text)
{
    const std::optional<OfficeNumber::Decimal> value = OfficeNumber::parsePlain(text.trimmed());
    if (!value) {
        return std::nullopt;
    }
    // Only the fraction loses its zeros: "50" becomes "5", and "00" becomes empty, which also
    // leaves out the point.
    QString fraction = value->fraction;
    while (fraction.endsWith(QLatin1Char('0'))) {
        fraction.chop(1);
    }
    QString out = value->integer;
    if (!fraction.isEmpty()) {
        out += QLatin1Char('.') + fraction;
    }
    if (value->negative && !OfficeNumber::isZero(*value)) {
        out.prepend(QLatin1Char('-'));
    }
    return out;
}

bool catalogAboveZero(const QString &normalised)
{
    const std::optional<OfficeNumber::Decimal> value = OfficeNumber::parsePlain(normalised);
    // Text that doesn't parse counts as not above zero, so result() then leaves the discount
    // alone.
    return value && !value->negative && !OfficeNumber::isZero(*value);
}
} // namespace

// The flags are positional, so a new one must be inserted at the same place in every row and in
// the struct. The list order is also the order of the editor's type list. "n/a" for S is real
// content: it fills Início and Fim so that the required-range check passes.
const QList<CatalogPriceType> &types()
{
    // code, label, Início, Fim, Desconto, range, price, discount, dates, both dates, whole, times
    static const QList<CatalogPriceType> table{
        {QStringLiteral("C"), QStringLiteral("Caixa fechada"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
         false, true, true, true, false, false, false},
        {QStringLiteral("Q"), QStringLiteral("Quantidade"), QStringLiteral("1"), QStringLiteral("50"), QStringLiteral("0"), true,
         true, true, false, false, true, false},
        {QStringLiteral("B"), QStringLiteral("Bloco"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("0"), true,
         true, true, false, false, true, false},
        {QStringLiteral("P"), QStringLiteral("Promoção"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0"),
         true, false, false, true, true, false, false},
        {QStringLiteral("H"), QStringLiteral("Happy hour"), QStringLiteral("16:00"), QStringLiteral("18:00"),
         QStringLiteral("0"), true, true, false, true, true, false, true},
        {QStringLiteral("S"), QStringLiteral("Saldo"), QStringLiteral("n/a"), QStringLiteral("n/a"), QStringLiteral("30"),
         false, false, true, true, true, false, false},
    };
    return table;
}

// The pointer leads into the static table, so it stays valid and must not be deleted. Codes are
// compared exactly, case included; an unknown code gives null, which callers have to handle.
const CatalogPriceType *type(const QString &code)
{
    for (const CatalogPriceType &known : types()) {
        if (known.code == code) {
            return &known;
        }
    }
    return nullptr;
}

QString dayName(const QString &code)
{
    static const QStringList codes{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                   QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};
    const qsizetype at = codes.indexOf(code);
    return at < 0 ? QString() : catalogWeekdays().at(at);
}

QString cell(const Row &row, const QString &name)
{
    return row.value(name).trimmed();
}

// Both parts are trimmed, so padding in a stored row doesn't matter: type Q from 1 gives "Q|1".
QString key(const Row &row)
{
    return cell(row, QStringLiteral("Tipo")) + QLatin1Char('|') + cell(row, QStringLiteral("Inicio"));
}

QString typeText(const Row &row)
{
    const CatalogPriceType *known = type(cell(row, QStringLiteral("Tipo")));
    return known ? known->label : cell(row, QStringLiteral("Descricao"));
}

QString daysText(const QString &days)
{
    QStringList names;
    for (const QString &code : catalogDayCodes(days)) {
        names.append(dayName(code));
    }
    return names.join(QStringLiteral(", "));
}

bool passes(const Row &row, const QString &filter)
{
    const QString wanted = filter.trimmed().toLower();
    if (wanted.isEmpty()) {
        return true;
    }
    // Price and discount are not searched. The type is matched by its shown label, and the days by
    // name, so "sex" finds a row whose Dia is "1;5".
    const QStringList texts{typeText(row),
                            cell(row, QStringLiteral("Inicio")),
                            cell(row, QStringLiteral("Fim")),
                            cell(row, QStringLiteral("Data_Inicio")),
                            cell(row, QStringLiteral("Data_Fim")),
                            daysText(cell(row, QStringLiteral("Dia")))};
    return std::any_of(texts.cbegin(), texts.cend(), [&wanted](const QString &text) { return text.toLower().contains(wanted); });
}

CatalogPriceDraft open(const std::optional<Row> &row)
{
    CatalogPriceDraft draft;
    // isNew must be set before applyType(), which fills in the starting values for new drafts
    // only. A new price thus opens as Q, from 1 to 50, with price 0 and discount 0.
    draft.isNew = !row.has_value();
    if (!row) {
        applyType(draft, QStringLiteral("Q"));
        return draft;
    }
    // The whole row is kept because result() later takes its Data field, which the editor never
    // shows.
    draft.row = *row;
    draft.type = row->value(QStringLiteral("Tipo"), QStringLiteral("Q"));
    for (const QString &code : catalogDayCodes(row->value(QStringLiteral("Dia")))) {
        draft.days.insert(code);
    }
    draft.start = row->value(QStringLiteral("Inicio"));
    draft.end = row->value(QStringLiteral("Fim"));
    // Typed over in the user's form ("0,75"), as the list shows it.
    draft.price = OfficeNumber::editableText(row->value(QStringLiteral("Preco_Venda")));
    draft.discount = OfficeNumber::editableText(row->value(QStringLiteral("Desconto")));
    draft.dateStart = row->value(QStringLiteral("Data_Inicio"));
    draft.dateEnd = row->value(QStringLiteral("Data_Fim"));
    return draft;
}

void applyType(CatalogPriceDraft &draft, const QString &code)
{
    draft.type = code;
    // An existing price keeps its amounts, dates and days; only a new draft is reset.
    if (!draft.isNew) {
        return;
    }
    const CatalogPriceType *known = type(code);
    // An unknown code leaves the range empty, which check() then refuses.
    draft.start = known ? known->start : QString();
    draft.end = known ? known->end : QString();
    draft.price = QStringLiteral("0");
    draft.discount = code == u"S" ? QStringLiteral("30") : QStringLiteral("0");
    draft.dateStart.clear();
    draft.dateEnd.clear();
    draft.days.clear();
}

// The order of the checks decides which message shows, and later ones rely on earlier ones: the
// range comparison needs whole numbers, and the date comparison needs both dates parsed. The
// type-specific checks are skipped when the type is not in the table.
QString check(const CatalogPriceDraft &draft, const Rows &loaded)
{
    const CatalogPriceType *known = type(draft.type);
    const QString start = draft.start.trimmed();
    const QString end = draft.end.trimmed();
    // The limit of 18 characters also keeps toLongLong() below in range: eighteen nines still fit
    // in 64 bits.
    if (start.isEmpty() || end.isEmpty() || start.size() > 18 || end.size() > 18) {
        return QStringLiteral("Indique Início e Fim.");
    }
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    if (known && known->wholeNumbers && (!whole.match(start).hasMatch() || !whole.match(end).hasMatch())) {
        return QStringLiteral("Início e Fim devem ser quantidades inteiras.");
    }
    static const QRegularExpression time(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    // The pattern needs two-digit hours, so "09:30" passes while "9:30" and "24:00" don't. With no
    // order check for hours, 22:00 to 02:00 is accepted.
    if (known && known->times && (!time.match(start).hasMatch() || !time.match(end).hasMatch())) {
        return QStringLiteral("Indique horas válidas em HH:MM.");
    }
    // A quantity band runs from its start up to its end (an hour band may pass midnight).
    if (known && known->wholeNumbers && start.toLongLong() > end.toLongLong()) {
        return QStringLiteral("O Início não pode ser maior do que o Fim.");
    }
    static const QRegularExpression priceForm(QStringLiteral("^-?[0-9]{1,17}(\\.[0-9]{1,2})?$"));
    const QString price = OfficeNumber::panelDecimal(draft.price);
    // The form allows 17 digits, but the length cap is what binds: "123456789.99" has 12
    // characters and passes, "1234567890.99" has 13 and fails. The minus is let through here so
    // that a negative price gets its own message below.
    if (!priceForm.match(price).hasMatch() || price.size() > 12) {
        // A number past the cent is a number: say what is wrong with it.
        static const QRegularExpression pastTheCent(QStringLiteral("^-?[0-9]{1,9}\\.[0-9]{3,}$"));
        return pastTheCent.match(price).hasMatch()
            ? QStringLiteral("O preço é cobrado ao cêntimo: use no máximo 2 casas decimais.")
            : QStringLiteral("O preço deve ser um número válido.");
    }
    if (price.startsWith(QLatin1Char('-'))) {
        return QStringLiteral("O preço não pode ser negativo.");
    }
    static const QRegularExpression discountForm(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,2})?$"));
    const QString discount = OfficeNumber::panelDecimal(draft.discount);
    // The whole part is compared first, then the decimals: "100.00" passes, "100.01" has a
    // non-zero digit after 100 and is refused, and so is "101". Malformed text may turn into 0
    // here, but the form test below catches it.
    const bool discountAbove100 = discount.section(QLatin1Char('.'), 0, 0).toInt() > 100
        || (discount.section(QLatin1Char('.'), 0, 0).toInt() == 100
            && discount.section(QLatin1Char('.'), 1).contains(QRegularExpression(QStringLiteral("[1-9]"))));
    if (!discountForm.match(discount).hasMatch() || discountAbove100) {
        return QStringLiteral("O desconto deve estar entre 0 e 100.");
    }
    const std::optional<QString> dateStart = OfficeNumber::panelDate(draft.dateStart);
    const std::optional<QString> dateEnd = OfficeNumber::panelDate(draft.dateEnd);
    // A missing value stands for a date that could not be read, empty text for one left out. This
    // test must come before the dates are dereferenced.
    if (!dateStart || !dateEnd) {
        return QStringLiteral("As datas devem estar em AAAA-MM-DD.");
    }
    if (known && known->datesRequired && (dateStart->isEmpty() || dateEnd->isEmpty())) {
        return QStringLiteral("Indique Data início e Data fim em AAAA-MM-DD.");
    }
    // Comparing as text works because year, month and day run from largest to smallest at fixed
    // widths: "2024-02-01" sorts after "2024-01-31".
    if (!dateStart->isEmpty() && !dateEnd->isEmpty() && *dateEnd < *dateStart) {
        return QStringLiteral("A Data fim não pode ser anterior à Data início.");
    }
    if (known && known->times && draft.days.isEmpty()) {
        return QStringLiteral("Indique pelo menos um dia da semana.");
    }
    // Only new prices are compared with the loaded rows; a price being changed is itself among
    // them and would be reported as its own duplicate.
    if (draft.isNew) {
        for (const Row &row : loaded) {
            if (row.value(QStringLiteral("Tipo")) != draft.type) {
                return QStringLiteral("Não é permitido misturar tipos de preço na mesma referência.");
            }
        }
        // Past the first loop every loaded row has the draft's type, so what is left to rule out
        // is an equal start.
        for (const Row &row : loaded) {
            if (row.value(QStringLiteral("Tipo")) == draft.type && row.value(QStringLiteral("Inicio")) == start) {
                return QStringLiteral("Já existe um preço deste tipo com o mesmo início.");
            }
        }
    }
    return QString();
}

Row result(const CatalogPriceDraft &draft)
{
    const CatalogPriceType *known = type(draft.type);
    // Amounts the type doesn't use are sent as "0", whatever text the draft still holds.
    const bool noPrice = draft.type == u"P" || draft.type == u"S";
    const bool noDiscount = draft.type == u"H" || draft.type == u"P";
    // A negative price never gets here: check() refuses it.
    QString price = noPrice ? QStringLiteral("0") : OfficeNumber::panelDecimal(draft.price);
    QString discount = noDiscount ? QStringLiteral("0") : OfficeNumber::panelDecimal(draft.discount);
    // Price 10 with discount 5 is sent as 10 and 0; price 0 with discount 30 keeps the 30.
    if (catalogAboveZero(price) && catalogAboveZero(discount)) {
        // A price and a discount together keep only the price.
        discount = QStringLiteral("0");
    }
    // Dates left in the draft are sent empty for types without dates, such as Q and B.
    const bool dates = known && known->datesUsed;
    QStringList days = draft.type == u"H" ? QStringList(draft.days.cbegin(), draft.days.cend()) : QStringList();
    // A QSet has no fixed order. Sorting as text is enough for one-digit codes and gives "1,3,5"
    // however the days were clicked.
    days.sort();
    Row out;
    out.insert(QStringLiteral("Tipo"), draft.type);
    out.insert(QStringLiteral("Inicio"), draft.start.trimmed());
    out.insert(QStringLiteral("Fim"), draft.end.trimmed());
    out.insert(QStringLiteral("Preco_Venda"), price);
    out.insert(QStringLiteral("Desconto"), discount);
    out.insert(QStringLiteral("Data_Inicio"), dates ? OfficeNumber::panelDate(draft.dateStart).value_or(QString()) : QString());
    out.insert(QStringLiteral("Data_Fim"), dates ? OfficeNumber::panelDate(draft.dateEnd).value_or(QString()) : QString());
    out.insert(QStringLiteral("Dia"), days.join(QLatin1Char(',')));
    // Data comes unchanged from the row that was opened; a new price has none to send.
    if (!draft.isNew) {
        out.insert(QStringLiteral("Data"), draft.row.value(QStringLiteral("Data")));
    }
    return out;
}

bool sameAmount(const QString &sent, const QString &read)
{
    if (sent.trimmed() == read.trimmed()) {
        return true;
    }
    // Covers amounts that come back formatted differently: "12.5" sent and "12.50" read both
    // reduce to "12.5".
    return catalogCanonical(sent) == catalogCanonical(read);
}

} // namespace CatalogPriceRules
