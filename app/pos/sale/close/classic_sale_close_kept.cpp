// A whole close of this table kept since its reply was lost is settled by the answer to its own
// request id: before anything else is sent for the table, as the table opens and again before it
// is closed, it is sent again exactly as first sent. The back end answers a repeated id from its
// store, so it is issued at most once; the ticket's document is read after that only to say which
// it is. A close found issued stays kept until the cashier has answered what the till said.

#include "pos/sale/close/classic_sale_close.h"

#include "core/texts/pos_text.h"
#include "platform/errors/general_error.h"
#include "platform/ui/snack_bar.h"
#include "pos/models/pos_history_document.h"
#include "pos/models/pos_numbers.h"
#include "pos/protocol/close/pos_close_attempt_record.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/protocol/close/pos_close_record_unavailable_exception.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/pos_session_expired_exception.h"
#include "pos/protocol/readers/pos_refusal_reason.h"
#include "pos/protocol/shared_functions.h"
#include "pos/sale/classic_terminal.h"
#include "pos/sale/classic_ticket.h"
#include "pos/sale/close/classic_close_read_back.h"
#include "pos/sale/close/classic_close_reply_judge.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTime>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

std::optional<PosWholeCloseRequest> keptRequestOf(const OutboxWrite &write)
{
    try {
        return PosWholeCloseRequest::fromJson(PosCloseAttemptRecord::read(write.request).request);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// "12:03" of "2026-12-18 12:03:41"; the date as written when it carries no time.
QString issuedAt(const QString &date)
{
    static const QRegularExpression time(QStringLiteral("(\\d{1,2}:\\d{2})"));
    const QRegularExpressionMatch match = time.match(date);
    return match.hasMatch() ? match.captured(1) : date.trimmed();
}

// The document as the back end names it: its read, else the close's own answer.
QString documentNameOf(const PosFiscalData &fiscal, const QString &reply)
{
    PosHistoryDocument document;
    document.documentType = fiscal.documentType.value_or(QString());
    document.series = fiscal.series.value_or(QString());
    const QString number = fiscal.documentNumber.value_or(QString()).trimmed();
    if (number.contains(QLatin1Char('/')) || number.contains(QLatin1Char(' '))) {
        return number; // already "FS A/3"
    }
    document.number = number;
    if (!number.isEmpty()) {
        return document.displayNumber();
    }
    static const QRegularExpression answered(QStringLiteral("<(?:\\w+:)?Numero_Documento>([^<]+)<"));
    const QRegularExpressionMatch match = answered.match(reply);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

// Whether every unit of `part` is among `sale`'s.
bool holdsAll(QStringList sale, const QStringList &part)
{
    for (const QString &unit : part) {
        const qsizetype at = sale.indexOf(unit);
        if (at < 0) {
            return false;
        }
        sale.removeAt(at);
    }
    return true;
}

} // namespace

namespace {
// One entry per unit sold, so that a line rung again and merged into its line ("2 x") reads as
// the same units; a part of a unit stays with its quantity.
void addUnits(QStringList &units, const QString &reference, double quantity)
{
    const QString name = reference.trimmed();
    if (name.isEmpty()) {
        return;
    }
    if (quantity > 0 && quantity <= 1000 && quantity == std::floor(quantity)) {
        for (int unit = 0; unit < int(quantity); ++unit) {
            units.append(name);
        }
    } else {
        units.append(name + QLatin1Char('|') + QString::number(quantity, 'f', 3));
    }
}
} // namespace

QStringList ClassicSaleClose::soldUnits(const QList<LinhaPos> &lines)
{
    QStringList units;
    for (const LinhaPos &line : lines) {
        addUnits(units, line.referencia, PosNumbers::parseMoney(line.quantidade));
    }
    std::sort(units.begin(), units.end());
    return units;
}

QStringList ClassicSaleClose::soldUnits(const QList<PosPartialCloseLine> &chosen)
{
    QStringList units;
    for (const PosPartialCloseLine &line : chosen) {
        addUnits(units, line.reference, line.quantity);
    }
    std::sort(units.begin(), units.end());
    return units;
}

ClassicAcceptedClose ClassicSaleClose::acceptedFromKept(const PosWholeCloseRequest &request)
{
    ClassicAcceptedClose accepted;
    accepted.values.documentType = request.documentType;
    accepted.values.taxId = request.taxId;
    accepted.values.amount = request.amount;
    accepted.values.paymentMethod = request.paymentType;
    accepted.values.paymentParts = request.paymentParts;
    accepted.closedTicket = request.ticket;
    accepted.documentTicket = request.ticket;
    accepted.paymentType = request.paymentType;
    accepted.invoiceLines = request.lines;
    accepted.netCents = classicKeptCents(request.net);
    accepted.taxCents = classicKeptCents(request.tax);
    accepted.totalCents = classicKeptCents(request.total);
    return accepted;
}

QCoro::Task<bool> ClassicSaleClose::decideKeptClose(QString closing, QStringList sale)
{
    const std::shared_ptr<ClassicSaleClose> keep = shared_from_this();
    const QString table = m_ticket.activeMesa();
    if (table.isEmpty() || m_terminal.entryOnly()) {
        co_return true;
    }
    const GlobalData data = m_host.data;
    const WriteOutbox outbox = PosCloseAttemptStore::outbox(data);
    std::optional<OutboxWrite> found;
    std::optional<PosWholeCloseRequest> request;
    for (const OutboxWrite &write : outbox.all(PosCloseAttemptStore::wholeAction)) {
        request = keptRequestOf(write);
        if (request && request->table == table && !request->elements.isEmpty()) {
            found = write;
            break;
        }
    }
    if (!found) {
        if (closing.isEmpty()) {
            co_return true;
        }
        co_return co_await confirmSecondDocument(table, sale);
    }
    co_await answerKeptClose(found->comId, *request, KeptCloseTelling::asKept);
    co_return false; // said; the same sale rung again is asked about at its close
}

QCoro::Task<void> ClassicSaleClose::answerKeptClose(QString comId, PosWholeCloseRequest request,
                                                    KeptCloseTelling telling)
{
    const std::shared_ptr<ClassicSaleClose> keep = shared_from_this();
    const GlobalData data = m_host.data;
    const WriteOutbox outbox = PosCloseAttemptStore::outbox(data);
    const qint64 keptTotal = classicKeptCents(request.total).value_or(PosNumbers::moneyCents(request.amount));
    std::optional<QString> reply;
    try {
        reply = co_await PosService::resendWholeClose(data, comId, request);
    } catch (const PosSessionExpiredException &) {
        throw;
    } catch (...) {
        reply.reset(); // no answer: it stays kept
    }
    if (!m_alive) {
        co_return;
    }
    const PosText texts = m_host.text();
    endCloseBarrier(); // what follows needs the cashier
    if (!reply || !SharedFunctions::isSoapEnvelope(*reply)) {
        // It may be issued: kept, and the next try is this same request. The table is read
        // only to show it as the back end holds it.
        co_await rereadAfterLostClose();
        if (!m_alive) {
            co_return;
        }
        const QString unanswered = texts.ui(QStringLiteral("keptCloseUnknown"),
                                            {{QStringLiteral("ticket"), request.ticket},
                                             {QStringLiteral("amount"), PosNumbers::shownCents(keptTotal)},
                                             {QStringLiteral("document"), request.documentType}});
        // Said where the cashier looks, and kept on the status line after.
        co_await m_host.notice(texts.ui(QStringLiteral("unansweredCloseTitle")), unanswered);
        if (!m_alive) {
            co_return;
        }
        throw GeneralError(unanswered);
    }
    if (ClassicCloseReplyJudge::temErroFecho(*reply)) {
        // Turned down in words: never issued, and nothing is left to send again.
        qWarning().noquote() << QStringLiteral("Classic POS.Close erro: ") + *reply;
        outbox.settle(comId);
        co_await rereadAfterLostClose();
        if (!m_alive) {
            co_return;
        }
        const QString refused =
            texts.ui(QStringLiteral("pendingCloseRefused"),
                     {{QStringLiteral("reason"), PosRefusalReason::fromReply(*reply).isEmpty()
                                                     ? ClassicCloseReplyJudge::mensagemErroFecho(*reply, texts)
                                                     : PosRefusalReason::fromReply(*reply)}});
        co_await m_host.notice(texts.ui(QStringLiteral("unansweredCloseTitle")), refused);
        if (!m_alive) {
            co_return;
        }
        throw GeneralError(refused);
    }
    // Issued, now or before: its document is read only to say which it is.
    ClassicIssuedDocument issued;
    try {
        issued = co_await ClassicCloseReadBack::issued(data, request.ticket, ClassicCloseTimings::current().fiscalWait);
    } catch (const PosSessionExpiredException &) {
        throw;
    } catch (...) {
        issued = ClassicIssuedDocument{}; // the answer alone still says it was issued
    }
    if (!m_alive) {
        co_return;
    }
    co_await rereadAfterLostClose();
    if (!m_alive) {
        co_return;
    }
    const QString document = documentNameOf(issued.fiscal, *reply);
    const qint64 total = issued.fiscal.total ? PosNumbers::moneyCents(*issued.fiscal.total) : keptTotal;
    const QString time = issued.fiscal.date ? issued.fiscal.date->toString(QStringLiteral("HH:mm"))
                                            : issuedAt(issued.fiscal.fields.value(QStringLiteral("Data_Documento")));
    PosCloseAttemptStore::Told told{request.table, document.isEmpty() ? request.documentType : document,
                                    PosNumbers::shownCents(total), time, soldUnits(request.lines), false, {}};
    const QString sentence =
        telling == KeptCloseTelling::asKept && !told.time.isEmpty()
            ? texts.ui(QStringLiteral("keptCloseIssued"), {{QStringLiteral("ticket"), request.ticket},
                                                           {QStringLiteral("document"), told.document},
                                                           {QStringLiteral("amount"), told.amount},
                                                           {QStringLiteral("time"), told.time}})
            : texts.ui(QStringLiteral("closeIssuedOpen"), {{QStringLiteral("document"), told.document}});
    ClassicQuestion question{QStringLiteral("issued-document"), texts.ui(QStringLiteral("document")), sentence,
                             texts.ui(QStringLiteral("cancel")), texts.ui(QStringLiteral("open"))};
    const std::optional<bool> open = co_await m_host.askQuestion(std::move(question));
    if (!m_alive) {
        co_return; // cut off with the question up: still kept, and asked again
    }
    // Answered by the cashier: the till keeps what it said, and the close is settled.
    if (told.time.isEmpty()) {
        told.time = QTime::currentTime().toString(QStringLiteral("HH:mm"));
    }
    PosCloseAttemptStore::keepTold(data, told);
    outbox.settle(comId);
    if (open.value_or(false)) {
        co_await afterClose(acceptedFromKept(request));
    }
}

QCoro::Task<bool> ClassicSaleClose::confirmSecondDocument(QString table, QStringList sale)
{
    const GlobalData data = m_host.data;
    const std::optional<PosCloseAttemptStore::Told> told = PosCloseAttemptStore::told(data, table);
    if (!told) {
        co_return true;
    }
    // The sale on the table now, whatever part of it this close takes.
    Q_UNUSED(sale);
    const QStringList ticket = soldUnits(m_ticket.lines());
    const bool same = told->partial ? (!told->sale.isEmpty() && holdsAll(ticket, told->rest + told->sale))
                                    : ticket == told->sale;
    if (!same) {
        // Another sale on that table now: what was told no longer applies to it.
        PosCloseAttemptStore::forgetTold(data, table);
        co_return true;
    }
    endCloseBarrier();
    const PosText texts = m_host.text();
    ClassicQuestion question{QStringLiteral("issued-again"), texts.ui(QStringLiteral("document")),
                             texts.ui(QStringLiteral("keptCloseIssuedAgain"), {{QStringLiteral("document"), told->document},
                                                                               {QStringLiteral("amount"), told->amount},
                                                                               {QStringLiteral("time"), told->time}}),
                             texts.ui(QStringLiteral("cancel")), texts.ui(QStringLiteral("keptCloseIssueAgain"))};
    const std::optional<bool> again = co_await m_host.askQuestion(std::move(question));
    if (!m_alive || !again.value_or(false)) {
        co_return false; // asked again at every close of this sale here
    }
    PosCloseAttemptStore::forgetTold(data, table); // the cashier's own second document
    co_return true;
}
QCoro::Task<bool> ClassicSaleClose::agreeToUnrecordedClose(QString ticket)
{
    endCloseBarrier();
    const PosText texts = m_host.text();
    ClassicQuestion question{QStringLiteral("unrecorded-close"), texts.ui(QStringLiteral("unansweredCloseTitle")),
                             texts.ui(QStringLiteral("closeUnrecordedQuestion")), texts.ui(QStringLiteral("cancel")),
                             texts.ui(QStringLiteral("closeUnrecordedSend"))};
    const std::optional<bool> send = co_await m_host.askQuestion(std::move(question));
    if (!m_alive || !send.value_or(false)) {
        co_return false;
    }
    PosCloseAttemptStore::sendNextUnrecorded(m_host.data, ticket);
    beginCloseBarrier();
    co_return true;
}

QCoro::Task<bool> ClassicSaleClose::goOnUnrecorded(QString ticket, bool askedBefore)
{
    if (askedBefore) {
        throw PosCloseRecordUnavailableException();
    }
    const bool agreed = co_await agreeToUnrecordedClose(std::move(ticket));
    if (!m_alive) {
        co_return false;
    }
    if (!agreed) {
        throw PosCloseRecordUnavailableException();
    }
    co_return true;
}

void ClassicSaleClose::showDamagedOutbox()
{
    const QString key = WriteOutbox::takeNoticeKey();
    if (!key.isEmpty() && m_host.page->isVisible()) {
        const bool newer = key == QLatin1String("outboxNewer");
        SnackBar::show(m_host.page, m_host.text().ui(newer ? key : QStringLiteral("keptClosesDamaged")));
    }
}
