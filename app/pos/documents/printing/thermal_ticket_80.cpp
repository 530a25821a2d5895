/*
 * Builds the 80 mm ticket from the invoice's fields, as a byte string that grows in print order.
 * body writes the header, title, customer and footer, and calls items for the lines and totals for
 * the amounts; totals in turn calls payment. Each of them makes its own labels from the language,
 * and the generator passed in turns text, rows and QR codes into printer bytes. Optional fields
 * are tested before they are printed, so an absent one leaves no empty label. Portuguese wording
 * is the base, and a language other than `none` adds translations.
 */
#include "pos/documents/printing/thermal_ticket_80.h"

#include "deployment.h"
#include "pos/documents/pos_invoice_labels.h"
#include "pos/documents/pos_payment_words.h"
#include "pos/documents/printing/thermal_ticket_builder.h"
#include "pos/documents/printing/thermal_ticket_styles.h"
#include "pos/documents/receipt/pos_invoice_portugal_text_formatter.h"
#include "pos/documents/receipt/pos_receipt_text_rules.h"

namespace {

namespace Styles = ThermalTicketStyles;
using Rules = PosReceiptTextRules;
using Builder = ThermalTicketBuilder;

// Used for the short rules, which are 24 dashes wide at this size.
constexpr PrinterPaperSize ticket80Paper = PrinterPaperSize::mm80;
// Line width in characters that the formatter gets for the certification and submission lines. It
// equals what configuredTextLineWidth returns for 80 mm paper.
constexpr int ticket80FooterWidth = 48;

} // namespace

QByteArray ThermalTicket80::body(EscPosGenerator &generator, const PosInvoice &invoice, PosDocumentLanguage language)
{
    const PosInvoiceLabels labels(language);
    // `none` means Portuguese alone; any other value turns on the second-language lines.
    const bool bilingual = !(language == PosDocumentLanguage::none);
    QByteArray out;
    const QStringList header = invoice.company.displayHeaderLines();
    // Only the first header line gets the title style; the following ones are centred.
    for (qsizetype i = 0; i < header.size(); ++i) {
        out += generator.text(header.at(i).trimmed(), i == 0 ? Styles::title() : Styles::centred());
    }
    out += generator.rule();
    const QString title = Rules::documentTitle(invoice);
    out += generator.text(title, Styles::title());
    if (bilingual) {
        const QString second = labels.documentTitle(title).trimmed();
        // The translated title is dropped when it is blank or differs only in case, so "Fatura"
        // and "FATURA" would print once, not twice.
        if (!second.isEmpty() && second.compare(title, Qt::CaseInsensitive) != 0) {
            out += generator.text(second, Styles::title());
        }
    }
    // A table preview is marked as no fiscal document directly under its title. The text is fixed,
    // whatever the language.
    if (Rules::isTablePreview(invoice)) {
        out += generator.text(QStringLiteral("NAO E DOCUMENTO FISCAL"), Styles::smallCentred());
    }
    if (invoice.copy) {
        out += generator.text(labels.copyMark(), Styles::title());
    }
    if (Rules::hasValue(invoice.uniqueId)) {
        out += generator.text(labels.document() + QStringLiteral(": ") + invoice.uniqueId, Styles::body());
    }
    out += generator.text(labels.date() + QStringLiteral(": ") + Rules::formatDate(invoice.date), Styles::body());
    if (Rules::shouldShowTableNumber(invoice.table)) {
        out += generator.text(labels.tableCommand() + QStringLiteral(": ") + invoice.table.trimmed(), Styles::body());
    }
    out += generator.rule();
    out += generator.text(labels.customerSection(), Styles::heading());
    out += generator.text(Rules::customerName(invoice), Styles::heading());
    if (Rules::hasValue(invoice.customer.vat)) {
        out += generator.text(QStringLiteral("NIF: ") + invoice.customer.vat.trimmed(), Styles::body());
    }
    // The origin document and the reason are printed for credit notes only, and independently:
    // either may be missing without hiding the other.
    if (Rules::isCreditNote(invoice)) {
        if (Rules::hasValue(invoice.originReference)) {
            out += generator.text(QStringLiteral("DOCUMENTO DE ORIGEM"), Styles::heading());
            out += generator.text(invoice.originReference.trimmed(), Styles::body());
        }
        if (Rules::hasValue(invoice.reason)) {
            out += generator.text(QStringLiteral("Motivo: ") + invoice.reason.trimmed(), Styles::body());
        }
    }
    out += generator.rule();
    out += items(generator, invoice, language);
    // Notes get a short rule above and a full rule below, which set them apart from the items and
    // from whatever follows.
    if (Rules::hasValue(invoice.notes)) {
        out += Builder::shortRule(generator, ticket80Paper);
        out += generator.text(QStringLiteral("Obs.: ") + invoice.notes.trimmed(), Styles::body());
        out += generator.rule();
    }
    // A delivery note skips the whole amounts block. As payment is called from totals, its payment
    // details are left out too.
    if (!Rules::isDeliveryNote(invoice)) {
        out += totals(generator, invoice, language);
    }
    // The dereferences of atcud here and of qrCode below rely on hasValue having turned away an
    // empty optional; keep each test ahead of its use.
    if (Rules::hasValue(invoice.atcud)) {
        out += generator.text(Rules::atcudLine(*invoice.atcud), Styles::title());
    }
    if (Rules::hasValue(invoice.qrCode)) {
        out += generator.qrCode(*invoice.qrCode, Builder::qrSize(invoice));
    }
    // certificationText acts only as a switch here: the printed lines come from the formatter,
    // which is not given the text. The submission text below, by contrast, is passed on.
    if (Rules::hasValue(invoice.certificationText)) {
        for (const QString &line : PosInvoicePortugalTextFormatter::footerCertificationLines(ticket80FooterWidth)) {
            out += Builder::footerText(generator, line);
        }
    }
    if (Rules::hasValue(invoice.submissionText)) {
        for (const QString &line :
             PosInvoicePortugalTextFormatter::footerAtSubmissionLines(invoice.submissionText, ticket80FooterWidth, true)) {
            out += Builder::footerText(generator, line);
        }
    }
    const QString emitter = Rules::emitterName(invoice);
    if (Rules::hasValue(emitter)) {
        out += Builder::footerText(generator, QStringLiteral("Emitente: ") + emitter);
    }
    if (Rules::hasValue(invoice.company.vat)) {
        out += Builder::footerText(generator, QStringLiteral("NIF do emitente: ") + invoice.company.vat.trimmed());
    }
    if (Rules::hasValue(invoice.company.address)) {
        out += Builder::footerText(generator, invoice.company.address.trimmed());
    }
    // The closing lines do not depend on the invoice. Paper feed and cut are not added here,
    // because invoiceTicket appends them after the body.
    out += Builder::footerText(generator, QStringLiteral("Obrigado pela sua visita"));
    out += Builder::footerText(generator, QString::fromUtf8(Deployment::receiptBrandLine));
    return out;
}

