/*
 * Turns the texts of a closed sale into a PosInvoice whose amounts are ready to print. fromPedido
 * drives the work: it settles the document type, builds the items, then finds taxes, base, total
 * and net in that order, since the total may have to be base plus taxes and the net is checked
 * against all three. Choices between sources go through two small helpers, one taking the first
 * non-blank text and the other preferring a positive amount. PosInvoiceDiscounts calls back into
 * grossLineCents, lineTotal and lineDiscount, so these must not call PosInvoiceDiscounts::of, or
 * the two would recurse without end.
 */
#include "pos/documents/pos_invoice_builder.h"

#include "deployment.h"
#include "platform/seams.h"
#include "pos/documents/pos_invoice_discounts.h"
#include "pos/documents/pos_payment_words.h"
#include "pos/models/pos_invoice_company.h"
#include "pos/models/pos_numbers.h"
#include "pos/protocol/pos_document_reference.h"

#include <QChar>
#include <QSet>

#include <cmath>
#include <initializer_list>

// Amounts are compared and summed in whole cents: the texts carry two decimals and the
// tolerances (a cent on a line, two on the net, half a cent on the payment) are cents.
namespace {

using PosNumbers::formatCents;
using PosNumbers::moneyCents;

// Candidates are tried in the order given, and an absent optional counts the same as a blank text.
// The winner comes back trimmed; when none qualifies the result is empty, so callers test for
// emptiness and not for a missing value.
QString invoiceBuilderFirstNonEmpty(std::initializer_list<std::optional<QString>> candidates)
{
    for (const std::optional<QString> &candidate : candidates) {
        if (candidate && !candidate->trimmed().isEmpty()) {
            return candidate->trimmed();
        }
    }
    return QString();
}

// The reply may name the same thing in several ways, so the order of the keys is the order of
// preference. Unlike the function above, the value is returned untrimmed.
QString invoiceBuilderFirstField(const Row &fields, const QStringList &keys)
{
    for (const QString &key : keys) {
        const QString value = fields.value(key);
        if (!value.trimmed().isEmpty()) {
            return value;
        }
    }
    return QString();
}

bool invoiceBuilderPositive(const QString &text)
{
    return moneyCents(text) > 0;
}

// A zero counts as not stated: "0,00" in `a` gives way to `b`. The fallback is returned as it
// stands, even when it is blank or zero, so calls can be nested to form a longer chain.
QString invoiceBuilderPreferPositive(const std::optional<QString> &a, const QString &b)
{
    return a && invoiceBuilderPositive(*a) ? a->trimmed() : b;
}

// Going through cents gives every printed amount the same form whatever form it arrived in. Blank
// becomes "0,00" here, while invoiceBuilderDisplayTaxRate keeps it blank.
QString invoiceBuilderDisplayMoney(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("0,00") : formatCents(moneyCents(text));
}

QString invoiceBuilderDisplayOrZero(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("0") : trimmed;
}

QString invoiceBuilderClean(QString text)
{
    return text.replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
}

// Only ASCII digits are kept; QChar::isDigit would also let through digits of other scripts, which
// would never match the numbers compared here.
QString invoiceBuilderDigits(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            out.append(c);
        }
    }
    return out;
}

// A blank text stays blank, so a rate or amount that was not stated is not printed as a zero.
QString invoiceBuilderDisplayTaxRate(const QString &text)
{
    return text.trimmed().isEmpty() ? QString() : formatCents(moneyCents(text));
}

// 23 when whole, else 13.50 with a decimal point.
QString invoiceBuilderDisplayVat(const QString &text)
{
    // The percentage is read as if it were money, which gives hundredths of a percent: "13,5"
    // becomes 1350, is not a multiple of 100, and is written "13.50"; "23" becomes 2300 and is
    // written "23".
    const qint64 hundredths = moneyCents(text);
    if (hundredths % 100 == 0) {
        return QString::number(hundredths / 100);
    }
    return formatCents(hundredths).replace(QLatin1Char(','), QLatin1Char('.'));
}

// A discount percentage as the money beside it is written: 10, 12,50.
QString invoiceBuilderDisplayPercent(const QString &text)
{
    const qint64 hundredths = moneyCents(text);
    return hundredths % 100 == 0 ? QString::number(hundredths / 100) : formatCents(hundredths);
}

