/*
 * Turns the line values of a document request into checked lines with cent amounts and stores them
 * in office_document_lines. Amounts travel as text, become a Decimal in readDecimal, are worked
 * out by lineCents in whole numbers and go back to text through plainText, so no floating point
 * takes part. A save calls read, which refuses bad input before anything is written, and then
 * replace, which swaps the stored rows; withoutLineFields keeps the same values out of the
 * document's record. Document totals are summed from the stored rows, so refreshTotals has to
 * follow a change to them, as it does in replace and applyDiscount.
 */
#include "office_document_saved_lines.h"

#include "handler_context.h"
#include "handler_registry.h"
#include "office_document_totals.h"
#include "value_checks.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <tuple>

namespace OfficeDocumentSavedLines {

namespace {
// Upper limit of the count a request may state, checked before the loop in read, so a huge number
// is refused instead of making it run.
constexpr int kMaxLines = 1000;

// Matches a known line value name followed by an underscore and digits, such as "Preco_3".
// Total_Linha, Valor_Total and Valor_Impostos are recognised so that they stay out of the record,
// yet readLine does not read them: the amounts are worked out here.
const QRegularExpression &lineFieldPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(Linha|Numero_Linha_Documento|Tipo|Servico|Referencia|Descricao|Quantidade|Unidade|Preco|Desconto|IVA|"
        "Taxa_IVA|Armazem|Lote|Observacoes|Total_Linha|Valor_Total|Valor_Impostos)_([0-9]+)$"));
    return pattern;
}

// A decimal number as whole units and a count of decimals: "1,5" is 15 and 1.
struct Decimal
{
    __int128 units = 0;
    int scale = 0;
};

// At most `whole` digits before the mark and `decimals` after it, so the products below
// stay inside 128 bits.
std::optional<Decimal> readDecimal(const QString &text, int whole, int decimals)
{
    // At least one digit must stand before the mark, so ".5" is refused while "5." reads as 5.
    // Both comma and dot serve as the mark, and digits beyond the limits are refused, not rounded.
    const QRegularExpression number(QStringLiteral("^(-?)([0-9]{1,%1})(?:[.,]([0-9]{0,%2}))?$").arg(whole).arg(decimals));
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(' '));
    // Blank text counts as zero, not as an error. Callers that need a value must check for it, as
    // readLine does with the quantity.
    if (plain.isEmpty()) {
        return Decimal{};
    }
    const QRegularExpressionMatch match = number.match(plain);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const QString digits = match.captured(2) + match.captured(3);
    Decimal out;
    for (const QChar digit : digits) {
        out.units = out.units * 10 + digit.digitValue();
    }
    // Trailing zeros count: "1,50" becomes 150 with scale 2, and plainText later gives "1.50"
    // back.
    out.scale = int(match.captured(3).size());
    if (!match.captured(1).isEmpty()) {
        out.units = -out.units;
    }
    return out;
}

// Ten to the given power, in 128 bits like the units it is compared and multiplied with; a power
// of 0 gives 1.
__int128 tenTo(int power)
{
    __int128 out = 1;
    for (int i = 0; i < power; ++i) {
        out *= 10;
    }
    return out;
}

// A line's net to the cent, and its VAT on that rounded net, as the document's VAT is worked out.
std::pair<qint64, qint64> lineCents(const Decimal &quantity, const Decimal &price, const Decimal &discount,
                                    const Decimal &rate)
{
    // The part of the price that remains, at the discount's scale plus two for the percent: 10
    // gives 100 - 10 = 90, and 12.5 gives 1000 - 125 = 875.
    const __int128 kept = tenTo(2 + discount.scale) - discount.units;
    // Nothing is rounded up to here. Quantity has at most 10 digits, price 14, and kept is at most
    // 10000 for a discount of 0 to 100, so base * 100 stays within about 10^30.
    const __int128 base = quantity.units * price.units * kept;
    const __int128 baseScale = tenTo(quantity.scale + price.scale + discount.scale + 2);
    // Two at 1.255 less 10 %: 2 * 1255 * 90 = 225900 over a scale of 100000, times 100, is 225.9
    // and rounds to 226 cents.
    const qint64 baseCents = OfficeDocumentTotals::roundedQuotient(base * 100, baseScale);
    // Takes the rounded net, not the exact one: 226 cents at 23 % is 51.98, so 52 cents. Working
    // from the unrounded net could differ by a cent from the document's VAT.
    const qint64 taxCents = OfficeDocumentTotals::roundedQuotient(__int128(baseCents) * rate.units, 100 * tenTo(rate.scale));
    return {baseCents, taxCents};
}