QByteArray ThermalTicket80::items(EscPosGenerator &generator, const PosInvoice &invoice, PosDocumentLanguage language)
{
    const PosInvoiceLabels labels(language);
    const bool bilingual = !(language == PosDocumentLanguage::none);
    const bool deliveryNote = Rules::isDeliveryNote(invoice);
    // Each of these is empty when the translation is missing or equals the Portuguese word, so the
    // rows below can tell whether a second line would say anything new.
    const auto q = Builder::translatedLabel(labels, QStringLiteral("invoiceQty"), QStringLiteral("Qtd."));
    const auto p = Builder::translatedLabel(labels, QStringLiteral("invoicePrice"), QStringLiteral("Preço"));
    const auto v = Builder::translatedLabel(labels, QStringLiteral("invoiceVat"), QStringLiteral("IVA"));
    const auto a = Builder::translatedLabel(labels, QStringLiteral("invoiceAmount"), QStringLiteral("Valor"));
    QByteArray out;
    for (const PosInvoiceItem &item : invoice.items) {
        const QString reference = item.reference.trimmed();
        // Reference "A1" with description "Café" gives "A1 - Café"; without a reference the dash
        // goes too, leaving "Café".
        out += generator.text((reference.isEmpty() ? QString() : reference + QStringLiteral(" - ")) + item.description.trimmed(),
                              Styles::heading());
        const QString quantity = Builder::decimalText(item.quantity);
        // A delivery note shows quantities without price, VAT or amount. The translated quantity
        // line appears only if its word differs from "Qtd.".
        if (deliveryNote) {
            out += generator.text(QStringLiteral("Qtd. ") + quantity, Styles::body());
            if (bilingual && q) {
                out += generator.text(*q + QLatin1Char(' ') + quantity, Styles::body());
            }
        } else {
            const QString price = Builder::decimalText(item.unitPrice);
            const QString rate = Builder::decimalText(item.vatRate) + QLatin1Char('%');
            const QString total = Builder::decimalText(item.lineTotal);
            // Column widths are shares of a row, and the rows of this ticket add up to 12: here 6
            // and 6, in the tax table 4, 4 and 4.
            out += generator.row({{QStringLiteral("Qtd. ") + quantity, 6, Styles::body()},
                                  {QStringLiteral("Preço ") + price, 6, Styles::right()}});
            // One differing word is enough for the second row, and the other cell then falls back
            // to Portuguese. With only the price translated as "Price", the row reads "Qtd." on
            // the left and "Price" on the right, with the same numbers as above.
            if (bilingual && (q || p)) {
                out += generator.row({{q.value_or(QStringLiteral("Qtd.")) + QLatin1Char(' ') + quantity, 6, Styles::body()},
                                      {p.value_or(QStringLiteral("Preço")) + QLatin1Char(' ') + price, 6, Styles::right()}});
            }
            out += generator.row({{QStringLiteral("IVA ") + rate, 6, Styles::body()},
                                  {QStringLiteral("Valor ") + total, 6, Styles::boldRight()}});
            if (bilingual && (v || a)) {
                out += generator.row({{v.value_or(QStringLiteral("IVA")) + QLatin1Char(' ') + rate, 6, Styles::body()},
                                      {a.value_or(QStringLiteral("Valor")) + QLatin1Char(' ') + total, 6, Styles::boldRight()}});
            }
        }
        // Details are translated first and cleaned afterwards, so the emptiness test sees the text
        // that would really be printed.
        const QString details = Rules::cleanDetail(labels.itemDetails(item.details));
        if (!details.isEmpty()) {
            out += generator.text(details, Styles::small());
        }
        const QString law = Rules::cleanDetail(item.law);
        // The legal reference belongs to the tax data, so a delivery note omits it even when the
        // item carries one.
        if (!deliveryNote && !law.isEmpty()) {
            out += generator.text(PosInvoiceLabels::dual(QStringLiteral("Lei"), labels.invoice(QStringLiteral("invoiceLaw")))
                                      + QStringLiteral(": ") + law,
                                  Styles::small());
        }
    }
    return out;
}