// The one distinct positive rate among `rates`, shown as a VAT; "" for none or several.
QString invoiceBuilderSingleRate(const QStringList &rates)
{
    // Rates are told apart by their trimmed text, not by their value, so they should reach this
    // point written alike. Rates of zero or less are left out before counting.
    QStringList distinct;
    for (const QString &rate : rates) {
        const QString trimmed = rate.trimmed();
        if (invoiceBuilderPositive(trimmed) && !distinct.contains(trimmed)) {
            distinct.append(trimmed);
        }
    }
    return distinct.size() == 1 ? invoiceBuilderDisplayVat(distinct.first()) : QString();
}

// The line's own rate comes first. Without a positive one the rate of the document's tax summaries
// is used, but only if they agree on a single rate; with 6 and 23 side by side nothing tells which
// one applies, and the result is empty.
QString invoiceBuilderLineVat(const LinhaPos &line, const QList<PosIvaSummary> &summaries)
{
    if (invoiceBuilderPositive(line.percentagemImposto)) {
        return invoiceBuilderDisplayVat(line.percentagemImposto);
    }
    QStringList rates;
    for (const PosIvaSummary &summary : summaries) {
        rates.append(summary.taxa);
    }
    return invoiceBuilderSingleRate(rates);
}

// "Consumidor final" run together, "none" and the like stand for no name at all.
QString invoiceBuilderMeaningfulName(const QString &text)
{
    const QString key = PosInvoiceBuilder::normalizeKey(text);
    if (key.isEmpty() || key == QLatin1String("none") || key == QLatin1String("null")
        || key == QLatin1String("consumidorfinal") || key == QLatin1String("contribuintefinal")) {
        return QString();
    }
    return text.trimmed();
}

// Compares digits only, so spaces, dots or a country prefix around the number make no difference.
// buildCustomer leaves the tax number blank when this holds.
bool invoiceBuilderFinalConsumerVat(const QString &vat)
{
    const QString digits = invoiceBuilderDigits(vat);
    return digits == QLatin1String("999999990") || digits == QLatin1String("999999999")
           || digits == QLatin1String("99999990") || digits == QLatin1String("11111111111");
}

QString invoiceBuilderStatus(qint64 paidCents, const QString &total)
{
    // Whole cents: paid + 0.005 reaching a two-decimal total is paid reaching it.
    return paidCents >= moneyCents(total) ? QStringLiteral("Totalmente pago") : QStringLiteral("Pagamento parcial");
}

} // namespace

// Builds a key for comparing texts: lower case, with each run of other characters turned into one
// space and none at either end. "Nome:  Ana" gives "nome ana". Accented letters are not kept
// either, so "José Lda" gives "jos lda"; that does no harm while both sides of a comparison pass
// through here, but literals compared with the result must be written in this reduced form.
QString PosInvoiceBuilder::normalizeKey(const QString &text)
{
    const QString lower = text.toLower();
    QString out;
    bool pendingSpace = false;
    for (const QChar c : lower) {
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
        if (!kept) {
            pendingSpace = true;
            continue;
        }
        // The space is written only once another kept character follows, which is why none is left
        // at the end; the check on `out` prevents one at the start.
        if (pendingSpace && !out.isEmpty()) {
            out.append(QLatin1Char(' '));
        }
        pendingSpace = false;
        out.append(c);
    }
    return out;
}

QString PosInvoiceBuilder::formatDateTime(const QDateTime &dateTime)
{
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    // Pads to two digits without using the locale, so the printed form does not change with the
    // machine's settings.
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(QString::number(d.year()), two(d.month()), two(d.day()), two(t.hour()), two(t.minute()), two(t.second()));
}

// The code is matched without regard to case or surrounding blanks. Any code not listed, a blank
// one included, gets the simplified invoice title, so a new document type needs its own branch
// here.
QString PosInvoiceBuilder::documentTitle(const QString &type)
{
    const QString code = type.trimmed().toUpper();
    if (code == QLatin1String("DB") || code == QLatin1String("NC")) {
        return QStringLiteral("DEVOLUÇÃO BALCÃO");
    }
    if (code == QLatin1String("TL")) {
        return QStringLiteral("TALÃO DE ENTREGA");
    }
    if (code == QLatin1String("VM")) {
        return QStringLiteral("VISUALIZAÇÃO DE MESA");
    }
    if (code == QLatin1String("VR") || code == QLatin1String("FR") || code == QLatin1String("RC")) {
        return QStringLiteral("FATURA-RECIBO");
    }
    if (code == QLatin1String("GT")) {
        return QStringLiteral("GUIA DE TRANSPORTE");
    }
    if (code == QLatin1String("GE")) {
        return QStringLiteral("GUIA DE ENTRADA");
    }
    return QStringLiteral("FATURA SIMPLIFICADA");
}

