// The blocks of the document paper, top to bottom; the PDF and the on-screen paper draw
// exactly these, each with its own sizes.
#include "pos/documents/paper/document_paper.h"
#include "pos/documents/paper/invoice_pdf_builder.h"

#include "deployment.h"
#include "pos/documents/pos_invoice_labels.h"
#include "pos/documents/pos_payment_words.h"
#include "pos/documents/receipt/pos_invoice_portugal_text_formatter.h"
#include "pos/models/pos_numbers.h"

#include <QStringList>

namespace {

using Block = InvoicePaperBlock;
using Style = InvoicePaperStyle;

// Builds the block list for one paper. Each section method appends to m_out, so the order of calls
// in run() is the order on the paper. An object serves one run(): m_out is returned but not
// cleared, so a second call would append the whole document again.
class InvoicePdfContentWriter
{
public:
    InvoicePdfContentWriter(const PosInvoice &invoice, PosDocumentLanguage language)
        : m_invoice(invoice)
        , m_language(language)
        , m_labels(language)
    {
    }

    QList<Block> run()
    {
        company();
        titles();
        dateAndCustomer();
        items();
        // A delivery note skips totals(), and with it the payment section, which is reached from
        // there. The fiscal data and footer are still added.
        if (!DocumentPaper::isDeliveryNote(m_invoice)) {
            totals();
        }
        fiscalAndFooter();
        return m_out;
    }

private:
    // Pairs the fixed Portuguese wording with the text m_labels finds under the key. The
    // Portuguese comes as a UTF-16 literal so accented letters survive, while the key goes through
    // fromLatin1 and should stay plain ASCII.
    QString label(const char16_t *portuguese, const char *key) const
    {
        return PosInvoiceLabels::dual(QString::fromUtf16(portuguese), m_labels.invoice(QString::fromLatin1(key)));
    }

    void add(Block block) { m_out.append(std::move(block)); }
    // Takes the PDF space first and the on-screen space second. A zero adds nothing on that
    // medium, so gap(0, 2) moves the next block on screen and leaves the PDF unchanged.
    void gap(double pdf, double screen) { add(Block::gap(pdf, screen)); }
    void rule() { add(Block::line(Block::Kind::rule)); }
    void thinRule() { add(Block::line(Block::Kind::thinRule)); }

    void company()
    {
        const QStringList lines = DocumentPaper::companyHeaderLines(m_invoice);
        // The first header line gets its own style and the others share one. With no lines, the
        // spacing and the rule below are still added.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            add(Block::text(i == 0 ? Style::firstCompany : Style::company, lines.at(i)));
        }
        gap(7, 10);
        rule();
        gap(8, 12);
    }

    void titles()
    {
        const QString title = DocumentPaper::documentTitle(m_invoice);
        add(Block::text(Style::title, title));
        // The translated title is a second line, added when a second language is chosen. It is
        // dropped when empty or equal to the Portuguese title apart from case, so the same words
        // are not printed twice.
        if (m_language != PosDocumentLanguage::none) {
            const QString second = m_labels.documentTitle(title).trimmed();
            if (!second.isEmpty() && second.compare(title, Qt::CaseInsensitive) != 0) {
                gap(0, 2);
                add(Block::text(Style::secondTitle, second));
            }
        }
        if (m_invoice.copy) {
            gap(0, 2);
            add(Block::text(Style::copyMark, label(u"2.ª via", "invoiceCopy")));
        }
        const QString number = DocumentPaper::documentNumber(m_invoice);
        // Without a number the whole line is left out, so no bare label followed by a colon
        // appears.
        if (!number.isEmpty()) {
            add(Block::text(Style::number, m_labels.document() + QStringLiteral(": ") + number));
        }
        gap(6, 8);
        add(Block::labelRow(Style::dateRow, label(u"Data", "invoiceDate"), DocumentPaper::date(m_invoice.date)));
    }

