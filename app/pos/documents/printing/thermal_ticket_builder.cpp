/*
 * Turns an invoice or plain lines into a complete ticket: printer reset, content, three lines of
 * feed and a cut. Invoices on 58 mm paper are styled line by line from the text receipt of
 * PosInvoicePortugalTextFormatter, while other sizes go to ThermalTicket80, which calls back into
 * the row, label and number helpers here. A new generator is made for each ticket, so nothing
 * carries over from one to the next.
 */
#include "pos/documents/printing/thermal_ticket_builder.h"

#include "pos/documents/printing/esc_pos_profile.h"
#include "pos/documents/printing/thermal_ticket_80.h"
#include "pos/documents/printing/thermal_ticket_styles.h"
#include "pos/documents/receipt/pos_invoice_portugal_text_formatter.h"
#include "pos/models/pos_numbers.h"

namespace {
namespace Styles = ThermalTicketStyles;
} // namespace

QByteArray ThermalTicketBuilder::invoiceTicket(const PosInvoice &invoice, PrinterPaperSize paper,
                                               PosDocumentLanguage language)
{
    EscPosGenerator generator(paper, EscPosProfile::load(profileName));
    QByteArray ticket = generator.reset();
    if (paper == PrinterPaperSize::mm58) {
        ticket += body58(generator, invoice, language);
    } else {
        ticket += ThermalTicket80::body(generator, invoice, language);
    }
    ticket += generator.feed(3);
    ticket += generator.cut();
    return ticket;
}

QByteArray ThermalTicketBuilder::textTicket(const QStringList &lines, PrinterPaperSize paper)
{
    EscPosGenerator generator(paper, EscPosProfile::load(profileName));
    // Font B on 58 mm: the reports lay out 42 characters, which font A cannot hold there.
    EscPosStyle style{EscPosAlign::left, false, std::nullopt, 1, QStringLiteral("CP1252")};
    if (paper == PrinterPaperSize::mm58) {
        style.font = EscPosFont::b;
    }
    QByteArray ticket = generator.reset();
    // An empty list still gives a valid ticket: reset, feed and cut without text.
    for (const QString &line : lines) {
        ticket += generator.text(line, style);
    }
    ticket += generator.feed(3);
    ticket += generator.cut();
    return ticket;
}

double ThermalTicketBuilder::parseNumber(const QString &text)
{
    return PosNumbers::parseMoney(text);
}

QString ThermalTicketBuilder::decimalText(const QString &text)
{
    // The text passes through whole cents and back, so amounts, quantities and rates all print in
    // the same format, however they were written.
    return PosNumbers::formatCents(PosNumbers::moneyCents(text));
}

QString ThermalTicketBuilder::amountText(const QString &text, bool currency)
{
    return decimalText(text) + (currency ? QStringLiteral(" EUR") : QString());
}

std::optional<QString> ThermalTicketBuilder::translatedLabel(const PosInvoiceLabels &labels, const QString &key,
                                                             const QString &fallback)
{
    const QString text = labels.invoice(key).value_or(QString()).trimmed();
    // For the fallback "IVA", a label " iva " yields nothing: it is trimmed and compared without
    // case. Callers take the empty result as no second label needed.
    if (text.isEmpty() || text.compare(fallback, Qt::CaseInsensitive) == 0) {
        return std::nullopt;
    }
    return text;
}

int ThermalTicketBuilder::qrSize(const PosInvoice &invoice)
{
    // The type is trimmed and upper-cased first, so " vm " also gets the smaller size 6; other
    // types get 8.
    return invoice.documentType.trimmed().toUpper() == QLatin1String("VM") ? 6 : 8;
}

QByteArray ThermalTicketBuilder::amountRow80(EscPosGenerator &generator, const QString &label, const QString &amount)
{
    return generator.row({{label, 6, Styles::body()}, {decimalText(amount), 6, Styles::right()}}, false);
}

QByteArray ThermalTicketBuilder::partRow80(EscPosGenerator &generator, const QString &label, const QString &amount)
{
    // An empty first column indents the label by one share of 12. The amount keeps its 6, so it
    // lines up with those of amountRow80.
    return generator.row(
        {{QString(), 1, Styles::body()}, {label, 5, Styles::body()}, {decimalText(amount), 6, Styles::right()}}, false);
}

QByteArray ThermalTicketBuilder::totalRow58(EscPosGenerator &generator, const QString &total)
{
    // One empty share on each side of 4 and 6 makes up 12 and keeps the enlarged text off the
    // edges.
    return generator.row({{QString(), 1, Styles::body()},
                          {QStringLiteral("TOTAL"), 4, Styles::bigLeft()},
                          {amountText(total, true), 6, Styles::bigRight()},
                          {QString(), 1, Styles::body()}},
                         false);
}

QByteArray ThermalTicketBuilder::shortRule(EscPosGenerator &generator, PrinterPaperSize paper)
{
    // Half of a full text line: 24 of 48 characters on 80 mm, 21 of 42 on 58 mm.
    return generator.text(QString(paper == PrinterPaperSize::mm80 ? 24 : 21, QLatin1Char('-')), Styles::smallCentred());
}

QByteArray ThermalTicketBuilder::footerText(EscPosGenerator &generator, const QString &text)
{
    return generator.text(text, Styles::smallCentred());
}

EscPosStyle ThermalTicketBuilder::styles58(const QString &line)
{
    // These match as prefixes, so "ATCUD:" followed by a code is still a heading. "IVA" below must
    // match exactly, or a line such as "IVA 23%" would become a heading too.
    static const QStringList headings = {QStringLiteral("CLIENTE"), QStringLiteral("RESUMO DE IMPOSTOS"),
                                         QStringLiteral("PAGAMENTO"), QStringLiteral("ATCUD:")};
    for (const QString &heading : headings) {
        if (line.startsWith(heading)) {
            return Styles::smallHeading();
        }
    }
    if (line == QLatin1String("IVA") || line == QLatin1String("FATURA SIMPLIFICADA")) {
        return Styles::smallHeading();
    }
    return Styles::small();
}

QByteArray ThermalTicketBuilder::body58(EscPosGenerator &generator, const PosInvoice &invoice,
                                        PosDocumentLanguage language)
{
    const PosInvoicePortugalTextFormatter::Receipt receipt = PosInvoicePortugalTextFormatter::receipt(invoice, language);
    QByteArray out;
    for (qsizetype i = 0; i < receipt.lines.size(); ++i) {
        const QString &line = receipt.lines.at(i);
        // The marker only reserves the place of the QR code and is never printed as text; without
        // a code the line simply disappears.
        if (line == PosInvoicePortugalTextFormatter::qrCodeMarker) {
            if (invoice.qrCode && !invoice.qrCode->trimmed().isEmpty()) {
                out += generator.qrCode(*invoice.qrCode, qrSize(invoice));
            }
            continue;
        }
        // Only the layout's own total line is enlarged; other lines starting "TOTAL " stay text.
        if (i == receipt.totalLine) {
            // The amount comes from the invoice, not from the receipt line, which is replaced as a
            // whole.
            out += totalRow58(generator, invoice.total);
            continue;
        }
        // The line is trimmed only to choose its style; the printed text keeps the spaces that the
        // receipt layout put in.
        out += generator.text(line, styles58(line.trimmed()));
    }
    return out;
}