QString PosInvoiceBuilder::paymentMethod(const QString &code)
{
    // The word every paper and screen gives the method; a code without one stays as written.
    return PosPaymentWords::key(code) ? PosPaymentWords::onPaper(code, QString(), PosDocumentLanguage::none)
                                      : code.trimmed();
}

QString PosInvoiceBuilder::lineTotal(const LinhaPos &line)
{
    // The back end's line total holds: it carries the line's discount, which quantity x unit
    // value does not know. Only a line without one is worked out.
    if (line.valorLinhaTotal.trimmed().isEmpty()) {
        return formatCents(grossLineCents(line));
    }
    return line.valorLinhaTotal;
}

// The unit value is already in whole cents when multiplied, so only the quantity can bring in a
// fraction. A quantity of 1,5 at 0,33 gives 49.5, which rounds to 50 cents, and -1,5 gives -50.
qint64 PosInvoiceBuilder::grossLineCents(const LinhaPos &line)
{
    const double quantity = PosNumbers::parseMoney(line.quantidade);
    const qint64 unit = moneyCents(line.valor);
    const double exact = quantity * static_cast<double>(unit);
    // Halves away from zero, as the money writer rounds.
    return std::isfinite(exact) && std::abs(exact) < 9e17 ? std::llround(exact) : 0;
}

// Works from the gap between grossLineCents and the stated line total. When the line states a
// percentage that one is printed; otherwise a percentage is derived from the gap. A line without a
// total has no gap to explain and gives an empty text, as does one whose total equals its gross.
QString PosInvoiceBuilder::lineDiscount(const LinhaPos &line)
{
    if (line.valorLinhaTotal.trimmed().isEmpty()) {
        return QString();
    }
    const qint64 gross = grossLineCents(line);
    const qint64 total = moneyCents(line.valorLinhaTotal);
    const QString stated = line.desconto.trimmed();
    // A line total above its gross or below zero is no discount a cashier gave: nothing said. A
    // cent off is a discount when the line states one (5 % of 0,20), else a cent of rounding.
    const bool statedDiscount = !stated.isEmpty() && PosNumbers::parseMoney(stated) > 0;
    if (gross <= 0 || total < 0 || total >= gross || (total == gross - 1 && !statedDiscount)) {
        return QString();
    }
    const qint64 off = gross - total; // 1 .. gross, so every product below fits in 128 bits
    if (!stated.isEmpty()) {
        // The percentage the discounts were typed with, not one guessed back from cents.
        const QString said = QStringLiteral("-%1% (-%2)").arg(invoiceBuilderDisplayPercent(stated), formatCents(off));
        // A part of a split line carries the rest of the whole line's rounding: the cent or two
        // beside the percentage is said, so the figure checks out by hand (10 % of 1,13 is 0,11).
        const qint64 hundredths = moneyCents(stated);
        // Computes gross times percentage rounded half up, in integers: for 1,13 at 10 % it is (2
        // x 113 x 1000 + 10000) / 20000 = 11. With 12 cents actually taken off, `rest` is 1 and
        // the text reads "-10% (-0,12) = 0,11 + 0,01 arred.".
        const qint64 byPercent = hundredths > 0
            ? static_cast<qint64>((2 * static_cast<__int128>(gross) * hundredths + 10000) / 20000)
            : 0;
        const qint64 rest = off - byPercent;
        // Only a gap of one or two cents is explained as rounding. A larger one means the amount
        // does not come from this percentage alone, so no sum is printed beside it.
        if (byPercent > 0 && rest != 0 && rest >= -2 && rest <= 2) {
            return said + QStringLiteral(" = %1 %2 %3 arred.")
                              .arg(formatCents(byPercent), rest > 0 ? QStringLiteral("+") : QStringLiteral("-"),
                                   formatCents(rest > 0 ? rest : -rest));
        }
        return said;
    }
    // The rate in hundredths of a percent (10, 12,50); a whole
    // percentage that gives the same amount to the cent is the one the cashier typed.
    const auto exactRound = [](__int128 numerator, __int128 denominator) {
        return static_cast<qint64>((2 * numerator + denominator) / (2 * denominator)); // halves up, both positive
    };
    qint64 rate = exactRound(static_cast<__int128>(off) * 10000, gross);
    const qint64 whole = exactRound(rate, 100);
    const qint64 wholeOff = exactRound(static_cast<__int128>(gross) * whole, 100);
    // The whole percentage is accepted when its amount lies within one cent of the real one. For
    // 9,99 sold at 8,99, off is 100, the rate comes to 1001, and 10 % gives 100 cents, so "-10%
    // (-1,00)" is printed. For 10,00 less 1,25, 13 % would give 130 cents, so the rate stays at
    // 12,50. A whole percentage of 0 cannot pass, because a one-cent gap with no stated discount
    // has already returned.
    if (wholeOff - off <= 1 && off - wholeOff <= 1) {
        rate = whole * 100;
    }
    return QStringLiteral("-%1% (-%2)").arg(invoiceBuilderDisplayPercent(formatCents(rate)), formatCents(off));
}

