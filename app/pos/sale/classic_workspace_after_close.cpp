// After an accepted close: proof that the document exists, its fiscal data and tax
// summary, the printable document and its preview.

#include "pos/sale/classic_workspace.h"

#include "core/texts/pos_text.h"
#include "platform/async/delay.h"
#include "platform/errors/general_error.h"
#include "pos/documents/pos_invoice_builder.h"
#include "pos/models/pos_numbers.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/pos_close_attempt_store.h"
#include "pos/protocol/pos_session_expired_exception.h"
#include "pos/sale/classic_ticket_panel_notifier.h"
#include "pos/sale/close/classic_close_read_back.h"
#include "pos/sale/close/classic_close_values.h"

#include <QPointer>

#include <cmath>

namespace {

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// What the lines' discounts took off, before tax as the document's subtotal is: the paper's
// "Descontos" when the issued document does not state its own.
QString discountsBeforeTax(const QList<LinhaPos> &lines)
{
    qint64 sum = 0;
    for (const LinhaPos &line : lines) {
        const double rate = PosNumbers::parseMoney(line.percentagemImposto);
        const qint64 total = PosNumbers::moneyCents(line.valorLinhaTotal);
        const qint64 gross = PosInvoiceBuilder::grossLineCents(line);
        if (!(rate >= 0 && rate < 1000) || gross <= total || total < 0) {
            continue;
        }
        const auto net = [rate](qint64 cents) { return std::llround(double(cents) * 100.0 / (100.0 + rate)); };
        sum += net(gross) - net(total);
    }
    return PosNumbers::formatCents(sum);
}

} // namespace

