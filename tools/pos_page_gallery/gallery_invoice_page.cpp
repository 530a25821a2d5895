/*
 * Shows an invoice as selectable plain text and sends it to the receipt printer on request. The
 * constructor stores the invoice in m_invoice, lays out the button bar and fills the text once
 * from describe, so a later change to m_invoice would not show by itself. Printing runs as an
 * asynchronous task that reports through the status label, while the back button pops the page
 * from the Navigator it sits in.
 */
#include "gallery_invoice_page.h"

#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "pos/services/printing/thermal_printer_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <exception>
#include <utility>

GalleryInvoicePage::GalleryInvoicePage(PosInvoice invoice, QWidget *parent)
    : QWidget(parent)
    , m_invoice(std::move(invoice))
{
    setObjectName(QStringLiteral("gallery-invoice"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *back = new QPushButton(QStringLiteral("← Voltar"), this);
    connect(back, &QPushButton::clicked, this, [this] {
        // The lookup can come back null, and the click then does nothing.
        if (auto *navigator = Navigator::of(this)) {
            navigator->popRoute(this);
        }
    });
    bar->addWidget(back);
    m_print = new QPushButton(QStringLiteral("Imprimir segunda via"), this);
    connect(m_print, &QPushButton::clicked, this, [this] {
        // The button stays off while the job runs, so a second click cannot print another copy.
        // Both callbacks below have to switch it on again, on success and on failure.
        m_print->setEnabled(false);
        m_status->setText(QStringLiteral("A imprimir…"));
        TaskRunner::run(
            this, ThermalPrinterService::printInvoice(m_invoice, PosDocumentLanguage()),
            [this] {
                m_print->setEnabled(true);
                m_status->setText(QStringLiteral("Enviado para a impressora."));
            },
            [this](std::exception_ptr error) {
                m_print->setEnabled(true);
                // An exception_ptr can only be examined by rethrowing it. Standard exceptions show
                // their own text, read as UTF-8, and anything else gets the fixed message.
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception &e) {
                    m_status->setText(QString::fromUtf8(e.what()));
                } catch (...) {
                    m_status->setText(QStringLiteral("Falhou a impressão."));
                }
            });
    });
    bar->addWidget(m_print);
    m_status = new QLabel(this);
    bar->addWidget(m_status, 1);
    layout->addLayout(bar);

    auto *text = new QLabel(describe(m_invoice), this);
    text->setObjectName(QStringLiteral("gallery-invoice-text"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    text->setStyleSheet(QStringLiteral("QLabel { font-family: monospace; font-size: 13px; background: white;"
                                       " padding: 12px; }"));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(text);
    layout->addWidget(scroll, 1);
}

QString GalleryInvoicePage::describe(const PosInvoice &invoice)
{
    // The header lines are listed even when a value is absent: a missing number or ATCUD becomes
    // an empty string after its label.
    QStringList out{QStringLiteral("Segunda via reconstruída (a pré-visualização entra aqui)"), QString(),
                    invoice.documentTitle + QLatin1Char(' ') + invoice.documentNumber.value_or(QString()),
                    QStringLiteral("Data: ") + invoice.date.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                    QStringLiteral("ATCUD: ") + invoice.atcud.value_or(QString()),
                    QStringLiteral("Empresa: ") + invoice.company.name,
                    QStringLiteral("Cliente: ") + invoice.customer.name + QStringLiteral(" (")
                        + invoice.customer.vat + QLatin1Char(')'),
                    QStringLiteral("Mesa: ") + invoice.table, QString()};
    for (const PosInvoiceItem &item : invoice.items) {
        // One arg call with five strings fills the markers in a single pass, so a description that
        // contains "%3" is kept as it is. Quantity 2, "Café", 5,00, 23 and 10,00 give "2 x Café
        // 5,00  (23 %)  10,00".
        out.append(QStringLiteral("%1 x %2  %3  (%4 %)  %5")
                       .arg(item.quantity, item.description, item.unitPrice, item.vatRate, item.lineTotal));
    }
    out.append(QString());
    for (const PosInvoiceTaxSummary &tax : invoice.taxSummary) {
        out.append(QStringLiteral("IVA %1 %: base %2, imposto %3 %4").arg(tax.rate, tax.taxableBase, tax.taxAmount, tax.law));
    }
    out.append(QStringLiteral("Subtotal: ") + invoice.netSubtotal + QStringLiteral("  Impostos: ") + invoice.taxes);
    out.append(QStringLiteral("Total: ") + invoice.total);
    // The reason is shown only together with an origin reference; without one, both are left out.
    if (!invoice.originReference.isEmpty()) {
        out.append(QStringLiteral("Documento de origem: ") + invoice.originReference + QStringLiteral(" (")
                   + invoice.reason + QLatin1Char(')'));
    }
    return out.join(QLatin1Char('\n'));
}