// Keeps the net consistent with the total and taxes that are printed with it. The stated base is
// used as long as it is not more than two cents above total minus taxes; past that, the difference
// takes its place. With a total of 12,30 and taxes of 2,30, a base of 10,02 stays and 10,03
// becomes 10,00.
QString PosInvoiceBuilder::netSubtotal(const QString &base, const QString &taxes, const QString &total)
{
    const qint64 n = moneyCents(base);
    const qint64 x = moneyCents(taxes);
    const qint64 t = moneyCents(total);
    // Without a positive total, or with taxes larger than the total, the difference means nothing,
    // so the base is the only figure left to return.
    if (t <= 0 || t - x < 0) {
        return formatCents(n);
    }
    if (n <= 0 || n > (t - x) + 2) {
        return formatCents(t - x);
    }
    return formatCents(n);
}

// Looks through the header twice. Lines that begin with a label come first, wherever they stand,
// because the second pass goes by digit count alone and would also accept an unlabelled nine-digit
// number, such as a telephone, placed higher up.
QString PosInvoiceBuilder::companyNifFromHeader(const QString &headerHtml)
{
    const QStringList lines = PosInvoiceCompany::htmlToLines(headerHtml);
    for (const QString &line : lines) {
        const QString key = normalizeKey(line);
        const QString digits = invoiceBuilderDigits(line);
        if ((key.startsWith(QLatin1String("nif")) || key.startsWith(QLatin1String("contribuinte"))
             || key.startsWith(QLatin1String("cnpj")))
            && digits.size() >= 8) {
            return digits;
        }
    }
    for (const QString &line : lines) {
        const QString digits = invoiceBuilderDigits(line);
        if (digits.size() == 9 || digits.size() == 14) {
            return digits;
        }
    }
    return QString();
}

// What remains of the header once the name and tax number lines are removed is taken as the
// address, joined with commas. The name must match a whole line, whereas the tax number may sit
// anywhere among a line's digits. An empty name or number removes nothing.
QString PosInvoiceBuilder::addressFromHeader(const QString &headerHtml, const QString &name, const QString &vat)
{
    const QString nameKey = normalizeKey(name);
    const QString vatDigits = invoiceBuilderDigits(vat);
    QStringList kept;
    for (const QString &line : PosInvoiceCompany::htmlToLines(headerHtml)) {
        const QString key = normalizeKey(line);
        if (key.isEmpty() || (!nameKey.isEmpty() && key == nameKey)
            || (!vatDigits.isEmpty() && invoiceBuilderDigits(line).contains(vatDigits))
            || key.startsWith(QLatin1String("nif")) || key.startsWith(QLatin1String("contribuinte"))) {
            continue;
        }
        kept.append(line);
    }
    return kept.join(QStringLiteral(", "));
}

