#include "core/client/quenzor_write_once.h"

#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"

namespace {

// One request under one id, as it goes out and as the outbox keeps it.
struct Attempt
{
    QString action;
    QString query;
    Row fields;
    QString comId;
    QString record;
};

QString targetOf(const QuenzorWriteOnce::Write &write)
{
    return write.action + QLatin1Char(' ') + write.query + QLatin1Char(' ') + write.target;
}

// Sends `attempt` once. An answer (the rows or a refusal) lets its id go and settles it in the
// outbox; a failure that leaves the write possibly applied keeps it there, request and all.
QCoro::Task<Rows> sendAttempt(QuenzorService *service, QuenzorSession session, std::shared_ptr<QuenzorActionId> id,
                              Attempt attempt, std::optional<WriteOutbox> outbox)
{
    std::optional<QuenzorException> notKept;
    try {
        QCoro::Task<Rows> sent =
            service->execute(session, attempt.action, attempt.query, 0, attempt.fields, false, attempt.comId);
        Rows rows = co_await std::move(sent);
        id->confirm(attempt.comId);
        if (outbox) {
            outbox->settle(attempt.comId);
        }
        co_return rows;
    } catch (const std::exception &failure) {
        id->settle(failure, attempt.comId);
        if (outbox && QuenzorActionId::mayHaveBeenApplied(failure)) {
            // No stamp: these writes' records carry none (an empty text, not a missing one).
            const OutboxWrite kept{attempt.record, attempt.action, attempt.comId,
                                   OutboxWrite::officeRequest(attempt.query, attempt.fields), QLatin1String(""), 0};
            const WriteOutbox::Kept stored = outbox->keep(kept);
            if (stored != WriteOutbox::Kept::kept) {
                notKept.emplace(QStringLiteral("Sem resposta do servidor: o registo pode já ter ficado gravado. ")
                                    + WriteOutbox::notKeptText(stored),
                                QStringLiteral("UNKEPT_WRITE"));
            }
        } else if (outbox) {
            outbox->settle(attempt.comId);
        }
        if (!notKept) {
            throw;
        }
    }
    throw *notKept;
}

} // namespace

QCoro::Task<Rows> QuenzorWriteOnce::execute(QuenzorService *service, QuenzorSession session,
                                            std::shared_ptr<QuenzorActionId> id, Write write)
{
    co_return co_await run(service, std::move(session), std::move(id), std::move(write), std::nullopt);
}

QCoro::Task<Rows> QuenzorWriteOnce::execute(QuenzorService *service, QuenzorSession session,
                                            std::shared_ptr<QuenzorActionId> id, Write write, WriteOutbox outbox)
{
    co_return co_await run(service, std::move(session), std::move(id), std::move(write), std::move(outbox));
}

WriteOutbox QuenzorWriteOnce::outboxOf(const QString &area, const QuenzorService &service, const QuenzorSession &session)
{
    return WriteOutbox(WriteOutbox::Owner{area, service.endpoint().toString(), session.company, session.user});
}

QCoro::Task<Rows> QuenzorWriteOnce::run(QuenzorService *service, QuenzorSession session,
                                        std::shared_ptr<QuenzorActionId> id, Write write,
                                        std::optional<WriteOutbox> outbox)
{
    const QString target = targetOf(write);
    const QString record = write.record.isEmpty() ? target : write.record;
    // After a restart the held id is only in the outbox: take it back, with what it sent.
    if (outbox && !id->heldFor(target)) {
        if (const std::optional<OutboxWrite> kept = outbox->forRecord(write.action, record)) {
            const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(kept->request);
            if (request && request->query == write.query) {
                id->restore(kept->comId, target, QuenzorActionId::contentOf(request->fields));
            }
        }
    }
    const QString comId = id->forTarget(target, QuenzorActionId::contentOf(write.fields));
    const bool edited = id->edited();
    // A retry goes exactly as first sent: the back end answers an id only for its own request.
    Attempt first{write.action, write.query, edited ? QuenzorActionId::fieldsOf(id->content()) : write.fields, comId,
                  record};
    QCoro::Task<Rows> firstSent = sendAttempt(service, session, id, std::move(first), outbox);
    Rows rows = co_await std::move(firstSent);
    if (!edited || !write.byKey) {
        co_return rows;
    }
    // What the user changed since goes after it, as a write of its own.
    const QString changeId = id->forTarget(target, QuenzorActionId::contentOf(write.fields));
    Attempt change{write.action, write.query, write.fields, changeId, record};
    QCoro::Task<Rows> changeSent = sendAttempt(service, session, id, std::move(change), outbox);
    co_return co_await std::move(changeSent);
}