    void dateAndCustomer()
    {
        gap(6, 8);
        rule();
        gap(6, 8);
        add(Block::text(Style::customerLabel, label(u"CLIENTE", "invoiceCustomer"), Qt::AlignLeft));
        add(Block::text(Style::customerName, DocumentPaper::customerName(m_invoice), Qt::AlignLeft));
        // The customer's name line is added in every case, but the tax number line needs a value,
        // otherwise "NIF: " would stand alone.
        if (DocumentPaper::has(m_invoice.customer.vat)) {
            add(Block::text(Style::customerVat,
                            QStringLiteral("NIF: ") + DocumentPaper::countryPrefix(m_invoice.customer.vat),
                            Qt::AlignLeft));
        }
        gap(8, 10);
        rule();
        gap(6, 8);
    }

    void items()
    {
        const bool delivery = DocumentPaper::isDeliveryNote(m_invoice);
        add(Block::text(Style::itemsLabel, label(u"ARTIGOS / SERVIÇOS", "invoiceItemsServices"), Qt::AlignLeft));
        gap(4, 6);
        if (!delivery) {
            add(Block::columns(Style::itemHeader, {{label(u"Qtd.", "invoiceQty"), Qt::AlignHCenter},
                                                   {label(u"Preço", "invoicePrice"), Qt::AlignHCenter},
                                                   {label(u"IVA", "invoiceVat"), Qt::AlignHCenter},
                                                   {label(u"Valor", "invoiceAmount"), Qt::AlignRight}}));
            gap(4, 5);
        }
        for (const PosInvoiceItem &item : m_invoice.items) {
            // The title always starts with something: a reference " A1 " with the description
            // "Café" gives "A1 - Café", and without a reference it gives "- - Café". cleanDetail
            // only decides whether the description is shown; the text appended is the description
            // as stored.
            QString title = DocumentPaper::has(item.reference) ? item.reference.trimmed() : QStringLiteral("-");
            if (!DocumentPaper::cleanDetail(item.description).isEmpty()) {
                title += QStringLiteral(" - ") + item.description;
            }
            add(Block::text(Style::itemTitle, title, Qt::AlignLeft));
            gap(0, 2);
            if (delivery) {
                add(Block::text(Style::itemQuantity,
                                label(u"Qtd.", "invoiceQty") + QStringLiteral(": ") + DocumentPaper::qty(item.quantity),
                                Qt::AlignLeft));
            } else {
                // The cells follow the order of the itemHeader columns: quantity, unit price, VAT
                // rate, line total. Change both lists together, or the values end up under the
                // wrong headings.
                add(Block::columns(Style::itemRow,
                                   {{DocumentPaper::qty(item.quantity), Qt::AlignHCenter},
                                    {DocumentPaper::money(item.unitPrice), Qt::AlignHCenter, true},
                                    {DocumentPaper::rate(item.vatRate), Qt::AlignHCenter},
                                    {DocumentPaper::money(item.lineTotal), Qt::AlignRight, true, true}}));
            }
            // Details go through the labels first and are cleaned afterwards, so the emptiness
            // test sees the final text. The gap sits inside the condition, so an item without
            // details leaves no blank space.
            const QString details = DocumentPaper::cleanDetail(m_labels.itemDetails(item.details));
            if (!details.isEmpty()) {
                gap(2, 2);
                add(Block::text(Style::itemDetails, details, Qt::AlignLeft));
            }
            const QString law = DocumentPaper::cleanDetail(item.law);
            // The law line belongs to the tax data, so a delivery note omits it even when the item
            // carries one.
            if (!delivery && !law.isEmpty()) {
                gap(2, 2);
                add(Block::text(Style::itemLaw, label(u"Lei", "invoiceLaw") + QStringLiteral(": ") + law,
                                Qt::AlignLeft));
            }
            // Added after the last item too, which is why totals() opens with a gap that is zero
            // in the PDF.
            gap(6, 8);
        }
    }