// One item comes out for each line with a positive quantity. A delivery note gets only reference,
// description, quantity and details, with the price, rate, total and law left unset.
QList<PosInvoiceItem> PosInvoiceBuilder::buildItems(const QList<LinhaPos> &lines,
                                                    const QList<PosIvaSummary> &summaries, bool deliveryNote)
{
    QList<PosInvoiceItem> items;
    // Worked out over all the lines, before any is skipped, so `discounts.lines` has one entry per
    // input line. It must be indexed by `i`, not by the position in `items`, which falls behind as
    // soon as a line is left out.
    const PosInvoiceDiscounts discounts = PosInvoiceDiscounts::of(lines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LinhaPos &line = lines[i];
        // Written as a negated comparison so that a NaN quantity is skipped as well; `<= 0` would
        // let it through.
        if (!(PosNumbers::parseMoney(line.quantidade) > 0)) {
            continue;
        }
        PosInvoiceItem item;
        item.reference = line.referencia;
        item.description = invoiceBuilderClean(line.descricao);
        item.quantity = invoiceBuilderDisplayOrZero(line.quantidade);
        item.details = invoiceBuilderClean(line.flavours);
        if (!deliveryNote) {
            item.unitPrice = invoiceBuilderDisplayMoney(line.valor);
            item.vatRate = invoiceBuilderLineVat(line, summaries);
            // After its own discount, which is stated under it; the general discount has a row
            // of its own below the lines.
            item.lineTotal = formatCents(discounts.lines[i].afterOwn);
            item.law = invoiceBuilderClean(line.lei);
            const QString discount = discounts.lines[i].detail;
            // The discount goes on a line of its own under the flavours, or stands alone when
            // there are none.
            if (!discount.isEmpty()) {
                item.details = item.details.isEmpty() ? discount : item.details + u'\n' + discount;
            }
        }
        items.append(item);
    }
    return items;
}

// The back end's summaries are passed on row by row when there are any. Otherwise a single row is
// made from the document's net and taxes, and only if both are positive, so an untaxed document
// gets no table.
QList<PosInvoiceTaxSummary> PosInvoiceBuilder::buildTaxSummary(const QList<PosIvaSummary> &summaries,
                                                               const QList<PosInvoiceItem> &items, const QString &net,
                                                               const QString &taxes)
{
    QList<PosInvoiceTaxSummary> rows;
    if (!summaries.isEmpty()) {
        for (const PosIvaSummary &summary : summaries) {
            rows.append({invoiceBuilderDisplayTaxRate(summary.taxa), summary.lei.trimmed(),
                         invoiceBuilderDisplayTaxRate(invoiceBuilderDisplayTaxRate(summary.incidencia)),
                         invoiceBuilderDisplayTaxRate(summary.valor)});
        }
        return rows;
    }
    if (!invoiceBuilderPositive(taxes) || !invoiceBuilderPositive(net)) {
        return rows;
    }
    // The items' rates are already in display form, so "23" and "23,00" have both become "23" and
    // count as one. When the items carry different rates the row is still added, with its rate
    // left blank, since the amounts cannot be divided among them.
    QStringList rates;
    for (const PosInvoiceItem &item : items) {
        rates.append(item.vatRate);
    }
    rows.append({invoiceBuilderSingleRate(rates), QString(), invoiceBuilderDisplayMoney(net),
                 invoiceBuilderDisplayMoney(taxes)});
    return rows;
}

// The order matters: the tax number may have to be found in the header, and the address is what
// the header holds besides the name and that number, so all three must be settled first.
PosInvoiceCompany PosInvoiceBuilder::buildCompany(const PosFiscalData &fiscal, const GlobalData &session)
{
    PosInvoiceCompany company;
    company.headerHtml = invoiceBuilderFirstNonEmpty({fiscal.companyHeader, session.cabecalho});
    company.name = invoiceBuilderFirstNonEmpty({fiscal.companyName, session.descricao, session.empresa});
    company.vat = invoiceBuilderFirstNonEmpty({fiscal.companyVat, companyNifFromHeader(company.headerHtml)});
    const QString fiscalAddress = fiscal.companyAddress.value_or(QString()).trimmed();
    const QString headerAddress = addressFromHeader(company.headerHtml, company.name, company.vat);
    // The longer address wins, on the view that it holds more detail; at equal length the fiscal
    // one is kept.
    company.address = headerAddress.size() > fiscalAddress.size() ? headerAddress : fiscalAddress;
    return company;
}

