/*
 * Sends finance writes so that a lost answer neither loses a write nor repeats it under a second
 * id. newWrite() gives a write its id and record key, send() keeps it in the outbox, transmits it
 * and removes it once answered, and settle() or settleAction() resend what is still kept. All
 * three senders go through one helper that replays the stored request. The outbox is the shared
 * state, and holds() looks at it without sending anything.
 */
#include "office/finance/finance_kept_writes.h"

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_write_once.h"
#include "core/errors/quenzor_exception.h"

#include <algorithm>

namespace {

// The kept request exactly as first sent, under its own id.
QCoro::Task<Rows> sendAsFirstSent(QuenzorService *service, QuenzorSession session, OutboxWrite write)
{
    // The request is rebuilt from its stored text, not from current form values, so a resend
    // carries the same query, fields and id as the first try.
    const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(write.request);
    if (!request) {
        // Not this program's form: it cannot be sent, and stays kept for support to look at.
        throw QuenzorException(KeptWriteRule::unansweredText(), QStringLiteral("CONNECTION"));
    }
    co_return co_await service->execute(session, write.action, request->query, 0, request->fields, false,
                                        write.comId);
}

} // namespace

namespace FinanceKeptWrites {

WriteOutbox outbox(const QuenzorService &service, const QuenzorSession &session)
{
    return QuenzorWriteOnce::outboxOf(QStringLiteral("finance"), service, session);
}

QString receiptRecord(const QString &entity)
{
    // Trimming makes " C12 " and "C12" share the record "Receipt/C12".
    return QStringLiteral("Receipt/") + entity.trimmed();
}

OutboxWrite newWrite(const QString &record, const QString &action, const Row &fields)
{
    // The id serves twice: as the request's id and as the last part of its key, as in
    // "Receipt/C12/<id>". Several writes can therefore be kept under one record without replacing
    // each other.
    const QString comId = QuenzorActionId::make();
    // No stamp: these writes' records carry none (an empty text, not a missing one).
    return OutboxWrite{record + QLatin1Char('/') + comId, action, comId, OutboxWrite::officeRequest(QString(), fields),
                       QLatin1String(""), 0};
}

QCoro::Task<Rows> send(QuenzorService *service, QuenzorSession session, OutboxWrite write)
{
    const WriteOutbox box = outbox(*service, session);
    // Must be read before keep(), after which the id would be found even on a first try.
    const bool firstTry = !box.byComId(write.comId);
    // Kept before sending, so a program that ends while waiting still has the request to send
    // again.
    const WriteOutbox::Kept kept = box.keep(write);
    std::optional<QuenzorException> unanswered;
    try {
        Rows rows = co_await sendAsFirstSent(service, session, write);
        box.settle(write.comId);
        co_return rows;
    } catch (const QuenzorException &failure) {
        // A refusal is an answer too: the write is settled and the failure goes on to the caller.
        if (KeptWriteRule::isRefusal(failure, firstTry)) {
            box.settle(write.comId);
            throw;
        }
        if (kept == WriteOutbox::Kept::kept) {
            throw;
        }
        // Reached when there was no answer and the write could not be kept either. Nothing can
        // resend it later, so the message says that the record may already be saved and adds why
        // it was not kept.
        unanswered.emplace(QStringLiteral("Sem resposta do servidor: o registo pode já ter ficado gravado. ")
                               + WriteOutbox::notKeptText(kept),
                           QStringLiteral("UNKEPT_WRITE"));
    }
    throw *unanswered;
}

QCoro::Task<QList<KeptWriteRule::Answer>> settle(QuenzorService *service, QuenzorSession session, QString record)
{
    KeptWriteRule::Resend resend;
    // The session is copied but the service is held by pointer, so the service must outlive the
    // whole run of resends.
    resend.send = [service, session](OutboxWrite write) { return sendAsFirstSent(service, session, std::move(write)); };
    co_return co_await KeptWriteRule::settleRecord(outbox(*service, session), std::move(record), std::move(resend));
}

QCoro::Task<QList<KeptWriteRule::Answer>> settleAction(QuenzorService *service, QuenzorSession session, QString action)
{
    KeptWriteRule::Resend resend;
    resend.send = [service, session](OutboxWrite write) { return sendAsFirstSent(service, session, std::move(write)); };
    const WriteOutbox box = outbox(*service, session);
    QList<KeptWriteRule::Answer> answers;
    // Writes go one at a time, each awaited before the next. With three kept and the second
    // unanswered, two answers come back and the third stays kept, unsent.
    for (const OutboxWrite &write : box.all(action)) {
        answers.append(co_await KeptWriteRule::settleByItsId(box, write, resend));
        if (answers.constLast().answer == KeptWriteAnswer::unanswered) {
            break;
        }
    }
    co_return answers;
}

bool holds(const QuenzorService &service, const QuenzorSession &session, const QString &record)
{
    return !KeptWriteRule::keptOn(outbox(service, session), record).isEmpty();
}

QString sentenceOf(const QList<KeptWriteRule::Answer> &answers)
{
    return answers.isEmpty() ? QString() : answers.constLast().sentence;
}

bool anyUnanswered(const QList<KeptWriteRule::Answer> &answers)
{
    return std::any_of(answers.cbegin(), answers.cend(), [](const KeptWriteRule::Answer &answer) {
        return answer.answer == KeptWriteAnswer::unanswered;
    });
}

} // namespace FinanceKeptWrites
