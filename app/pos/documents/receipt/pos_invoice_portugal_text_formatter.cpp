/*
 * Turns an invoice into receipt text laid out for 32 columns, from the company header down to the
 * closing lines. The receipt method creates one ReceiptLines collector and passes it through the
 * item, tax and payment helpers; they append in printing order, so the order of the calls is the
 * layout. Padding helpers cut what is too long, which is why amounts are measured before they are
 * placed. The index of the total is noted while the lines are being added, so nothing may be
 * inserted above it later. validateFiscalPrint is a separate gate: neither format nor receipt
 * calls it.
 */
#include "pos/documents/receipt/pos_invoice_portugal_text_formatter.h"

#include "deployment.h"
#include "platform/errors/state_error.h"
#include "pos/documents/pos_invoice_labels.h"
#include "pos/documents/pos_payment_words.h"
#include "pos/documents/receipt/pos_receipt_text_rules.h"
#include "pos/models/pos_invoice_customer.h"
#include "pos/models/pos_numbers.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

using Rules = PosReceiptTextRules;
using Formatter = PosInvoicePortugalTextFormatter;

constexpr int partIndent = 2; // a row counted in the amount above it

// Blank text becomes "0,00", so an amount, quantity or rate column is not left empty. Other text
// is trimmed but not reformatted: "12,5" stays "12,5".
QString receiptDisplay(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("0,00") : trimmed;
}

// Reads the Portuguese notation: dots are dropped as thousands separators before the comma becomes
// the decimal point, so "1.234,56" is read as 1234.56. In the other order the new decimal point
// would be removed as well. Blank or unreadable text counts as not positive, which hides the rows
// that depend on it.
bool receiptIsPositive(const QString &text)
{
    QString s = text;
    s.remove(QLatin1Char('.'));
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = s.trimmed().toDouble(&ok);
    return ok && value > 0;
}

// A rule is at least six characters made up of '-' or '='. The minimum keeps short fillers such as
// "--" from being taken for a separator, and addRule relies on this to avoid printing two in a
// row.
bool receiptIsRule(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.size() < 6) {
        return false;
    }
    for (const QChar c : trimmed) {
        if (c != QLatin1Char('-') && c != QLatin1Char('=')) {
            return false;
        }
    }
    return true;
}

