// A partial close whose reply was lost and that no longer matches what the cashier asks
// now, or a whole close a restart cut off before its answer: sent again as it was, under its
// own request id, the back end issuing it at most once.

#include "pos/sale/close/classic_sale_close.h"

#include "core/texts/pos_text.h"
#include "platform/errors/general_error.h"
#include "pos/models/pos_numbers.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/protocol/close/pos_close_uncertain_exception.h"
#include "pos/protocol/close/pos_partial_close_contract.h"
#include "pos/protocol/pos_service.h"
#include "pos/sale/classic_terminal.h"
#include "pos/sale/classic_ticket.h"
#include "pos/sale/close/classic_close_reply_judge.h"
#include "pos/sale/close/classic_close_values.h"
#include "pos/sale/close/classic_pending_close_judge.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTime>

#include <utility>

namespace {
// The issued document the answer names ("FS A/3"), else its type.
QString documentNameFromAnswer(const QString &reply, const QString &type)
{
    static const QRegularExpression named(QStringLiteral("<(?:\\w+:)?Numero_Documento>([^<]+)<"));
    const QRegularExpressionMatch match = named.match(reply);
    return match.hasMatch() ? match.captured(1).trimmed() : type;
}
} // namespace

QCoro::Task<bool> ClassicSaleClose::offerPendingClose(ClassicPendingClose pending)
{
    const PosText texts = m_host.text();
    const PosPartialCloseRequest &request = pending.request;
    const QString amount = PosNumbers::shownCents(PosNumbers::moneyCents(request.amount));
    ClassicQuestion question{QStringLiteral("pending-close"), texts.ui(QStringLiteral("pendingCloseTitle")),
                             texts.ui(QStringLiteral("pendingCloseQuestion"),
                                      {{QStringLiteral("lines"), QString::number(request.lines.size())},
                                       {QStringLiteral("amount"), amount},
                                       {QStringLiteral("document"), request.documentType}}),
                             texts.ui(QStringLiteral("cancel")), texts.ui(QStringLiteral("pendingCloseResend"))};
    const std::optional<bool> resend = co_await m_host.askQuestion(std::move(question));
    if (!m_alive) {
        co_return false;
    }
    if (!resend.value_or(false)) {
        // Left pending: the ticket's partial closes stay refused, as they were.
        m_host.showFailure(std::make_exception_ptr(PosCloseUncertainException()));
        co_return false;
    }
    std::function<QCoro::Task<void>()> body = [this, pending] { return resendPendingClose(pending); };
    co_return co_await m_host.runToEnd(std::move(body));
}

QCoro::Task<std::optional<ClassicPendingClose>> ClassicSaleClose::pendingPartialClose(QString ticket)
{
    const std::optional<PosCloseAttemptStore::Pending> record = co_await PosCloseAttemptStore().pending(m_host.data, ticket);
    if (!record) {
        co_return std::nullopt;
    }
    const std::optional<PosPartialCloseRequest> request = PosPartialCloseRequest::fromJson(record->request);
    if (!request || request->ticket != ticket) {
        co_return std::nullopt;
    }
    co_return ClassicPendingClose{record->comId, *request};
}

QCoro::Task<void> ClassicSaleClose::resendPendingClose(ClassicPendingClose pending)
{
    const GlobalData data = m_host.data;
    const PosPartialCloseRequest request = pending.request;
    const QString reply = co_await PosService::resendPartialClose(data, pending.comId, request);
    if (!m_alive) {
        co_return;
    }
    const ClassicPendingCloseJudge::Verdict verdict = ClassicPendingCloseJudge::judge(reply, pending.comId);
    if (verdict != ClassicPendingCloseJudge::Verdict::issued) {
        qWarning().noquote() << QStringLiteral("Classic POS.PartialClose erro: ") + reply;
        if (verdict == ClassicPendingCloseJudge::Verdict::refused) {
            // A refusal is an answer: nothing was issued, whatever the ticket holds now.
            co_await PosCloseAttemptStore().confirm(data, request.ticket);
            if (!m_alive) {
                co_return;
            }
            co_await rereadAfterLostClose();
            if (!m_alive) {
                co_return;
            }
            const PosText texts = m_host.text();
            throw GeneralError(
                texts.ui(QStringLiteral("pendingCloseRefused"),
                         {{QStringLiteral("reason"), ClassicCloseReplyJudge::mensagemErroFecho(reply, texts)}}));
        }
        // A fault, an error on the way or a reply not understood proves nothing: the close
        // may have been issued, so it stays pending and only it may be sent again.
        throw PosCloseUncertainException();
    }
    const PosPartialCloseAck ack = PosPartialCloseContract::parseAck(reply, pending.comId);
    ClassicAcceptedClose accepted;
    accepted.values = ClassicCloseValues::fromPartialRequest(request);
    accepted.closedTicket = request.ticket;
    accepted.documentTicket = ack.issuedTicket;
    accepted.paymentType = request.paymentType;
    accepted.invoiceLines = accepted.values.invoiceLines({});
    // The cashier sees this document now: the same lines closed again on this table are asked
    // about before a second one goes.
    PosCloseAttemptStore::Told told;
    told.table = m_ticket.activeMesa();
    told.document = documentNameFromAnswer(reply, request.documentType);
    qint64 partCents = 0;
    for (const PosPartialCloseLine &line : request.lines) {
        partCents += line.chosenCents();
    }
    told.amount = PosNumbers::shownCents(partCents);
    told.time = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    told.sale = soldUnits(request.lines);
    told.partial = true;
    // What those lines left on the ticket when the close was asked: more of them now is the
    // article rung again.
    QList<PosPartialCloseLine> left = request.lines;
    for (PosPartialCloseLine &line : left) {
        line.quantity = qMax(0.0, line.ticketQuantity - line.quantity);
    }
    told.rest = soldUnits(left);
    if (!told.table.isEmpty()) {
        PosCloseAttemptStore::keepTold(data, told);
    }
    co_await afterClose(std::move(accepted));
}

QCoro::Task<void> ClassicSaleClose::offerUnansweredClose()
{
    const std::shared_ptr<ClassicSaleClose> keep = shared_from_this();
    showDamagedOutbox();
    co_await decideKeptClose(QString());
}
