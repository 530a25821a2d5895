/*
 * Sends the editors' writes under an id and keeps those whose outcome is unknown. execute() takes
 * the id from actionId(), sends, and settles it in actionAnswered() or actionFailed(). The latter
 * puts a write that may have been applied among the pending ones, as keepInFlight() does for
 * writes still running. confirmPending() later sends those again under the same id through
 * resendPending(). Ids and last requests are held per editor kind and action, so the newest write
 * of a key replaces the record of the one before it.
 */
#include "office/shell/workspace_editor_host.h"

#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"

#include <QPointer>
#include <QWidget>

// The editors' writes: each carries the id of the user's action, kept until the back end
// answers it, so that a retried write is applied once.
bool WorkspaceEditorHost::writes(const QString &action)
{
    // Decided by name alone: "Document.Line.Create" counts as a write, "Lookup.X" and "X.Read" do
    // not. Any name that fits none of these patterns is treated as a write and gets an id.
    return !(action.endsWith(u".Query") || action.endsWith(u".Read") || action.startsWith(u"Lookup.")
             || action.contains(u".Lookup."));
}

// A kind with value 2 and "Catalog.Save" give "2/Catalog.Save". keepInFlight() takes the key apart
// at the first slash, so the number must stay in front.
QString WorkspaceEditorHost::actionKey(EditorKind kind, const QString &action)
{
    return QString::number(static_cast<int>(kind)) + QLatin1Char('/') + action;
}

QString WorkspaceEditorHost::actionId(EditorKind kind, const QString &action, const QString &query, const Row &fields)
{
    const QString key = actionKey(kind, action);
    // The request is stored beside its id because a failure or a close must later keep exactly
    // what was sent, not what the form holds by then.
    m_sent[key] = SentRequest{query, fields};
    const QString comId = m_actionIds[key].forFields(query, fields);
    m_inFlight.insert(comId, key);
    return comId;
}

WorkspaceEditorHost::~WorkspaceEditorHost()
{
    // An empty prefix matches every key, so no kind of editor is left out.
    keepInFlight(QString());
}

void WorkspaceEditorHost::keepInFlight(const QString &prefix)
{
    for (auto it = m_inFlight.cbegin(); it != m_inFlight.cend(); ++it) {
        const QuenzorActionId id = m_actionIds.value(it.value());
        // m_sent and m_actionIds know only the newest request of a key. An older id still in
        // flight is skipped, as it would otherwise be kept with the newer request's fields.
        if (id.current() != it.key() || !it.value().startsWith(prefix)) {
            continue;
        }
        const SentRequest sent = m_sent.value(it.value());
        // For "2/Catalog.Save" the slash is at 1: the left part gives kind 2 and the rest gives
        // the action.
        const int slash = it.value().indexOf(QLatin1Char('/'));
        m_pending.put({it.value(), it.value().left(slash).toInt(), it.key(), id.target(), id.content(),
                       it.value().mid(slash + 1), sent.query, sent.fields});
    }
}

QString WorkspaceEditorHost::leftInFlightText()
{
    return QStringLiteral("Uma gravação ainda esperava resposta do servidor e pode já ter ficado feita. Ao abrir de "
                          "novo um registo desse tipo, é confirmada sem se repetir.");
}

bool WorkspaceEditorHost::actionEdited(EditorKind kind, const QString &action) const
{
    // constFind leaves the hash alone; operator[] would add an empty id for an action that was
    // never sent.
    const auto found = m_actionIds.constFind(actionKey(kind, action));
    return found != m_actionIds.constEnd() && found->edited();
}

// Names the write that carries the user's later edits once an earlier write is answered. A created
// line must be followed by an update, since a second create would add another line. An empty
// result means no second write is sent.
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