QByteArray ThermalTicket80::totals(EscPosGenerator &generator, const PosInvoice &invoice, PosDocumentLanguage language)
{
    const PosInvoiceLabels labels(language);
    const bool bilingual = !(language == PosDocumentLanguage::none);
    QByteArray out;
    // Without summary rows the heading and column titles are skipped as well, so no empty table is
    // printed.
    if (!invoice.taxSummary.isEmpty()) {
        out += Builder::shortRule(generator, ticket80Paper);
        out += generator.text(bilingual ? labels.taxSummarySection() : QStringLiteral("IVA"), Styles::heading());
        out += generator.row({{QStringLiteral("Incid."), 4, Styles::heading()},
                              {QStringLiteral("Taxa%"), 4, Styles::boldRight()},
                              {QStringLiteral("IVA"), 4, Styles::boldRight()}});
        if (bilingual) {
            // The comparison uses the full words "Incidência" and "Taxa", although the row above
            // prints "Incid." and "Taxa%". A label of "Taxa" therefore counts as untranslated and
            // does not cause a second title row by itself.
            const auto t = Builder::translatedLabel(labels, QStringLiteral("invoiceTaxable"), QStringLiteral("Incidência"));
            const auto r = Builder::translatedLabel(labels, QStringLiteral("invoiceRate"), QStringLiteral("Taxa"));
            const auto x = Builder::translatedLabel(labels, QStringLiteral("invoiceVat"), QStringLiteral("IVA"));
            if (t || r || x) {
                out += generator.row({{t.value_or(QStringLiteral("Incid.")), 4, Styles::heading()},
                                      {r.value_or(QStringLiteral("Taxa")) + QLatin1Char('%'), 4, Styles::boldRight()},
                                      {x.value_or(QStringLiteral("IVA")), 4, Styles::boldRight()}});
            }
        }
        for (const PosInvoiceTaxSummary &row : invoice.taxSummary) {
            out += generator.row({{Builder::decimalText(row.taxableBase), 4, Styles::body()},
                                  {Builder::decimalText(row.rate), 4, Styles::right()},
                                  {Builder::decimalText(row.taxAmount), 4, Styles::right()}});
            // The law is printed under the rate it belongs to, before the next row of the table.
            const QString law = Rules::cleanDetail(row.law);
            if (!law.isEmpty()) {
                out += generator.text(PosInvoiceLabels::dual(QStringLiteral("Lei"), labels.invoice(QStringLiteral("invoiceLaw")))
                                          + QStringLiteral(": ") + law,
                                      Styles::small());
            }
        }
        out += generator.feed(1);
    }
    // The gross total appears only together with a discount above zero; otherwise the amounts
    // start at the subtotal.
    if (Builder::parseNumber(invoice.discounts) > 0) {
        out += Builder::amountRow80(generator, labels.grossTotal(), invoice.grossSubtotal);
        out += Builder::amountRow80(generator, labels.discounts(), invoice.discounts);
        if (!invoice.generalDiscount.isEmpty()) {
            // Already inside "Descontos": indented under it, so that nobody takes it off twice.
            out += Builder::partRow80(generator, labels.generalDiscount() + u' ' + invoice.generalDiscount,
                                      invoice.generalDiscountAmount);
        }
    }
    out += Builder::amountRow80(generator, bilingual ? labels.subtotal() : QStringLiteral("Sub Total"), invoice.netSubtotal);
    out += Builder::amountRow80(generator, bilingual ? labels.taxes() : QStringLiteral("IVA"), invoice.taxes);
    // A service charge of zero gets no row.
    if (Builder::parseNumber(invoice.serviceCharge) > 0) {
        out += Builder::amountRow80(generator, labels.serviceCharge(), invoice.serviceCharge);
    }
    // The row is shared with the 58 mm layout: its widths are shares of 12, so it also fits this
    // paper.
    out += Builder::totalRow58(generator, invoice.total);
    if (bilingual) {
        const QString word = labels.invoice(QStringLiteral("invoiceTotalEur")).value_or(QString()).trimmed();
        // The row above already reads TOTAL with an amount in EUR, so a translation that says just
        // "Total EUR", in any case, is not repeated.
        if (!word.isEmpty() && word.toUpper() != QLatin1String("TOTAL EUR")) {
            out += generator.text(word, Styles::title());
        }
    }
    // For an invoice without payment this adds nothing, and the closing short rule follows the
    // total directly.
    out += payment(generator, invoice, language);
    out += Builder::shortRule(generator, ticket80Paper);
    return out;
}