    void totals()
    {
        gap(0, 4);
        rule();
        gap(6, 8);
        add(Block::text(Style::taxLabel, label(u"RESUMO DE IMPOSTOS", "invoiceTaxSummary"), Qt::AlignLeft));
        gap(0, 6);
        add(Block::columns(Style::taxHeader, {{label(u"Taxa", "invoiceRate"), Qt::AlignLeft},
                                              {label(u"Incidência", "invoiceTaxable"), Qt::AlignRight},
                                              {label(u"IVA", "invoiceVat"), Qt::AlignRight}}));
        thinRule();
        // An invoice without a tax summary still gets one row, made from the document's net
        // subtotal and taxes with an empty rate, so the table header never stands over nothing.
        if (m_invoice.taxSummary.isEmpty()) {
            add(taxRow(QString(), m_invoice.netSubtotal, m_invoice.taxes));
        }
        // Only the first law that is not empty after cleaning is printed, once, below all the
        // rows. Rows with the laws "", "A" and "B" print "A".
        QString law;
        for (const PosInvoiceTaxSummary &row : m_invoice.taxSummary) {
            add(taxRow(row.rate, row.taxableBase, row.taxAmount));
            if (law.isEmpty()) {
                law = DocumentPaper::cleanDetail(row.law);
            }
        }
        if (!law.isEmpty()) {
            add(Block::text(Style::taxLaw, label(u"Lei", "invoiceLaw") + QStringLiteral(": ") + law, Qt::AlignLeft));
        }
        gap(0, 5);
        // A discounted document says so: gross less discounts is the total, as on the receipt.
        if (PosNumbers::moneyCents(m_invoice.discounts) > 0) {
            add(Block::labelRow(Style::totalsRow, m_labels.grossTotal(), DocumentPaper::money(m_invoice.grossSubtotal),
                                true));
            add(Block::labelRow(Style::totalsRow, m_labels.discounts(), DocumentPaper::money(m_invoice.discounts), true));
            if (!m_invoice.generalDiscount.isEmpty()) {
                // Already inside "Descontos": indented under it, so that nobody takes it off twice.
                Block general = Block::labelRow(Style::totalsRow,
                                                m_labels.generalDiscount() + u' ' + m_invoice.generalDiscount,
                                                DocumentPaper::money(m_invoice.generalDiscountAmount), true);
                general.partOfAbove = true;
                add(general);
            }
        }
        add(Block::labelRow(Style::totalsRow, label(u"Subtotal", "invoiceSubtotal"),
                            DocumentPaper::money(m_invoice.netSubtotal), true));
        add(Block::labelRow(Style::totalsRow, label(u"Impostos", "invoiceTaxes"), DocumentPaper::money(m_invoice.taxes),
                            true));
        gap(4, 4);
        add(Block::line(Block::Kind::splitRule));
        gap(4, 4);
        // Built as a label row to get its two cells, then switched to the totalRow kind, which the
        // painter draws with a method of its own.
        Block total = Block::labelRow(Style::total, label(u"TOTAL EUR", "invoiceTotalEur"),
                                      DocumentPaper::money(m_invoice.total), true);
        total.kind = Block::Kind::totalRow;
        add(total);
        // The payment is optional and is tested before it is dereferenced. Without one, the
        // closing rule follows the total directly.
        if (m_invoice.payment) {
            payment(*m_invoice.payment);
        }
        gap(8, 10);
        rule();
        gap(8, 10);
    }

    static Block taxRow(const QString &rate, const QString &base, const QString &tax)
    {
        return Block::columns(Style::taxRow, {{DocumentPaper::rate(rate), Qt::AlignLeft},
                                              {DocumentPaper::money(base), Qt::AlignRight, true},
                                              {DocumentPaper::money(tax), Qt::AlignRight, true}});
    }