// True only when an id is held for this same query, so a held write on another record does not
// count as a retry.
bool WorkspaceEditorHost::retrying(EditorKind kind, const QString &action, const QString &query) const
{
    const auto held = m_actionIds.constFind(QString::number(static_cast<int>(kind)) + QLatin1Char('/') + action);
    return held != m_actionIds.cend() && held->heldFor(query);
}

// Any answer settles the write: it leaves the running ones, its id is confirmed and its pending
// entry goes, so confirmPending() will not send it again.
void WorkspaceEditorHost::actionAnswered(EditorKind kind, const QString &action, const QString &comId)
{
    const QString key = actionKey(kind, action);
    m_inFlight.remove(comId);
    m_actionIds[key].confirm(comId);
    m_pending.remove(key, comId);
}

void WorkspaceEditorHost::actionFailed(EditorKind kind, const QString &action, const QString &comId,
                                       const std::exception &failure)
{
    const QString key = actionKey(kind, action);
    m_inFlight.remove(comId);
    QuenzorActionId &id = m_actionIds[key];
    // Read before settle(), which may change the current id; the removal below needs to know whose
    // id it was at the time of the failure.
    const bool own = id.current() == comId;
    id.settle(failure, comId);
    // The id is still held, so the outcome is unknown. It is also the key's current one, which
    // makes the request in m_sent the right one to keep.
    if (id.held() && id.current() == comId) {
        const SentRequest sent = m_sent.value(key);
        m_pending.put({key, static_cast<int>(kind), comId, id.target(), id.content(), action, sent.query, sent.fields});
    } else if (own || !QuenzorActionId::mayHaveBeenApplied(failure)) {
        m_pending.remove(key, comId);
    }
    // Otherwise its editor closed while it ran: close() kept it pending, to be confirmed.
}

void WorkspaceEditorHost::confirmPending(EditorKind kind)
{
    for (const OfficePendingWrites::Write &write : m_pending.all()) {
        const bool ownEditors = m_actionIds.value(write.key).current() == write.comId;
        // A write still on its way is settled by its own answer: sent again beside it, its
        // confirmation would drop it from the kept writes before that answer says it may be lost.
        const bool running = m_inFlight.contains(write.comId);
        // Passes over writes of other kinds, those whose id an editor still holds as current, and
        // those already being sent or confirmed.
        if (write.kind != static_cast<int>(kind) || ownEditors || running || m_confirming.contains(write.comId)) {
            continue;
        }
        // Marked before the task starts, so that a second call during the resend does not send the
        // same write again.
        m_confirming.insert(write.comId);
        TaskRunner::run(this, resendPending(write));
    }
}

