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

QString WorkspaceEditorHost::actionId(EditorKind kind, const QString &action, const QString &query, const Row &fields)
{
    const QString key = QString::number(static_cast<int>(kind)) + QLatin1Char('/') + action;
    return m_actionIds[key].forFields(query, fields);
}

bool WorkspaceEditorHost::retrying(EditorKind kind, const QString &action, const QString &query,
                                   const Row &fields) const
{
    const auto held = m_actionIds.constFind(QString::number(static_cast<int>(kind)) + QLatin1Char('/') + action);
    return held != m_actionIds.cend() && held->heldFor(query, fields);
}

void WorkspaceEditorHost::actionAnswered(EditorKind kind, const QString &action, const QString &comId)
{
    m_actionIds[QString::number(static_cast<int>(kind)) + QLatin1Char('/') + action].confirm(comId);
}

void WorkspaceEditorHost::actionFailed(EditorKind kind, const QString &action, const QString &comId,
                                       const std::exception &failure)
{
    m_actionIds[QString::number(static_cast<int>(kind)) + QLatin1Char('/') + action].settle(failure, comId);
}

QCoro::Task<Rows> WorkspaceEditorHost::execute(EditorKind kind, QString action, QString query, Row fields)
{
    QPointer<WorkspaceEditorHost> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const bool includeEmpty =
        kind == EditorKind::document && (action == u"Document.Close" || action == u"Document.Update");
    const QString comId = writes(action) ? actionId(kind, action, query, fields) : QString();
    Rows rows;
    try {
        rows = co_await service->execute(session, action, std::move(query), 0, std::move(fields), includeEmpty, comId);
    } catch (const std::exception &e) {
        if (self && !comId.isEmpty()) {
            self->actionFailed(kind, action, comId, e);
        }
        throw;
    }
    if (self && !comId.isEmpty()) {
        self->actionAnswered(kind, action, comId);
    }
    co_return rows;
}