// Writes a Decimal back as text with a dot as the mark, whichever mark was typed. This is the form
// the line rows hold and readDecimal reads again.
QString plainText(const Decimal &value)
{
    const bool negative = value.units < 0;
    __int128 units = negative ? -value.units : value.units;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(units % 10)));
        units /= 10;
    } while (units > 0);
    // Pads until one digit is left before the mark: 5 with scale 2 grows from "5" to "005" and
    // then becomes "0.05".
    while (digits.size() <= value.scale) {
        digits.prepend(QLatin1Char('0'));
    }
    if (value.scale > 0) {
        digits.insert(digits.size() - value.scale, QLatin1Char('.'));
    }
    return (negative ? QStringLiteral("-") : QString()) + digits;
}

// The company's VAT codes and their rates, as "Lookup.Vat" offers them.
std::optional<QString> rateOfCode(const QString &code)
{
    // The rates are kept as text so that they pass through readDecimal like typed ones. A blank or
    // unlisted code finds no rate, which differs from ISE, whose rate is 0.
    static const QList<std::pair<QString, QString>> rates{{QStringLiteral("NOR"), QStringLiteral("23")},
                                                         {QStringLiteral("INT"), QStringLiteral("13")},
                                                         {QStringLiteral("RED"), QStringLiteral("6")},
                                                         {QStringLiteral("ISE"), QStringLiteral("0")}};
    for (const auto &[known, rate] : rates) {
        if (known.compare(code.trimmed(), Qt::CaseInsensitive) == 0) {
            return rate;
        }
    }
    return std::nullopt;
}

// The digits each amount of a line may have before and after the decimal mark: those the
// line editor allows (DocumentDecimalRule), so a value is refused there or nowhere.
struct Digits
{
    int whole;
    int decimals;
};
// These limits also bound the products in lineCents; allowing more digits means checking again
// that they stay inside 128 bits.
constexpr Digits kQuantityDigits{7, 3};
constexpr Digits kPriceDigits{10, 4};
constexpr Digits kDiscountDigits{3, 2};
constexpr Digits kRateDigits{3, 2};

// Where a line's values are read: under "<name>_<n>" for the numbered lines of a save, under
// the plain names for a single line's write; and how messages name the line.
struct LineSource
{
    QString suffix;
    QString title; // "A linha 2"
    QString of;    // " da linha 2"
};

// Reads one amount of the line or throws a message naming the line, the field's label and the text
// that was sent. Ranges are left to the caller, since a negative number still reads.
Decimal lineNumber(const HandlerContext &context, const LineSource &source, const QString &name, const QString &label,
                   Digits digits)
{
    const QString text = context.field(name + source.suffix);
    const std::optional<Decimal> value = readDecimal(text, digits.whole, digits.decimals);
    if (!value) {
        throw HandlerError(QStringLiteral("Erro_Documento"),
                           QStringLiteral("%1 tem um valor inválido em %2: %3.").arg(source.title, label, text.trimmed()));
    }
    return *value;
}