// Sends a kept write as it was first sent, under its own id, and then tells the clerk the outcome.
// It works on a copy of the write and on locals until the reply is in, since the host may be gone
// by then.
QCoro::Task<void> WorkspaceEditorHost::resendPending(OfficePendingWrites::Write write)
{
    QPointer<WorkspaceEditorHost> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    QPointer<QWidget> workspace(qobject_cast<QWidget *>(parent()));
    const auto kind = static_cast<EditorKind>(write.kind);
    QString outcome = QStringLiteral("Uma gravação que tinha ficado sem resposta foi confirmada: não ficou gravada "
                                     "duas vezes.");
    bool keep = false;
    std::optional<Row> made;
    try {
        if (write.action == u"Entity.Create" || write.action == u"Entity.Update") {
            const Rows reply =
                co_await service->saveEntity(session, write.fields, write.action == u"Entity.Create", write.comId);
            // An empty reply gives an empty code; `made` then stays unset and no record is opened.
            const QString code = reply.isEmpty() ? QString() : reply.constFirst().value(QStringLiteral("Entidade")).trimmed();
            if (!code.isEmpty()) {
                made = Row{{QStringLiteral("Entidade"), code}, {QStringLiteral("Codigo"), code}};
            }
        } else {
            const bool includeEmpty = kind == EditorKind::catalog
                || (kind == EditorKind::document && (write.action == u"Document.Close" || write.action == u"Document.Update"));
            const Rows reply =
                co_await service->execute(session, write.action, write.query, 0, write.fields, includeEmpty, write.comId);
            if (write.action == u"Document.Create") {
                if (const std::optional<QString> number = OfficeRecordRows::savedDocumentNumber(reply)) {
                    made = Row{{QStringLiteral("Documento"), *number}};
                }
            } else if (write.action == u"Catalog.Save" || write.action == u"Category.Save") {
                // These saves are opened from the fields that were sent; the reply is not
                // consulted.
                made = write.fields;
            }
        }
    } catch (const std::exception &e) {
        // When the failure leaves the outcome open, the write stays pending for a later
        // confirmation. Any other failure settles it, and either way the clerk reads the failure's
        // text.
        keep = QuenzorActionId::mayHaveBeenApplied(e);
        outcome = OfficeFailureText::describe(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    // Cleared whatever the outcome, or a write that is kept could not be confirmed again while
    // this host lives.
    m_confirming.remove(write.comId);
    if (!keep) {
        m_pending.remove(write.key, write.comId);
    }
    // The clerk is making a new record of this kind: the one already made opens instead, and
    // what is typed from now on changes it.
    const bool openMade = !keep && made && newRecordShown(kind);
    if (openMade) {
        outcome = QStringLiteral("Uma criação que tinha ficado sem resposta está gravada e foi aberta: não ficou "
                                 "gravada duas vezes.");
    }
    if (workspace) {
        SnackBar::show(workspace, outcome);
    }
    // The list first: an open started before a list load would be dropped by it.
    Q_EMIT loadRequested();
    if (openMade) {
        details(*made);
    }
}

QCoro::Task<Rows> WorkspaceEditorHost::followUp(EditorKind kind, QString action, QString query, Row fields, Rows reply)
{
    const QString next = followUpAction(action);
    if (next.isEmpty()) {
        co_return reply;
    }
    const QString key = followUpKey(action);
    if (!key.isEmpty()) {
        // The update must name the line just made: a reply with " 7 " sends it with 7. With no
        // number the reply is returned as it is and no update goes out.
        const QString made = reply.isEmpty() ? QString() : reply.constFirst().value(key).trimmed();
        if (made.isEmpty()) {
            co_return reply;
        }
        fields.insert(key, made);
    }
    // Goes back through execute(), so the follow-up has its own id and is kept like any other
    // write. For an action that follows itself, the chain ends once actionEdited() is false.
    co_return co_await execute(kind, next, std::move(query), std::move(fields));
}

QCoro::Task<Rows> WorkspaceEditorHost::execute(EditorKind kind, QString action, QString query, Row fields)
{
    QPointer<WorkspaceEditorHost> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const bool includeEmpty =
        kind == EditorKind::document && (action == u"Document.Close" || action == u"Document.Update");
    // Reads get an empty id, which also switches off all the settling below.
    const QString comId = writes(action) ? actionId(kind, action, query, fields) : QString();
    // Must be asked before the answer arrives, because actionAnswered() confirms the id whose
    // state this reads.
    const bool edited = !comId.isEmpty() && actionEdited(kind, action);
    Rows rows;
    try {
        // The arguments are passed without moving them: the failure path and the follow-up still
        // need them.
        rows = co_await service->execute(session, action, query, 0, fields, includeEmpty, comId);
    } catch (const std::exception &e) {
        if (self && !comId.isEmpty()) {
            self->actionFailed(kind, action, comId, e);
        }
        // Rethrown even when the host is gone, so the editor that asked still learns of the
        // failure.
        throw;
    }
    if (self && !comId.isEmpty()) {
        self->actionAnswered(kind, action, comId);
    }
    if (self && edited) {
        // The caller receives the follow-up's result in place of the first reply, and a failure of
        // the follow-up reaches it as well.
        co_return co_await self->followUp(kind, std::move(action), std::move(query), std::move(fields), std::move(rows));
    }
    co_return rows;
}