    // Lists how the document was paid, then the amount paid, any change and the status. Every row
    // goes through the row lambda, which sets equalColumnsOnScreen so that they line up alike.
    void payment(const PosInvoicePayment &payment)
    {
        gap(5, 7);
        thinRule();
        gap(4, 5);
        add(Block::text(Style::paymentLabel, label(u"PAGAMENTO", "invoicePayment"), Qt::AlignLeft));
        const auto row = [this](const QString &name, const QString &value, bool money) {
            Block block = Block::labelRow(Style::paymentRow, name, value, money);
            block.equalColumnsOnScreen = true;
            add(block);
        };
        // A payment without parts is shown as one row with its own method and the full paid
        // amount. With parts of 20.00 and 30.00 there are two rows instead. The "Valor pago" row
        // follows in both cases and takes paidAmount as stored, not a sum of the parts.
        if (payment.paymentParts.isEmpty()) {
            row(PosPaymentWords::onPaper(payment.paymentType, payment.method, m_language),
                DocumentPaper::money(payment.paidAmount), true);
        }
        for (const PosInvoicePaymentPart &part : payment.paymentParts) {
            row(PosPaymentWords::onPaper(part.paymentType, part.method, m_language), DocumentPaper::money(part.amount),
                true);
        }
        row(label(u"Valor pago", "invoicePaidAmount"), DocumentPaper::money(payment.paidAmount), true);
        // An empty result means there is no change to show, so the row is left out.
        if (const std::optional<QString> change = m_invoice.cashChange()) {
            row(label(u"Troco", "invoiceChange"), DocumentPaper::money(*change), true);
        }
        // The status is a word, so the money flag is false.
        row(label(u"Estado", "invoicePaymentStatus"), m_labels.paymentStatusValue(payment.status), false);
    }

    void fiscalAndFooter()
    {
        if (DocumentPaper::has(m_invoice.atcud)) {
            add(Block::text(Style::atcud, DocumentPaper::atcud(*m_invoice.atcud)));
        }
        // The code's text travels as the single cell of a qrCode block. The check comes before the
        // dereference, and the gap is added only together with the code.
        if (DocumentPaper::has(m_invoice.qrCode)) {
            gap(8, 8);
            Block qr;
            qr.kind = Block::Kind::qrCode;
            qr.cells = {InvoicePaperCell{*m_invoice.qrCode, Qt::AlignHCenter}};
            add(qr);
        }
        gap(8, 10);
        const auto footer = [this](const QString &text) { add(Block::text(Style::footer, text.trimmed())); };
        // The certification text works as a switch here: its presence turns the lines on, but
        // their wording comes from the formatter. The submission text below is different, since it
        // is itself passed to the formatter.
        if (DocumentPaper::has(m_invoice.certificationText)) {
            for (const QString &line : PosInvoicePortugalTextFormatter::footerCertificationLines(80)) {
                footer(line);
            }
        }
        if (DocumentPaper::has(m_invoice.submissionText)) {
            for (const QString &line :
                 PosInvoicePortugalTextFormatter::footerAtSubmissionLines(m_invoice.submissionText, 80)) {
                footer(line);
            }
        }
        const QString emitter = DocumentPaper::emitterName(m_invoice);
        if (DocumentPaper::has(emitter)) {
            footer(QStringLiteral("Emitente: ") + emitter);
        }
        if (DocumentPaper::has(m_invoice.company.vat)) {
            footer(QStringLiteral("NIF do emitente: ") + m_invoice.company.vat);
        }
        if (DocumentPaper::has(m_invoice.company.address)) {
            footer(m_invoice.company.address);
        }
        gap(6, 9);
        rule();
        gap(5, 7);
        footer(QStringLiteral("Obrigado pela sua visita"));
        footer(QString::fromUtf8(Deployment::documentBrandLine));
    }

    // Held by reference, so the invoice must outlive the writer. content() meets this by using a
    // temporary writer within one expression.
    const PosInvoice &m_invoice;
    PosDocumentLanguage m_language;
    PosInvoiceLabels m_labels;
    QList<Block> m_out;
};

} // namespace

// Each call makes a fresh writer, so no blocks carry over between documents.
QList<InvoicePaperBlock> InvoicePdfBuilder::content(const PosInvoice &invoice, PosDocumentLanguage language)
{
    return InvoicePdfContentWriter(invoice, language).run();
}