// Three sources may name the customer: the reply's field map, the fiscal data and the caller. Each
// is filtered through invoiceBuilderMeaningfulName first, so a placeholder in one does not hide a
// real name in the next.
QString PosInvoiceBuilder::customerName(const QString &givenName, const PosFiscalData &fiscal)
{
    static const QStringList nameKeys = {
        QStringLiteral("xNome"),         QStringLiteral("XNome"),        QStringLiteral("X_Nome"),
        QStringLiteral("Nome"),          QStringLiteral("Nome_Cliente"), QStringLiteral("NomeCliente"),
        QStringLiteral("Cliente_Nome"),  QStringLiteral("Nome_Entidade"), QStringLiteral("NomeEntidade"),
        QStringLiteral("Entidade_Nome"), QStringLiteral("Nome_Talao"),   QStringLiteral("NomeTalao"),
    };
    static const QStringList entityKeys = {
        QStringLiteral("Entidade"),         QStringLiteral("Entity"),          QStringLiteral("Entidade_Cliente"),
        QStringLiteral("Cliente_Entidade"), QStringLiteral("Numero_Entidade"), QStringLiteral("NumeroEntidade"),
        QStringLiteral("CustomerId"),
    };
    const QString xn = invoiceBuilderMeaningfulName(invoiceBuilderFirstField(fiscal.fields, nameKeys));
    const QString fn = invoiceBuilderMeaningfulName(fiscal.customerName);
    const QString gn = invoiceBuilderMeaningfulName(givenName);
    const QString entity = invoiceBuilderFirstField(fiscal.fields, entityKeys);
    // An entity of "0" counts as no registered customer, as does a blank one. For a registered
    // customer the fiscal name goes ahead of the field map; otherwise the field map goes first.
    // The caller's name comes last in both cases.
    const bool registered = !entity.trimmed().isEmpty() && invoiceBuilderDigits(entity) != QLatin1String("0");
    const QString result = registered ? invoiceBuilderFirstNonEmpty({fn, xn, gn}) : invoiceBuilderFirstNonEmpty({xn, fn, gn});
    return result.isEmpty() ? QStringLiteral("Consumidor final") : result;
}

PosInvoiceCustomer PosInvoiceBuilder::buildCustomer(const PosInvoiceInput &input, const QString &givenName)
{
    const QString vat = invoiceBuilderFirstNonEmpty({input.fiscal.customerVat, input.customerTaxId});
    return {customerName(givenName, input.fiscal), invoiceBuilderFinalConsumerVat(vat) ? QString() : vat};
}

// The payment parts take precedence and make the other sources irrelevant. Without them, the
// method and amount are looked for in the input and then in the reply's fields; the result is
// nullopt when no amount is found.
std::optional<PosInvoicePayment> PosInvoiceBuilder::buildPayment(const PosInvoiceInput &input,
                                                                 const QList<PosInvoicePaymentPart> &parts,
                                                                 const QString &total)
{
    if (!parts.isEmpty()) {
        qint64 paid = 0;
        for (const PosInvoicePaymentPart &part : parts) {
            paid += moneyCents(part.amount);
        }
        // A single part lends its own type and method to the whole payment. Several parts are
        // headed "X" and "Multiplos", with the parts themselves passed along. Parts of 6,00 and
        // 4,00 against a total of 10,00 sum to 1000 cents and count as fully paid.
        const bool single = parts.size() == 1;
        return PosInvoicePayment{single ? parts.first().paymentType : QStringLiteral("X"),
                                 single ? parts.first().method : QStringLiteral("Multiplos"), formatCents(paid),
                                 invoiceBuilderStatus(paid, total), parts};
    }
    const Row &fields = input.fiscal.fields;
    const QString code = invoiceBuilderFirstNonEmpty(
        {input.paymentType,
         invoiceBuilderFirstField(fields, {QStringLiteral("Payment_Type"), QStringLiteral("Tipo_Pagamento"),
                                           QStringLiteral("TipoPagamento"), QStringLiteral("Forma_Pagamento"),
                                           QStringLiteral("FormaPagamento"), QStringLiteral("Metodo_Pagamento"),
                                           QStringLiteral("MetodoPagamento")})});
    const QString paidText = invoiceBuilderFirstNonEmpty(
        {input.paidAmount,
         invoiceBuilderFirstField(fields, {QStringLiteral("Valor_Pago"), QStringLiteral("ValorPago"),
                                           QStringLiteral("Pago"), QStringLiteral("Amount"),
                                           QStringLiteral("Payment_Amount"), QStringLiteral("Valor_Recebido"),
                                           QStringLiteral("ValorRecebido")})});
    if (paidText.isEmpty()) {
        // An amount nobody knows is not printed as "0,00" nor as a partial payment.
        return std::nullopt;
    }
    const QString method = paymentMethod(code);
    const qint64 paid = moneyCents(paidText);
    // An amount of zero is still reported when the method is known, and a positive amount even
    // when it is not; only when both are lacking is there nothing to print.
    if (method.trimmed().isEmpty() && paid <= 0) {
        return std::nullopt;
    }
    return PosInvoicePayment{code, method, formatCents(paid), invoiceBuilderStatus(paid, total), {}};
}

