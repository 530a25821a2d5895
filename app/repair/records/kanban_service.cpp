/*
 * Sends each card-board operation as one request through the lent office client. Everything passes
 * through call(), which adds the "Kanban." prefix and the session; write() then demands a
 * confirmation row, while boards() and fields() hand the reply to the static readers.
 */
#include "repair/records/kanban_service.h"

#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"


KanbanService::KanbanService(QuenzorService *service, QuenzorSession session)
    : m_service(service)
    , m_session(std::move(session))
{
}

WriteOutbox::Owner KanbanService::outboxOwner() const
{
    // Endpoint, company and user are all part of the owner, so a change in one of them leads to
    // another set of kept writes.
    return {QStringLiteral("board"), m_service->endpoint().toString(), m_session.company, m_session.user};
}

QCoro::Task<Rows> KanbanService::call(QString operation, QString id, Row fields, QString comId)
{
    return m_service->execute(m_session, QStringLiteral("Kanban.") + operation, id, 0, std::move(fields), true,
                              std::move(comId));
}

QCoro::Task<Rows> KanbanService::write(QString operation, QString id, Row fields, QString comId)
{
    Rows rows = co_await call(std::move(operation), std::move(id), std::move(fields), std::move(comId));
    // A reply that arrives without a confirmation becomes an exception, so the caller gets rows
    // only for a confirmed write.
    requireConfirmation(rows);
    co_return rows;
}

QCoro::Task<QList<KanbanBoard>> KanbanService::boards(Row fields)
{
    const QString operation = QStringLiteral("Query");
    const Rows rows = co_await call(operation, QString(), std::move(fields));
    co_return readBoards(rows);
}

QCoro::Task<QList<KanbanField>> KanbanService::fields(QString cardId)
{
    const QString operation = QStringLiteral("Read");
    const Rows rows = co_await call(operation, std::move(cardId));
    co_return readFields(rows);
}

void KanbanService::requireConfirmation(const Rows &rows)
{
    // One confirming row is enough, wherever it stands. An empty reply confirms nothing and
    // throws, as does "True", since the comparison is exact.
    for (const Row &row : rows) {
        const QString confirmed = row.value(QStringLiteral("Confirmado"));
        if (confirmed == QLatin1String("1") || confirmed == QLatin1String("true")) {
            return;
        }
    }
    throw QuenzorException(QStringLiteral("O servidor não confirmou a operação. Atualize antes de repetir."),
                           QStringLiteral("SERVICE_ERROR"), false);
}