QByteArray ThermalTicket80::payment(EscPosGenerator &generator, const PosInvoice &invoice, PosDocumentLanguage language)
{
    // Returns before the rule and heading are written, and so also guards the dereference of the
    // optional below.
    if (!invoice.payment) {
        return QByteArray();
    }
    const PosInvoiceLabels labels(language);
    const PosInvoicePayment &payment = *invoice.payment;
    QByteArray out = Builder::shortRule(generator, ticket80Paper);
    out += generator.text(labels.paymentSection(), Styles::heading());
    // A single payment is one line naming the method, without an amount. A split one, say 10 in
    // cash and 15 by card, gets a row with its own amount for each part.
    if (payment.paymentParts.isEmpty()) {
        out += generator.text(labels.paymentMethod() + QStringLiteral(": ")
                                  + PosPaymentWords::onPaper(payment.paymentType, payment.method, language),
                              Styles::plain());
    } else {
        for (const PosInvoicePaymentPart &part : payment.paymentParts) {
            out += Builder::amountRow80(generator, PosPaymentWords::onPaper(part.paymentType, part.method, language),
                                        part.amount);
        }
    }
    out += generator.row({{labels.paidAmount(), 6, Styles::body()},
                          {Builder::decimalText(payment.paidAmount), 6, Styles::right()}});
    // The change row depends on cashChange() returning a value; the payment type is not examined
    // here.
    if (const std::optional<QString> change = invoice.cashChange()) {
        out += Builder::amountRow80(generator, labels.change(), *change);
    }
    out += generator.text(labels.paymentStatus() + QStringLiteral(": ") + labels.paymentStatusValue(payment.status).trimmed(),
                          Styles::plain());
    return out;
}