// The identifier from the reply is used as it is. Failing that, it is put together from type,
// series and number, as in "FS A/1", and stays empty if any of the three is missing, so that no
// partial reference is printed.
QString PosInvoiceBuilder::documentUniqueId(const PosFiscalData &fiscal, const QString &type)
{
    const QString unique = fiscal.uniqueId.value_or(QString()).trimmed();
    if (!unique.isEmpty()) {
        return unique;
    }
    const QString code = type.trimmed().toUpper();
    const QString series = fiscal.series.value_or(QString()).trimmed();
    const QString number = fiscal.documentNumber.value_or(QString()).trimmed();
    if (code.isEmpty() || series.isEmpty() || number.isEmpty()) {
        return QString();
    }
    const QString prefix = code + QLatin1Char(' ') + series + QLatin1Char('/');
    // Some replies already give the number as "type series/number"; prefixing it again would
    // print "FS A/FS A/1".
    if (number.startsWith(prefix, Qt::CaseInsensitive)) {
        // The prefix is matched without regard to case and then written again, so "fs a/ 1" with
        // series "A" comes out as "FS A/1".
        return prefix + number.mid(prefix.size()).trimmed();
    }
    return prefix + number;
}

// The document type steers the rest: TL, a delivery note, has its amounts forced to zero, and VM,
// a table preview, keeps its amounts but has no QR code or payment. Amounts are settled first as
// texts in display form, and the invoice is filled from them.
PosInvoice PosInvoiceBuilder::fromPedido(const PosInvoiceInput &input, const PosInvoiceOptions &options)
{
    const PosFiscalData &fiscal = input.fiscal;
    const QString type = invoiceBuilderFirstNonEmpty({fiscal.documentType, input.documentType});
    const QString upperType = type.toUpper();
    const bool deliveryNote = upperType == QLatin1String("TL");
    const bool tablePreview = upperType == QLatin1String("VM");
    const QString zero = QStringLiteral("0,00");

    PosInvoice invoice;
    // Built first because buildTaxSummary reads the items' rates when there are no summaries.
    invoice.items = buildItems(input.lines, input.taxSummaries, deliveryNote);

    // Here a stated value holds even when it is zero, unlike the taxes and total below, where a
    // zero gives way to the next source.
    const QString discounts = invoiceBuilderDisplayMoney(fiscal.discounts ? *fiscal.discounts : input.discounts);
    const QString taxes =
        deliveryNote ? zero : invoiceBuilderDisplayMoney(invoiceBuilderPreferPositive(fiscal.taxAmount, input.taxes));
    qint64 officialCents = 0;
    bool hasOfficialBase = false;
    // The taxable amounts of the summaries are added up to an official base, which goes ahead of
    // the caller's net and then the fiscal one. A sum of zero or less is left blank so that the
    // next source is tried.
    for (const PosIvaSummary &summary : input.taxSummaries) {
        if (!summary.incidencia.trimmed().isEmpty()) {
            hasOfficialBase = true;
            officialCents += moneyCents(summary.incidencia);
        }
    }
    const QString officialNet = hasOfficialBase && officialCents > 0 ? formatCents(officialCents) : QString();
    const QString base = invoiceBuilderDisplayMoney(invoiceBuilderPreferPositive(
        officialNet, invoiceBuilderPreferPositive(input.netSubtotal, fiscal.netAmount.value_or(QString()))));
    // Adding base and taxes is the last resort, when neither the fiscal data nor the caller has a
    // positive total: 10,00 and 2,30 then give 12,30.
    const QString total =
        deliveryNote ? zero
                     : invoiceBuilderDisplayMoney(invoiceBuilderPreferPositive(
                           fiscal.total, invoiceBuilderPreferPositive(input.total,
                                                                      formatCents(moneyCents(base) + moneyCents(taxes)))));
    const QString net = deliveryNote ? zero : netSubtotal(base, taxes, total);

    invoice.company = buildCompany(fiscal, input.session);
    invoice.customer = buildCustomer(input, options.clienteNome);
    invoice.taxSummary = deliveryNote ? QList<PosInvoiceTaxSummary>{}
                                      : buildTaxSummary(input.taxSummaries, invoice.items, net, taxes);
    invoice.documentTitle = documentTitle(type);
    invoice.internalId = PosDocumentReference::resolveInternalId(fiscal.documentId, input.internalId).value_or(QString());
    invoice.documentType = type;
    invoice.documentNumber = fiscal.documentNumber;
    invoice.uniqueId = documentUniqueId(fiscal, type);
    invoice.originReference = invoiceBuilderFirstNonEmpty(
        {options.creditReference,
         invoiceBuilderFirstField(fiscal.fields, {QStringLiteral("Documento_Origem"), QStringLiteral("DocumentoOrigem"),
                                                  QStringLiteral("Referencia_Documento"),
                                                  QStringLiteral("ReferenciaDocumento"), QStringLiteral("uNike")})});
    invoice.reason = invoiceBuilderFirstNonEmpty(
        {options.creditReason, invoiceBuilderFirstField(fiscal.fields, {QStringLiteral("Motivo"), QStringLiteral("Raison"),
                                                                        QStringLiteral("Reason")})});
    invoice.table = input.table;
    // Without a fiscal date the document carries the current time. The submission sentence further
    // down tests fiscal.date itself, so this substitute is never presented as the moment of
    // submission.
    invoice.date = fiscal.date ? *fiscal.date : Clock::now();
    invoice.notes = fiscal.notes.value_or(QString()).trimmed();
    invoice.netSubtotal = net;
    // A first version on the net basis, net plus discounts; it is replaced below when the lines
    // account for the total.
    invoice.grossSubtotal = invoiceBuilderPositive(discounts) ? formatCents(moneyCents(net) + moneyCents(discounts)) : net;
    invoice.discounts = deliveryNote ? zero : discounts;
    // On paper the discounts stand in the basis of the prices beside them, tax included:
    // gross less discounts is the total, and the lines' discounts with the general one make
    // the discounts. Kept as the back end states them when the lines do not make the total.
    const PosInvoiceDiscounts stated = PosInvoiceDiscounts::of(input.lines);
    // Both conditions are needed: the charged line totals must equal the printed total to the
    // cent, and there must be a discount to show. For a 10,00 line that comes to 9,00 after its
    // own discount and 8,55 after a general 5 %, with 8,55 as the total, the subtotal becomes
    // 10,00, the discounts 1,45 and the general discount 0,45.
    if (!deliveryNote && stated.charged == moneyCents(total) && stated.gross > stated.charged) {
        invoice.grossSubtotal = formatCents(stated.gross);
        invoice.discounts = formatCents(stated.gross - stated.charged);
        invoice.generalDiscount = stated.generalTyped;
        invoice.generalDiscountAmount = stated.general > 0 ? formatCents(stated.general) : QString();
    }
    invoice.serviceCharge = deliveryNote ? zero : invoiceBuilderDisplayMoney(input.serviceCharge);
    invoice.taxes = taxes;
    invoice.total = total;
    invoice.atcud = fiscal.atcud;
    if (!deliveryNote && !tablePreview) {
        invoice.qrCode = fiscal.qrCode;
        invoice.payment = buildPayment(input, options.paymentParts, total);
    }
    invoice.footer = QStringLiteral("Obrigado pela sua visita");
    invoice.certificationText = invoiceBuilderFirstNonEmpty(
        {fiscal.certificationText,
         QStringLiteral("Processado por programa certificado n.º ") + QString::fromUtf8(Deployment::certificateNumber)});
    // The reply's own text comes first. Otherwise the sentence is built from the fiscal date, and
    // without that date it stays empty.
    invoice.submissionText = invoiceBuilderFirstNonEmpty(
        {fiscal.submissionText,
         fiscal.date ? std::optional<QString>(QStringLiteral("Enviado para a AT às ") + formatDateTime(*fiscal.date)
                                              + QLatin1Char('.'))
                     : std::nullopt});
    return invoice;
}