// The second-language text when present and not the Portuguese one written again.
std::optional<QString> receiptTranslated(const PosInvoiceLabels &labels, const QString &key, const QString &portuguese)
{
    const QString text = labels.invoice(key).value_or(QString()).trimmed();
    if (text.isEmpty() || text.compare(portuguese, Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    return text;
}

// Collects the receipt's lines in printing order. It keeps a reference to the labels, not a copy,
// so the labels object has to outlive it.
class ReceiptLines
{
public:
    explicit ReceiptLines(const PosInvoiceLabels &labels) : m_labels(labels) {}

    QStringList lines;

    void add(const QString &line) { lines.append(line); }
    void addAll(const QStringList &more) { lines.append(more); }
    // Does nothing when the last line is already a rule. Sections can therefore open and close
    // with one without knowing their neighbours: the rule closing the notes and the one opening
    // the tax summary print as a single line.
    void addRule()
    {
        if (lines.isEmpty() || !receiptIsRule(lines.last())) {
            lines.append(QString(Formatter::width, QLatin1Char('-')));
        }
    }
    void addWrapped(const QString &text) { addAll(Formatter::wrap(text)); }
    // Wraps first and centres afterwards, because center cuts whatever exceeds the width and a
    // long header would otherwise lose its end.
    void addWrapCenter(const QString &text)
    {
        for (const QString &line : Formatter::wrap(text)) {
            add(Formatter::center(line, Formatter::width));
        }
    }
    void addWrappedLabel(const QString &label, const QString &value) { addWrapped(label + QStringLiteral(": ") + value); }
    // The usual split is 18 columns of label and 14 of amount, 32 together. "1234567,89 EUR" has
    // exactly 14 characters and still fits; "12345678,90 EUR" has 15, so it takes the other path,
    // where the label is limited to 32 - 15 - 1 = 16 characters and the digits stay whole.
    static QString amount(const QString &label, const QString &value, bool currency = false)
    {
        const QString shown = receiptDisplay(value) + (currency ? QStringLiteral(" EUR") : QString());
        if (shown.size() <= 14) {
            return Formatter::left(label, 18) + Formatter::right(shown, 14);
        }
        // A long amount takes the room the label had.
        return Formatter::labelled(label, shown, Formatter::width).rightJustified(Formatter::width, QLatin1Char(' '));
    }
    // A label of up to 18 characters shares one line with its amount. A longer one, or one with
    // splitBilingual set, is broken at " / ": the amount stands beside the first part and the
    // other parts follow on lines of their own, starting with "/ ".
    void addAmount(const QString &label, const QString &value, bool currency = false, bool splitBilingual = false)
    {
        if (!splitBilingual && label.size() <= 18) {
            add(amount(label, value, currency));
            return;
        }
        const QStringList parts = label.split(QStringLiteral(" / "));
        // A first part too long for its column breaks between words; the amount goes on its last line.
        const QStringList first = Rules::wrapWords(parts.first(), 18);
        // Stops one short of the end, because the last piece is printed together with the amount
        // below. wrapWords returns at least one line, so first.last() is valid even for an empty
        // label.
        for (qsizetype i = 0; i + 1 < first.size(); ++i) {
            add(first.at(i));
        }
        add(amount(first.last(), value, currency));
        for (qsizetype i = 1; i < parts.size(); ++i) {
            addWrapped(QStringLiteral("/ ") + parts.at(i));
        }
    }
    // A row counted in the amount above it (the general discount inside "Descontos"): indented
    // under it, so that nobody takes it off a second time.
    void addPartOfAbove(const QString &label, const QString &value)
    {
        const QString indent(partIndent, QLatin1Char(' '));
        const QString shown = receiptDisplay(value);
        // Columns left for the label after the indent, one separating blank and the amount. For
        // "12,50" that is 32 - 2 - 1 - 5 = 24.
        const int beside = Formatter::width - partIndent - 1 - int(shown.size());
        const QStringList words = label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Tests the single words, not the whole label: a label of several words can wrap beside
        // the amount, but a word wider than the space would be cut in the middle. In that case the
        // label gets the full indented width and the amount a line of its own.
        const bool fits = beside > 0 && std::all_of(words.cbegin(), words.cend(), [beside](const QString &w) {
            return w.size() <= beside;
        });
        if (!fits) {
            for (const QString &line : Rules::wrapWords(label, Formatter::width - partIndent)) {
                add(indent + line);
            }
            add(Formatter::right(shown, Formatter::width));
            return;
        }
        const QStringList lines = Rules::wrapWords(label, beside);
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            add(indent + lines.at(i));
        }
        const QString last = indent + lines.last();
        // The last label line has at most 2 + beside characters, so the padded field is at least
        // one column wider than the amount. That keeps a blank between the two and the amount
        // uncut.
        add(last + Formatter::right(shown, Formatter::width - int(last.size())));
    }
    QString dual(const char16_t *portuguese, const QString &key) const
    {
        return PosInvoiceLabels::dual(QString::fromUtf16(portuguese), m_labels.invoice(key));
    }

private:
    const PosInvoiceLabels &m_labels;
};


// Prints the name, then the quantity, price, rate and total, then details and law. A delivery note
// shows the quantity but no price, rate, total or law. In a bilingual receipt the figures are
// repeated under translated labels when at least one label of that row differs from the
// Portuguese.
void receiptItems(ReceiptLines &out, const PosInvoice &invoice, const PosInvoiceLabels &labels, bool bilingual)
{
    const bool deliveryNote = Rules::isDeliveryNote(invoice);
    const std::optional<QString> q = receiptTranslated(labels, QStringLiteral("invoiceQty"), QStringLiteral("Qtd."));
    const std::optional<QString> p = receiptTranslated(labels, QStringLiteral("invoicePrice"), QStringLiteral("Preço"));
    const std::optional<QString> v = receiptTranslated(labels, QStringLiteral("invoiceVat"), QStringLiteral("IVA"));
    const std::optional<QString> a = receiptTranslated(labels, QStringLiteral("invoiceAmount"), QStringLiteral("Valor"));
    for (const PosInvoiceItem &item : invoice.items) {
        QStringList name;
        if (Rules::hasValue(item.reference)) {
            name.append(item.reference);
        }
        name.append(item.description);
        out.addWrapped(name.join(QStringLiteral(" - ")));
        const QString quantity = receiptDisplay(item.quantity);
        if (deliveryNote) {
            out.add(QStringLiteral("Qtd. ") + quantity);
            if (bilingual && q) {
                out.add(*q + QLatin1Char(' ') + quantity);
            }
        } else {
            const QString price = receiptDisplay(item.unitPrice);
            const QString total = receiptDisplay(item.lineTotal);
            // An item without a rate leaves the left column empty instead of showing "IVA 0,00%",
            // which receiptDisplay would produce. A rate of "0" does count as a value and is
            // printed.
            const bool rated = Rules::hasValue(item.vatRate);
            const QString rate = receiptDisplay(item.vatRate);
            out.addAll(Formatter::columns(QStringLiteral("Qtd. ") + quantity, QStringLiteral("Preco"), price));
            if (bilingual && (q || p)) {
                // One translated label is enough to print this row, so the other one may be
                // missing and falls back to its Portuguese text.
                out.addAll(Formatter::columns(q.value_or(QStringLiteral("Qtd.")) + QLatin1Char(' ') + quantity,
                                              p.value_or(QStringLiteral("Preco")), price));
            }
            out.addAll(Formatter::columns(rated ? QStringLiteral("IVA ") + rate + QLatin1Char('%') : QString(),
                                          QStringLiteral("Valor"), total));
            if (bilingual && (v || a)) {
                out.addAll(Formatter::columns(rated ? v.value_or(QStringLiteral("IVA")) + QLatin1Char(' ') + rate
                                                          + QLatin1Char('%')
                                                    : QString(),
                                              a.value_or(QStringLiteral("Valor")), total));
            }
        }
        if (Rules::hasValue(item.details)) {
            out.addWrapped(Rules::cleanDetail(labels.itemDetails(item.details)));
        }
        if (!deliveryNote && Rules::hasValue(item.law)) {
            out.addWrapped(out.dual(u"Lei", QStringLiteral("invoiceLaw")) + QStringLiteral(": ") + Rules::cleanDetail(item.law));
        }
    }
}

// Without tax rows the whole section is left out, its opening rule included. Otherwise it is a
// table of 12, 8 and 12 columns, with the law of a row printed below that row.
void receiptTaxSummary(ReceiptLines &out, const PosInvoice &invoice, const PosInvoiceLabels &labels, bool bilingual)
{
    if (invoice.taxSummary.isEmpty()) {
        return;
    }
    out.addRule();
    out.addWrapped(bilingual ? out.dual(u"RESUMO DE IMPOSTOS", QStringLiteral("invoiceTaxSummary")) : QStringLiteral("IVA"));
    out.add(Formatter::left(QStringLiteral("Incid."), 12) + Formatter::right(QStringLiteral("Taxa%"), 8)
            + Formatter::right(QStringLiteral("IVA"), 12));
    if (bilingual) {
        const bool any = receiptTranslated(labels, QStringLiteral("invoiceTaxable"), QStringLiteral("Incidência"))
                         || receiptTranslated(labels, QStringLiteral("invoiceRate"), QStringLiteral("Taxa"))
                         || receiptTranslated(labels, QStringLiteral("invoiceVat"), QStringLiteral("IVA"));
        if (any) {
            // Unlike receiptTranslated, this accepts a label equal to the Portuguese one. Once one
            // heading differs, the second heading line needs text in all three columns.
            const auto raw = [&labels](const QString &key, const QString &fallback) {
                const QString text = labels.invoice(key).value_or(QString());
                return text.isEmpty() ? fallback : text;
            };
            out.add(Formatter::left(raw(QStringLiteral("invoiceTaxable"), QStringLiteral("Incidencia")), 12)
                    + Formatter::right(raw(QStringLiteral("invoiceRate"), QStringLiteral("Taxa")) + QLatin1Char('%'), 8)
                    + Formatter::right(raw(QStringLiteral("invoiceVat"), QStringLiteral("IVA")), 12));
        }
    }
    for (const PosInvoiceTaxSummary &row : invoice.taxSummary) {
        const QString base = receiptDisplay(row.taxableBase);
        const QString rate = receiptDisplay(row.rate);
        const QString tax = receiptDisplay(row.taxAmount);
        // The comparisons are strict so that a blank remains between neighbouring columns. A base
        // such as "12.345.678,90" has 13 characters, more than its 12 columns, so the row is
        // written as wrapped text instead.
        if (base.size() < 12 && rate.size() < 8 && tax.size() < 12) {
            out.add(Formatter::left(base, 12) + Formatter::right(rate, 8) + Formatter::right(tax, 12));
        } else {
            out.addAll(Formatter::wrap(base + QLatin1Char(' ') + rate + QLatin1Char(' ') + tax)); // never cut
        }
        if (Rules::hasValue(row.law)) {
            out.addWrapped(out.dual(u"Lei", QStringLiteral("invoiceLaw")) + QStringLiteral(": ") + Rules::cleanDetail(row.law));
        }
    }
    out.add(QString());
}

// Skipped entirely when the invoice has no payment. A payment without parts prints its method as
// one labelled line; with parts, each part gets a row with its own amount. Paid amount, change
// when cashChange returns one, and status follow in both cases.
void receiptPayment(ReceiptLines &out, const PosInvoice &invoice, const PosInvoiceLabels &labels)
{
    if (!invoice.payment) {
        return;
    }
    const PosInvoicePayment &payment = *invoice.payment;
    out.addRule();
    out.addWrapped(out.dual(u"PAGAMENTO", QStringLiteral("invoicePayment")));
    if (payment.paymentParts.isEmpty()) {
        out.addWrappedLabel(out.dual(u"Forma", QStringLiteral("invoicePaymentMethod")),
                            PosPaymentWords::onPaper(payment.paymentType, payment.method, labels.language()));
    } else {
        for (const PosInvoicePaymentPart &part : payment.paymentParts) {
            // Parts travel with a decimal point; the receipt shows money text like every other amount.
            out.addAmount(PosPaymentWords::onPaper(part.paymentType, part.method, labels.language()),
                          PosNumbers::formatCents(PosNumbers::moneyCents(part.amount)));
        }
    }
    out.addAmount(out.dual(u"Valor pago", QStringLiteral("invoicePaidAmount")), payment.paidAmount);
    if (const std::optional<QString> change = invoice.cashChange()) {
        out.addAmount(out.dual(u"Troco", QStringLiteral("invoiceChange")), *change);
    }
    out.addWrappedLabel(out.dual(u"Estado", QStringLiteral("invoicePaymentStatus")), labels.paymentStatusValue(payment.status));
}

} // namespace