// Reads, checks and works out one line, shared by the numbered lines of a save and a single line's
// write. The first problem found throws, so a returned line has passed the checks below.
SavedLine readLine(const HandlerContext &context, const LineSource &source)
{
    const auto text = [&context, &source](const char *name) {
        return context.field(QString::fromLatin1(name) + source.suffix).trimmed();
    };
    SavedLine line;
    // Blank type, unit and warehouse get fixed defaults, so the stored line carries a value for
    // them.
    line.type = text("Tipo").isEmpty() ? QStringLiteral("A") : text("Tipo");
    line.reference = text("Referencia");
    line.description = text("Descricao");
    line.unit = text("Unidade").isEmpty() ? QStringLiteral("UN") : text("Unidade");
    line.vatCode = text("IVA");
    line.warehouse = text("Armazem").isEmpty() ? QStringLiteral("1") : text("Armazem");
    line.lot = text("Lote");
    line.notes = text("Observacoes");
    ValueChecks::textLengths({{QStringLiteral("Referencia"), line.reference},
                              {QStringLiteral("Descricao"), line.description},
                              {QStringLiteral("Unidade"), line.unit},
                              {QStringLiteral("Observacoes"), line.notes}});
    const Decimal quantity = lineNumber(context, source, QStringLiteral("Quantidade"), QStringLiteral("Quantidade"),
                                        kQuantityDigits);
    const Decimal price = lineNumber(context, source, QStringLiteral("Preco"), QStringLiteral("Preço"), kPriceDigits);
    const Decimal discount = lineNumber(context, source, QStringLiteral("Desconto"), QStringLiteral("Desconto"),
                                        kDiscountDigits);
    // A return is a credit note of positive quantities; a line of nothing is no line.
    if (quantity.units <= 0) {
        throw HandlerError(QStringLiteral("Erro_Documento"),
                           QStringLiteral("%1 tem de ter uma quantidade maior do que zero.").arg(source.title));
    }
    if (price.units < 0) {
        throw HandlerError(QStringLiteral("Erro_Documento"),
                           QStringLiteral("%1 tem um preço negativo.").arg(source.title));
    }
    // Compared at the discount's own scale: "100.00" is 10000 against 100 * 100 and passes,
    // "100.01" is 10001 and is refused.
    if (discount.units < 0 || discount.units > 100 * tenTo(discount.scale)) {
        throw HandlerError(QStringLiteral("Erro_Documento"),
                           QStringLiteral("%1 tem um desconto fora de 0 a 100 %.").arg(source.title));
    }
    // The code decides the rate; a line without a known code keeps the rate it carries.
    const std::optional<QString> codeRate = rateOfCode(line.vatCode);
    // An unknown code is accepted when the line brings its own rate. With neither code nor rate
    // the line is accepted too, and its rate reads as 0.
    if (!codeRate && !line.vatCode.isEmpty() && text("Taxa_IVA").isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Documento"),
                           QStringLiteral("O código de IVA %1%2 não existe.").arg(line.vatCode, source.of));
    }
    // A known code wins over a Taxa_IVA sent along with it. The result can be dereferenced
    // directly because the rates in the table fit the rate digits.
    const Decimal rate = codeRate ? *readDecimal(*codeRate, kRateDigits.whole, kRateDigits.decimals)
                                  : lineNumber(context, source, QStringLiteral("Taxa_IVA"), QStringLiteral("Taxa de IVA"),
                                               kRateDigits);
    if (rate.units < 0 || rate.units > 100 * tenTo(rate.scale)) {
        throw HandlerError(QStringLiteral("Erro_Documento"),
                           QStringLiteral("%1 tem uma taxa de IVA fora de 0 a 100 %.").arg(source.title));
    }
    line.quantity = plainText(quantity);
    line.price = plainText(price);
    line.discount = plainText(discount);
    line.rate = plainText(rate);
    std::tie(line.baseCents, line.taxCents) = lineCents(quantity, price, discount, rate);
    return line;
}
} // namespace

// Case matters, and the plain names of a single line ("Preco" without a number) do not match.
bool isLineField(const QString &name)
{
    return name == u"Total_Linhas" || lineFieldPattern().match(name).hasMatch();
}

QJsonObject withoutLineFields(QJsonObject values)
{
    // keys() returns a list of its own, so removing entries from the object does not disturb the
    // loop.
    for (const QString &key : values.keys()) {
        if (isLineField(key)) {
            values.remove(key);
        }
    }
    return values;
}

// An absent count and a blank or zero count differ: the first returns nothing, the second an empty
// list, which replace would take as deleting the stored lines.
std::optional<QList<SavedLine>> read(const HandlerContext &context)
{
    if (!context.request().job.has(QStringLiteral("Total_Linhas"))) {
        return std::nullopt;
    }
    const QString countText = context.field(QStringLiteral("Total_Linhas")).trimmed();
    bool ok = false;
    const int count = countText.isEmpty() ? 0 : countText.toInt(&ok);
    if ((!countText.isEmpty() && !ok) || count < 0 || count > kMaxLines) {
        throw HandlerError(QStringLiteral("Erro_Documento"),
                           QStringLiteral("O número de linhas não é válido: %1.").arg(countText));
    }
    QList<SavedLine> lines;
    // Numbers run from 1 to the count without gaps; a line sent under a higher number is not read.
    // A missing one has no quantity and is refused.
    for (int n = 1; n <= count; ++n) {
        const LineSource source{QStringLiteral("_%1").arg(n), QStringLiteral("A linha %1").arg(n),
                                QStringLiteral(" da linha %1").arg(n)};
        lines.append(readLine(context, source));
    }
    return lines;
}

