// After an accepted close: proof that the document exists, its fiscal data and tax
// summary, the printable document and its preview.

#include "pos/sale/close/classic_sale_close.h"

#include "core/texts/pos_text.h"
#include "platform/async/delay.h"
#include "platform/errors/general_error.h"
#include "pos/documents/pos_invoice_builder.h"
#include "pos/models/pos_numbers.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/close/pos_close_attempt_record.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/protocol/pos_session_expired_exception.h"
#include "pos/sale/classic_sale_customer.h"
#include "pos/sale/classic_ticket.h"
#include "pos/sale/close/classic_close_read_back.h"
#include "pos/sale/close/classic_close_values.h"

#include <QWidget>

#include <cmath>

namespace {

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

QCoro::Task<void> ClassicSaleClose::afterClose(ClassicAcceptedClose accepted)
{
    const ClassicCloseTimings timings = ClassicCloseTimings::current();
    const ClassicCloseValues &values = accepted.values;
    const bool partial = values.partial();
    const bool preview = values.tablePreview();
    const GlobalData data = m_host.data;

    if (!partial) {
        // The ticket leaves the table once the document exists (a preview leaves a copy).
        for (int check = 1; check <= 3; ++check) {
            co_await Async::delay(timings.confirmationWait);
            if (!m_alive) {
                co_return;
            }
            co_await m_ticket.read();
            if (!m_alive) {
                co_return;
            }
            if (m_ticket.talao() != accepted.closedTicket || m_ticket.ticketLines().isEmpty()) {
                break;
            }
            if (check == 3) {
                throw GeneralError(m_host.text().ui(QStringLiteral("closePendingConfirmation")));
            }
        }
    }
    if (preview && (m_ticket.talao().isEmpty() || m_ticket.ticketLines().isEmpty())) {
        throw GeneralError(m_host.text().ui(QStringLiteral("tablePreviewCopyUnconfirmed")));
    }
    const ClassicIssuedDocument issued =
        co_await ClassicCloseReadBack::issued(data, accepted.documentTicket, timings.fiscalWait);
    if (!m_alive) {
        co_return;
    }
    const PosFiscalData &fiscal = issued.fiscal;
    if (!fiscal.hasFiscalIdentity()) {
        if (partial) {
            // The closed lines left the ticket whatever the read-back says: shown as it is now.
            co_await rereadAfterLostClose();
            if (!m_alive) {
                co_return;
            }
        }
        throw GeneralError(m_host.text().ui(QStringLiteral("closeFiscalDataPending")));
    }
    QList<PosIvaSummary> summaries = co_await ClassicCloseReadBack::taxSummary(data, accepted.documentTicket);
    if (!m_alive) {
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
    input.table = m_ticket.activeMesa();
    input.paidAmount = values.amount;
    input.paymentType = accepted.paymentType;
    input.internalId = accepted.documentTicket;
    input.serviceCharge = QStringLiteral("0");
    if (partial) {
        input.taxes = fiscal.taxAmount.value_or(QStringLiteral("0"));
        input.netSubtotal = fiscal.netAmount.value_or(QStringLiteral("0"));
        qint64 sum = 0;
        for (const LinhaPos &line : std::as_const(accepted.invoiceLines)) {
            sum += PosNumbers::moneyCents(line.valorLinhaTotal);
        }
        input.total = PosNumbers::pointCents(sum);
    } else {
        input.taxes = PosNumbers::pointCents(accepted.taxCents.value_or(0));
        input.netSubtotal = PosNumbers::pointCents(accepted.netCents.value_or(0));
        input.total = PosNumbers::pointCents(accepted.totalCents.value_or(0));
    }
    PosInvoiceOptions options;
    options.paymentParts = values.paymentParts;
    PosInvoice invoice = m_host.pages.buildInvoice ? m_host.pages.buildInvoice(input, options)
                                                     : PosInvoiceBuilder::fromPedido(input, options);
    // Never printed silently: an issued total other than the one shown and paid is said.
    const qint64 shown = PosNumbers::moneyCents(input.total);
    const bool deliveryNote = invoice.documentType.trimmed().toUpper() == u"TL"; // carries no amounts
    if (!deliveryNote && PosNumbers::moneyCents(invoice.total) != shown) {
        invoice.paidTotal = PosNumbers::formatCents(shown);
    }
    if (!m_host.page->isVisible()) {
        co_return;
    }
    if (partial) {
        PosCloseAttemptStore store;
        co_await store.confirm(data, accepted.closedTicket);
        if (!m_alive) {
            co_return;
        }
        co_await m_ticket.read();
        if (!m_alive || !m_host.page->isVisible()) {
            co_return;
        }
    } else if (!preview) {
        m_ticket.forgetPendingCopy();
        m_ticket.clearTicket();
        m_customer.forget();
        m_host.redraw();
    }
    endCloseBarrier(); // the close has ended: the preview needs the cashier
    if (!m_host.pages.previewPage) {
        co_await m_host.pendingPage();
        co_return;
    }
    const auto page = m_host.pages.previewPage;
    co_await page(m_host.page, invoice, data);
}

QCoro::Task<void> ClassicSaleClose::offerIssuedDocument(ClassicAcceptedClose accepted, QString failureText)
{
    const GlobalData data = m_host.data;
    // The reply was lost, not necessarily the close: it is sent again under its own id, and
    // the answer to that id says what the back end did.
    const std::optional<OutboxWrite> kept = PosCloseAttemptStore::outbox(data).forRecord(
        PosCloseAttemptStore::wholeAction, PosCloseAttemptStore::recordName(accepted.closedTicket));
    std::optional<PosWholeCloseRequest> request;
    if (kept) {
        try {
            request = PosWholeCloseRequest::fromJson(PosCloseAttemptRecord::read(kept->request).request);
        } catch (const std::exception &) {
            request.reset();
        }
    }
    if (!request || request->elements.isEmpty()) {
        // Sent without a record here (the cashier agreed to): nothing to send again.
        co_await rereadAfterLostClose();
        if (!m_alive) {
            co_return;
        }
        Q_UNUSED(failureText);
        throw GeneralError(m_host.text().ui(QStringLiteral("closePendingConfirmation")));
    }
    co_await answerKeptClose(kept->comId, *request, KeptCloseTelling::justLost);
}