// Blank text gives one empty line, not an empty list, so wrapping a missing value still takes up a
// line on paper.
QStringList PosInvoicePortugalTextFormatter::wrap(const QString &text)
{
    return Rules::wrapWords(text, width);
}

// The result has exactly n characters: longer text loses its end, shorter text is padded on the
// right.
QString PosInvoicePortugalTextFormatter::left(const QString &text, int n)
{
    return text.left(n).leftJustified(n, QLatin1Char(' '));
}

// Cuts at the end like left, so an amount that is too long would lose its last digits, not its
// first. That is why amount, columns and the tax rows measure their values before calling this.
QString PosInvoicePortugalTextFormatter::right(const QString &text, int n)
{
    return text.left(n).rightJustified(n, QLatin1Char(' '));
}

QString PosInvoicePortugalTextFormatter::labelled(const QString &label, const QString &value, int n)
{
    const QString name = label.trimmed();
    // A label needs room for at least one character and a blank, hence the 2. With n = 10 and
    // "123,45" the label keeps 10 - 6 - 1 = 3 characters; with n = 7 it is dropped.
    if (name.isEmpty() || value.size() + 2 > n) {
        return value;
    }
    return name.left(n - value.size() - 1) + QLatin1Char(' ') + value;
}

// Tries three layouts in turn: two halves of 16, then one line with an uneven split, then two
// lines. "IVA 23,00%" beside "Valor 12.345.678,90" fails the first because the right side has 19
// characters. The second leaves room for 32 - 11 = 21, so label and value both stay whole.
QStringList PosInvoicePortugalTextFormatter::columns(const QString &first, const QString &label, const QString &value)
{
    const QString whole = label.trimmed().isEmpty() ? value : label.trimmed() + QLatin1Char(' ') + value;
    if (first.size() <= 16 && whole.size() <= 16) {
        return {left(first, 16) + right(whole, 16)};
    }
    // Sets aside one column for the blank after the left text. An empty left text needs no blank,
    // so the value may then use the full width.
    const int room = width - (first.isEmpty() ? 0 : int(first.size()) + 1);
    if (room >= int(value.size())) {
        const QString second = labelled(label, value, room);
        return {first + second.rightJustified(width - int(first.size()), QLatin1Char(' '))};
    }
    return {first, labelled(label, value, width).rightJustified(width, QLatin1Char(' '))};
}

