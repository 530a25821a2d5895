#include "office/shell/workspace_editor_host.h"

#include "core/client/quenzor_service.h"

#include <QPointer>

// The editors' writes: each carries the id of the user's action, kept until the back end
// answers it, so that a retried write is applied once.
bool WorkspaceEditorHost::writes(const QString &action)
{
    return !(action.endsWith(u".Query") || action.endsWith(u".Read") || action.startsWith(u"Lookup.")
             || action.contains(u".Lookup."));
}

QString WorkspaceEditorHost::actionKey(EditorKind kind, const QString &action)
{
    return QString::number(static_cast<int>(kind)) + QLatin1Char('/') + action;
}

QString WorkspaceEditorHost::actionId(EditorKind kind, const QString &action, const QString &query, const Row &fields)
{
    return m_actionIds[actionKey(kind, action)].forFields(query, fields);
}

bool WorkspaceEditorHost::actionEdited(EditorKind kind, const QString &action) const
{
    const auto found = m_actionIds.constFind(actionKey(kind, action));
    return found != m_actionIds.constEnd() && found->edited();
}

QString WorkspaceEditorHost::followUpAction(const QString &action)
{
    if (action == u"Document.Line.Create") {
        return QStringLiteral("Document.Line.Update");
    }
    // Writes by key: the same write again leaves the record as the user has it now.
    if (action.endsWith(u".Update") || action == u"Document.Discount.Save" || action == u"Document.Seal.Save"
        || action == u"Catalog.Save" || action == u"Category.Save") {
        return action;
    }
    return QString();
}

QString WorkspaceEditorHost::followUpKey(const QString &action)
{
    return action == u"Document.Line.Create" ? QStringLiteral("Numero_Linha_Documento") : QString();
}

void WorkspaceEditorHost::actionAnswered(EditorKind kind, const QString &action, const QString &comId)
{
    m_actionIds[actionKey(kind, action)].confirm(comId);
}

void WorkspaceEditorHost::actionFailed(EditorKind kind, const QString &action, const QString &comId,
                                       const std::exception &failure)
{
    m_actionIds[actionKey(kind, action)].settle(failure, comId);
}

QCoro::Task<Rows> WorkspaceEditorHost::followUp(EditorKind kind, QString action, QString query, Row fields, Rows reply)
{
    const QString next = followUpAction(action);
    if (next.isEmpty()) {
        co_return reply;
    }
    const QString key = followUpKey(action);
    if (!key.isEmpty()) {
        const QString made = reply.isEmpty() ? QString() : reply.constFirst().value(key).trimmed();
        if (made.isEmpty()) {
            co_return reply;
        }
        fields.insert(key, made);
    }
    co_return co_await execute(kind, next, std::move(query), std::move(fields));
}

QCoro::Task<Rows> WorkspaceEditorHost::execute(EditorKind kind, QString action, QString query, Row fields)
{
    QPointer<WorkspaceEditorHost> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const bool includeEmpty =
        kind == EditorKind::document && (action == u"Document.Close" || action == u"Document.Update");
    const QString comId = writes(action) ? actionId(kind, action, query, fields) : QString();
    const bool edited = !comId.isEmpty() && actionEdited(kind, action);
    Rows rows;
    try {
        rows = co_await service->execute(session, action, query, 0, fields, includeEmpty, comId);
    } catch (const std::exception &e) {
        if (self && !comId.isEmpty()) {
            self->actionFailed(kind, action, comId, e);
        }
        throw;
    }
    if (self && !comId.isEmpty()) {
        self->actionAnswered(kind, action, comId);
    }
    if (self && edited) {
        co_return co_await self->followUp(kind, std::move(action), std::move(query), std::move(fields), std::move(rows));
    }
    co_return rows;
}