QCoro::Task<void> ClassicWorkspace::afterClose(ClassicAcceptedClose accepted)
{
    QPointer<ClassicWorkspace> self(this);
    const ClassicCloseTimings timings = ClassicCloseTimings::current();
    const ClassicCloseValues &values = accepted.values;
    const bool partial = values.partial();
    const bool preview = values.tablePreview();
    const GlobalData data = m_inputs.data;

    if (!partial) {
        // The ticket leaves the table once the document exists (a preview leaves a copy).
        for (int check = 1; check <= 3; ++check) {
            co_await Async::delay(timings.confirmationWait);
            if (!self) {
                co_return;
            }
            co_await ticket();
            if (!self) {
                co_return;
            }
            if (m_talao != accepted.closedTicket || m_ticketLines.isEmpty()) {
                break;
            }
            if (check == 3) {
                throw GeneralError(QStringLiteral("Fecho pendente de confirmação. Consulte o histórico."));
            }
        }
    }
    if (preview && (m_talao.isEmpty() || m_ticketLines.isEmpty())) {
        throw GeneralError(QStringLiteral("A visualização foi emitida, mas não foi possível confirmar a cópia aberta "
                                          "na mesa. Consulte o histórico antes de repetir."));
    }
    const ClassicIssuedDocument issued =
        co_await ClassicCloseReadBack::issued(data, accepted.documentTicket, timings.fiscalWait);
    if (!self) {
        co_return;
    }
    const PosFiscalData &fiscal = issued.fiscal;
    if (!fiscal.hasFiscalIdentity()) {
        throw GeneralError(QStringLiteral("Documento fechado, mas os dados fiscais definitivos ainda não estão "
                                          "disponíveis. Consulte o histórico antes de imprimir."));
    }
    QList<PosIvaSummary> summaries = co_await ClassicCloseReadBack::taxSummary(data, accepted.documentTicket);
    if (!self) {
        co_return;
    }

    PosInvoiceInput input;
    input.customerTaxId = values.taxId;
    input.session = data;
    // The issued document's own discounts when it states them, else what its lines show.
    input.discounts = discountsBeforeTax(issued.lines.isEmpty() ? accepted.invoiceLines : issued.lines);
    input.documentType = values.documentType;
    input.fiscal = fiscal;
    input.taxSummaries = std::move(summaries);
    // The paper shows what was issued: the closed document's own lines, with their discounts.
    input.lines = issued.lines.isEmpty() ? accepted.invoiceLines : issued.lines;
    input.table = activeMesa();
    input.paidAmount = values.amount;
    input.paymentType = accepted.paymentType;
    input.internalId = accepted.documentTicket;
    input.serviceCharge = QStringLiteral("0");
    if (partial) {
        input.taxes = fiscal.taxAmount.value_or(QStringLiteral("0"));
        input.netSubtotal = fiscal.netAmount.value_or(QStringLiteral("0"));
        double sum = 0;
        for (const LinhaPos &line : std::as_const(accepted.invoiceLines)) {
            sum += ClassicPosRepository::number(line.valorLinhaTotal);
        }
        input.total = twoDecimals(sum);
    } else {
        input.taxes = twoDecimals(accepted.tax.value_or(0));
        input.netSubtotal = twoDecimals(accepted.net.value_or(0));
        input.total = twoDecimals(accepted.total.value_or(0));
    }
    PosInvoiceOptions options;
    options.paymentParts = values.paymentParts;
    PosInvoice invoice = m_inputs.pages.buildInvoice ? m_inputs.pages.buildInvoice(input, options)
                                                     : PosInvoiceBuilder::fromPedido(input, options);
    // Never printed silently: an issued total other than the one shown and paid is said.
    const qint64 shown = PosNumbers::moneyCents(input.total);
    const bool deliveryNote = invoice.documentType.trimmed().toUpper() == u"TL"; // carries no amounts
    if (!deliveryNote && PosNumbers::moneyCents(invoice.total) != shown) {
        invoice.paidTotal = PosNumbers::formatCents(shown);
    }
    if (!isVisible()) {
        co_return;
    }
    if (partial) {
        PosCloseAttemptStore store;
        co_await store.confirm(data, accepted.closedTicket);
        if (!self) {
            co_return;
        }
        co_await ticket();
        if (!self || !isVisible()) {
            co_return;
        }
    } else if (!preview) {
        clearTicket();
        m_customer.customer.reset();
        m_customer.vat.clear();
        redraw();
    }
    endCloseBarrier(); // the close has ended: the preview needs the cashier
    if (!m_inputs.pages.previewPage) {
        co_await pendingPage();
        co_return;
    }
    const auto page = m_inputs.pages.previewPage;
    co_await page(this, invoice, data);
}

QCoro::Task<void> ClassicWorkspace::offerIssuedDocument(ClassicAcceptedClose accepted, QString failureText)
{
    QPointer<ClassicWorkspace> self(this);
    const GlobalData data = m_inputs.data;
    // The reply was lost, not necessarily the close: the back end issues it at most once,
    // so the ticket and the history tell whether the document exists.
    std::optional<QString> document;
    try {
        co_await ticket();
        if (self && (m_talao != accepted.closedTicket || m_ticketLines.isEmpty())) {
            document = co_await ClassicCloseReadBack::issuedDocument(data, accepted.closedTicket);
        }
    } catch (const PosSessionExpiredException &) {
        throw;
    } catch (...) {
        document.reset(); // nothing learnt: the outcome stays unknown
    }
    if (!self) {
        co_return;
    }
    if (!document) {
        throw GeneralError(failureText);
    }
    // The close has ended with its document issued: the question needs the cashier's hand.
    endCloseBarrier();
    const PosText texts = text();
    ClassicQuestion question{QStringLiteral("issued-document"), texts.ui(QStringLiteral("document")),
                             texts.ui(QStringLiteral("closeIssuedOpen"), {{QStringLiteral("document"), *document}}),
                             texts.ui(QStringLiteral("cancel")), texts.ui(QStringLiteral("open"))};
    const std::optional<bool> open = co_await askQuestion(std::move(question));
    if (!self || !open.value_or(false)) {
        co_return;
    }
    co_await afterClose(std::move(accepted));
}