// Pads on the left and adds no trailing blanks. "Processado por programa" has 23 characters, so in
// 32 columns it gets (32 - 23) / 2 = 4 blanks; an odd remainder falls on the right.
QString PosInvoicePortugalTextFormatter::center(const QString &text, int n)
{
    const QString cut = text.left(n);
    return QString((n - cut.size()) / 2, QLatin1Char(' ')) + cut;
}

QStringList PosInvoicePortugalTextFormatter::footerCertificationLines(int lineWidth)
{
    return {center(QStringLiteral("Processado por programa"), lineWidth),
            center(QStringLiteral("Certificado n.º ") + QString::fromUtf8(Deployment::certificateNumber), lineWidth)};
}

// Keeps just the time from the incoming text and writes the heading anew, so differently worded
// inputs print alike. A year-first timestamp is looked for first, then a day-first one; without
// either, the known opening words are removed and the rest is kept. If nothing remains, the
// heading stands alone.
QStringList PosInvoicePortugalTextFormatter::footerAtSubmissionLines(const QString &text, int lineWidth, bool singleLine)
{
    static const QRegularExpression isoStamp(QStringLiteral("(\\d{4}-\\d{2}-\\d{2})\\s+(\\d{2}:\\d{2}:\\d{2})"));
    static const QRegularExpression localStamp(QStringLiteral("(\\d{2}/\\d{2}/\\d{4})\\s+(\\d{2}:\\d{2}:\\d{2})"));
    static const QRegularExpression prefix(QStringLiteral("^enviado\\s+para\\s+a\\s+AT\\s+(?:as|às)\\s*"),
                                           QRegularExpression::CaseInsensitiveOption);
    // UTF-8 read as Latin-1 on the way from the back end.
    QString repaired = text;
    repaired.replace(QStringLiteral("n.\u00C2\u00BA"), QStringLiteral("n.º"));
    // Has to come before the prefix is matched: that pattern accepts "as" or "às", so the garbled
    // form would stay in the text and repeat the heading.
    repaired.replace(QStringLiteral("\u00C3\u00A0s"), QStringLiteral("às"));
    QString extract = repaired.trimmed();
    if (extract.endsWith(QLatin1Char('.'))) {
        extract.chop(1);
    }
    if (const auto m = isoStamp.match(extract); m.hasMatch()) {
        extract = m.captured(1) + QLatin1Char(' ') + m.captured(2);
    } else if (const auto l = localStamp.match(extract); l.hasMatch()) {
        extract = l.captured(1) + QLatin1Char(' ') + l.captured(2);
    } else {
        extract = extract.remove(prefix).trimmed();
    }
    const QString heading = QStringLiteral("Enviado para a AT às");
    if (singleLine) {
        // Heading, blank and a full timestamp make 20 + 1 + 19 = 40 characters, and center cuts at
        // lineWidth. The 32-column receipt therefore uses the two-line form.
        return {center(extract.isEmpty() ? heading : heading + QLatin1Char(' ') + extract, lineWidth)};
    }
    QStringList out{center(heading, lineWidth)};
    if (!extract.isEmpty()) {
        out.append(center(extract, lineWidth));
    }
    return out;
}