// Deletes the document's lines and inserts the given ones, numbered from 1 in list order. An empty
// list leaves the document without lines.
void replace(const HandlerContext &context, qint64 id, const QList<SavedLine> &lines)
{
    context.exec(QStringLiteral("DELETE FROM office_document_lines WHERE document = ?"), {id});
    int number = 0;
    for (const SavedLine &line : lines) {
        context.exec(QStringLiteral("INSERT INTO office_document_lines (document, line_no, line_type, reference, "
                                    "description, quantity, unit, price, discount, vat_code, vat_rate, warehouse, lot, "
                                    "notes, base_cents, tax_cents) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {id, ++number, line.type, line.reference, line.description, line.quantity, line.unit, line.price,
                      line.discount, line.vatCode, line.rate, line.warehouse, line.lot, line.notes, line.baseCents,
                      line.taxCents});
    }
    // Comes last because the totals are worked out from the rows just inserted.
    refreshTotals(context, id);
}

// The empty suffix makes readLine look up the plain field names, and the messages speak of "A
// linha" without a number.
SavedLine readSingle(const HandlerContext &context)
{
    return readLine(context, LineSource{QString(), QStringLiteral("A linha"), QString()});
}

void refreshTotals(const HandlerContext &context, qint64 id)
{
    OfficeDocumentTotals::store(context, id);
}

// Replaces each line's own discount instead of adding to it. Blank text reads as 0 and so clears
// the discounts; a bad percentage is refused before any row changes.
void applyDiscount(const HandlerContext &context, qint64 id, const QString &percent)
{
    const std::optional<Decimal> discount = readDecimal(percent, kDiscountDigits.whole, kDiscountDigits.decimals);
    if (!discount || discount->units < 0 || discount->units > 100 * tenTo(discount->scale)) {
        throw HandlerError(QStringLiteral("Erro_Documento"),
                           QStringLiteral("A percentagem de desconto não é válida: %1.").arg(percent.trimmed()));
    }
    const QList<Fields> stored = context.rows(
        QStringLiteral("SELECT id, quantity, price, vat_rate FROM office_document_lines WHERE document = ? ORDER BY line_no"),
        {id});
    for (const Fields &line : stored) {
        // Columns are taken by position in the SELECT above. A stored text that does not read
        // counts as zero instead of stopping the whole change.
        const Decimal quantity = readDecimal(line[1].second, kQuantityDigits.whole, kQuantityDigits.decimals).value_or(Decimal{});
        const Decimal price = readDecimal(line[2].second, kPriceDigits.whole, kPriceDigits.decimals).value_or(Decimal{});
        const Decimal rate = readDecimal(line[3].second, kRateDigits.whole, kRateDigits.decimals).value_or(Decimal{});
        const auto [baseCents, taxCents] = lineCents(quantity, price, *discount, rate);
        context.exec(QStringLiteral("UPDATE office_document_lines SET discount = ?, base_cents = ?, tax_cents = ? WHERE id = ?"),
                     {plainText(*discount), baseCents, taxCents, line[0].second.toLongLong()});
    }
    refreshTotals(context, id);
}

// Builds a line from values passed by code instead of request fields. Messages name the line by
// its reference, as it has no number; lot and notes stay empty.
SavedLine make(const QString &reference, const QString &description, const QString &quantity, const QString &price,
               const QString &discount, const QString &vatCode)
{
    const auto number = [&reference](const QString &text, Digits digits, const QString &label) {
        const std::optional<Decimal> value = readDecimal(text, digits.whole, digits.decimals);
        if (!value) {
            throw HandlerError(QStringLiteral("Erro_Documento"),
                               QStringLiteral("A linha %1 tem um valor inválido em %2: %3.").arg(reference, label, text));
        }
        return *value;
    };
    // No rate can be passed in here, so a blank or unknown code is refused, where readLine could
    // fall back on Taxa_IVA.
    const std::optional<QString> codeRate = rateOfCode(vatCode);
    if (!codeRate) {
        throw HandlerError(QStringLiteral("Erro_Documento"), QStringLiteral("O código de IVA %1 não existe.").arg(vatCode));
    }
    const Decimal q = number(quantity, kQuantityDigits, QStringLiteral("Quantidade"));
    const Decimal p = number(price, kPriceDigits, QStringLiteral("Preço"));
    const Decimal d = number(discount, kDiscountDigits, QStringLiteral("Desconto"));
    const Decimal rate = *readDecimal(*codeRate, kRateDigits.whole, kRateDigits.decimals);
    SavedLine line;
    line.type = QStringLiteral("A");
    line.reference = reference;
    line.description = description;
    line.unit = QStringLiteral("UN");
    line.vatCode = vatCode;
    line.warehouse = QStringLiteral("1");
    line.quantity = plainText(q);
    line.price = plainText(p);
    line.discount = plainText(d);
    line.rate = plainText(rate);
    std::tie(line.baseCents, line.taxCents) = lineCents(q, p, d, rate);
    return line;
}

} // namespace OfficeDocumentSavedLines