// Documents that isPortugueseFiscalDocument does not recognise pass without a check. For the
// others the gaps are gathered first and reported in a single error, so the user sees everything
// that is missing at once.
void PosInvoicePortugalTextFormatter::validateFiscalPrint(const PosInvoice &invoice)
{
    if (!Rules::isPortugueseFiscalDocument(invoice)) {
        return;
    }
    QStringList missing;
    if (!Rules::hasValue(invoice.uniqueId)) {
        missing.append(QStringLiteral("uNike"));
    }
    if (invoice.company.displayHeaderLines().isEmpty()) {
        missing.append(QStringLiteral("cabecalho da empresa"));
    }
    if (!Rules::hasValue(invoice.company.vat)) {
        missing.append(QStringLiteral("NIF do emitente"));
    }
    if (!Rules::hasValue(PosInvoiceCustomer::normalizeName(invoice.customer.name, invoice.customer.vat))) {
        missing.append(QStringLiteral("nome do cliente"));
    }
    if (!missing.isEmpty()) {
        throw StateError(QStringLiteral("Impressao fiscal bloqueada: faltam ") + missing.join(QStringLiteral(", "))
                         + QStringLiteral(". Atualize os dados pelo VazODA 2.0 antes de imprimir."));
    }
}

QStringList PosInvoicePortugalTextFormatter::format(const PosInvoice &invoice, PosDocumentLanguage language)
{
    return receipt(invoice, language).lines;
}

// Sections are appended strictly from top to bottom. The language "none" gives Portuguese headings
// for the parts that test bilingual; other labels are left to PosInvoiceLabels, which receives the
// language as well.
PosInvoicePortugalTextFormatter::Receipt PosInvoicePortugalTextFormatter::receipt(const PosInvoice &invoice,
                                                                                  PosDocumentLanguage language)
{
    const PosInvoiceLabels labels(language);
    const bool bilingual = !(language == PosDocumentLanguage::none);
    ReceiptLines out(labels);
    Receipt result;

    for (const QString &header : invoice.company.displayHeaderLines()) {
        out.addWrapCenter(header);
    }
    out.addRule();
    const QString title = Rules::documentTitle(invoice);
    out.addWrapCenter(title);
    if (bilingual) {
        // The second title is printed when it exists and differs from the first by more than
        // letter case, so the same title does not appear twice.
        const QString second = labels.documentTitle(title).trimmed();
        if (!second.isEmpty() && second.compare(title, Qt::CaseInsensitive) != 0) {
            out.addWrapCenter(second);
        }
    }
    if (Rules::isTablePreview(invoice)) {
        out.add(center(QStringLiteral("NAO E DOCUMENTO FISCAL"), width));
    }
    if (invoice.copy) {
        out.addWrapCenter(out.dual(u"2.ª via", QStringLiteral("invoiceCopy")));
    }
    out.addRule();
    out.addWrappedLabel(labels.document(), Rules::documentLabel(invoice));
    out.addWrappedLabel(out.dual(u"Data", QStringLiteral("invoiceDate")), Rules::formatDate(invoice.date));
    if (Rules::shouldShowTableNumber(invoice.table)) {
        out.addWrappedLabel(labels.tableCommand(), invoice.table);
    }
    out.addRule();
    out.addWrapped(out.dual(u"CLIENTE", QStringLiteral("invoiceCustomer")));
    out.addWrapped(Rules::customerName(invoice));
    if (Rules::hasValue(invoice.customer.vat)) {
        out.add(QStringLiteral("NIF: ") + invoice.customer.vat.trimmed());
    }
    if (Rules::isCreditNote(invoice)) {
        if (Rules::hasValue(invoice.originReference)) {
            out.addWrappedLabel(QStringLiteral("Doc. origem"), invoice.originReference);
        }
        if (Rules::hasValue(invoice.reason)) {
            out.addWrappedLabel(QStringLiteral("Motivo"), invoice.reason);
        }
    }
    out.addRule();
    receiptItems(out, invoice, labels, bilingual);
    if (Rules::hasValue(invoice.notes)) {
        out.addRule();
        out.addWrappedLabel(QStringLiteral("Obs."), invoice.notes);
        out.addRule();
    }
    // A delivery note skips taxes, totals and payment, so its totalLine keeps the default of -1.
    if (!Rules::isDeliveryNote(invoice)) {
        receiptTaxSummary(out, invoice, labels, bilingual);
        // Gross total and discount rows appear only for a discount above zero. The general
        // discount sits inside this block because it is a share of the discounts row just printed,
        // not a further deduction.
        if (receiptIsPositive(invoice.discounts)) {
            out.addAmount(labels.grossTotal(), invoice.grossSubtotal);
            out.addAmount(labels.discounts(), invoice.discounts);
            if (!invoice.generalDiscount.isEmpty()) {
                out.addPartOfAbove(labels.generalDiscount() + u' ' + invoice.generalDiscount,
                                   invoice.generalDiscountAmount);
            }
        }
        out.addAmount(bilingual ? out.dual(u"Subtotal", QStringLiteral("invoiceSubtotal")) : QStringLiteral("Sub Total"),
                      invoice.netSubtotal);
        out.addAmount(bilingual ? out.dual(u"Impostos", QStringLiteral("invoiceTaxes")) : QStringLiteral("IVA"),
                      invoice.taxes);
        if (receiptIsPositive(invoice.serviceCharge)) {
            out.addAmount(labels.serviceCharge(), invoice.serviceCharge);
        }
        // Must be read before the total is added: the current line count is the index the next
        // line will get. With 20 lines collected, the total starts at index 20.
        result.totalLine = static_cast<int>(out.lines.size());
        // In a bilingual receipt the label is split even when it is short, which keeps the amount
        // beside the first part and moves the translation to the lines below.
        out.addAmount(labels.thermalTotal(), invoice.total, true, bilingual);
        receiptPayment(out, invoice, labels);
        out.addRule();
    }
    if (Rules::hasValue(invoice.atcud)) {
        out.addWrapCenter(Rules::atcudLine(*invoice.atcud));
    }
    if (Rules::hasValue(invoice.qrCode)) {
        // Adds a placeholder line, not the code's content. Whoever prints these lines has to
        // recognise the marker and put the image there, or the marker itself appears on paper.
        out.add(qrCodeMarker);
    }
    // The invoice's own certification text merely decides whether these lines appear; their
    // wording and number come from footerCertificationLines.
    if (Rules::hasValue(invoice.certificationText)) {
        out.addAll(footerCertificationLines(width));
    }
    if (Rules::hasValue(invoice.submissionText)) {
        out.addAll(footerAtSubmissionLines(invoice.submissionText, width));
    }
    const QString emitter = Rules::emitterName(invoice);
    if (Rules::hasValue(emitter)) {
        out.addWrapCenter(QStringLiteral("Emitente: ") + emitter);
    }
    if (Rules::hasValue(invoice.company.vat)) {
        out.addWrapCenter(QStringLiteral("NIF do emitente: ") + invoice.company.vat);
    }
    if (Rules::hasValue(invoice.company.address)) {
        out.addWrapCenter(invoice.company.address);
    }
    out.addWrapCenter(QStringLiteral("Obrigado pela sua visita"));
    out.add(center(QString::fromUtf8(Deployment::receiptBrandLine), width));
    result.lines = out.lines;
    return result;
}
