/*
 * Names the record behind each editor write, gives the write an id and sends it so that a lost
 * reply can be followed by the same request. execute() works out the record with targetOf(),
 * searches the kept writes for the same request or an earlier one on that record, and sends
 * through sendWrite(), which every resend path reaches too. m_outbox holds what could be stored,
 * m_unkept what could not, and m_inFlight and m_confirming mark the ids being worked on. The
 * object may be destroyed during a co_await, so a QPointer to it is checked before members are
 * used again.
 */
#include "office/shell/office_kept_writes.h"

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "office/shell/office_record_editor.h"
#include "office/shell/office_record_rows.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QWidget>

// The editors' writes: each goes under the id of the record it writes and stays in the outbox
// until the back end answers it, so that a retried write is applied once and no other write is
// ever taken for it.
namespace {
// sideAction() puts this in front of a stored action and ownSide() looks for it, so both have to
// use the same text.
const QString supplierPrefix = QStringLiteral("Supplier.");

// Writes that add a child each time (a file, a payment): never a change of an earlier one.
bool addsChild(const QString &action)
{
    if (action.endsWith(u".Create") || action.endsWith(u".Upload")) {
        return true;
    }
    // When the ending does not tell, the editor's own list decides; an action no editor describes
    // counts as a change.
    const OfficeRecordEditor *editor = officeRecordEditorOf(action);
    return editor && editor->addsChild.contains(action);
}

// The query wins over the fields, which are read only when it is blank. Both are trimmed, so "FT 1
// " and "FT 1" name the same record and a retry still finds its kept write.
QString recordCode(const QString &root, const QString &query, const Row &fields)
{
    const QString named = query.trimmed();
    if (!named.isEmpty()) {
        return named;
    }
    // Records no editor describes are named as articles are.
    const OfficeRecordEditor *editor = officeRecordEditor(root);
    return fields
        .firstNonBlank(editor ? editor->recordKeys : QStringList{QStringLiteral("Referencia"), QStringLiteral("Codigo")})
        .trimmed();
}

// A child row named by no field of its own is named by what was sent about it.
QString childKey(const Row &fields)
{
    const QString line = fields.value(QStringLiteral("Numero_Linha_Documento")).trimmed();
    if (!line.isEmpty()) {
        return line;
    }
    // The key follows the content, so sending the same fields again leads back to the same record
    // name. Sixteen hex digits are the first 8 bytes of the digest.
    const QByteArray digest =
        QCryptographicHash::hash(QuenzorActionId::contentOf(fields).toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(16));
}

// Words the case where neither an answer came nor the outbox kept the write: the record may exist
// already, followed by the outbox's reason. The code must not be INVALID_REQUEST, which
// refusedInWords() would take for a settled write.
QuenzorException notKept(const std::exception &failure, WriteOutbox::Kept kept)
{
    Q_UNUSED(failure);
    return QuenzorException(QStringLiteral("Sem resposta do servidor: o registo pode já ter ficado gravado. ")
                                + WriteOutbox::notKeptText(kept),
                            QStringLiteral("SERVICE_ERROR"));
}
} // namespace

// The service must not be null, as its endpoint is read here. The outbox owner is built from
// m_session because the parameter has been moved from by then, which relies on m_session being
// declared before m_outbox.
OfficeKeptWrites::OfficeKeptWrites(QuenzorService *service, QuenzorSession session, const WorkspaceScreenState *state,
                                   QWidget *workspace, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_state(state)
    , m_workspace(workspace)
    , m_outbox(WriteOutbox::Owner{QStringLiteral("office"), service->endpoint().toString(), m_session.company,
                                  m_session.user})
{
}

// Writes still waiting for their answer stay kept: they may be applied all the same.
OfficeKeptWrites::~OfficeKeptWrites() = default;

// Tells reads by their names alone, and whatever does not match is a write. A new read action with
// another ending would therefore be given an id and kept in the outbox.
bool OfficeKeptWrites::writes(const QString &action)
{
    return !(action.endsWith(u".Query") || action.endsWith(u".Read") || action.startsWith(u"Lookup.")
             || action.contains(u".Lookup."));
}

OfficeKeptWrites::WriteTarget OfficeKeptWrites::targetOf(const QString &action, const QString &query,
                                                               const Row &fields)
{
    QStringList parts = QuenzorService::withoutSide(action).split(QLatin1Char('.'));
    // The verb is taken off before the root, so what remains in parts is the child path, empty for
    // an action on the record itself. An action without a dot has no verb and is all root.
    const QString verb = parts.size() > 1 ? parts.takeLast() : QString();
    const QString root = parts.takeFirst();
    if (parts.isEmpty()) {
        if (verb == u"Create") {
            return WriteTarget{root + QStringLiteral("/new/"), true, true};
        }
        return WriteTarget{root + QLatin1Char('/') + recordCode(root, query, fields), false, false};
    }
    const QString parent = root + QLatin1Char('/') + recordCode(root, query, fields) + QLatin1Char('/')
        + parts.join(QLatin1Char('.'));
    if (addsChild(QuenzorService::withoutSide(action))) {
        return WriteTarget{parent + QStringLiteral("/new/"), true, false};
    }
    // A save by key of a child the record has once (a discount) is that child's.
    if (verb == u"Save") {
        return WriteTarget{parent, false, false};
    }
    return WriteTarget{parent + QLatin1Char('/') + childKey(fields), false, false};
}

// Only actions the editor lists in sendsEmptied pass their empty fields on, which is how a value
// the clerk cleared can reach the back end.
bool OfficeKeptWrites::includeEmptyFor(const QString &action)
{
    const OfficeRecordEditor *editor = officeRecordEditorOf(action);
    return editor && editor->sendsEmptied.contains(QuenzorService::withoutSide(action));
}

// The prefix is added only when the service is on supplier documents and the action has a supplier
// side. Kept writes are stored and compared under this name, so lookups must go through here too.
QString OfficeKeptWrites::sideAction(const QString &action) const
{
    const QString plain = action.trimmed();
    if (m_service->supplierDocuments() && officeActionSupplierSided(plain)) {
        return supplierPrefix + plain;
    }
    return plain;
}

// A prefixed write belongs here only while the service is on supplier documents. An unprefixed one
// is turned away only when its action has a supplier side and the service is on it; actions
// without sides belong to both.
bool OfficeKeptWrites::ownSide(const OutboxWrite &write) const
{
    if (write.action.startsWith(supplierPrefix)) {
        return m_service->supplierDocuments();
    }
    return !(officeActionSupplierSided(write.action) && m_service->supplierDocuments());
}

// An empty id is what m_formCreate yields for a form with no pending create, so it finds nothing.
std::optional<OutboxWrite> OfficeKeptWrites::held(const QString &comId) const
{
    if (comId.isEmpty()) {
        return std::nullopt;
    }
    if (const auto found = m_unkept.constFind(comId); found != m_unkept.cend()) {
        return *found;
    }
    return m_outbox.byComId(comId);
}

// m_inFlight covers the send itself; m_confirming also covers the time before and after it in a
// resend, so both have to be asked.
bool OfficeKeptWrites::busyWith(const QString &comId) const
{
    return m_inFlight.contains(comId) || m_confirming.contains(comId);
}

// The content is not compared, unlike in keptWrite(). For a create the target is only a prefix, so
// any kept create of that kind under the same parent answers true.
bool OfficeKeptWrites::keeps(const QString &action, const QString &query, const Row &fields) const
{
    const WriteTarget target = targetOf(action, query, fields);
    const QString side = sideAction(action);
    for (const OutboxWrite &write : m_outbox.all(side) + m_unkept.values()) {
        // m_unkept holds writes of every action, so the action has to be compared here as well.
        if (write.action == side
            && (write.record == target.record || (target.create && write.record.startsWith(target.record)))) {
            return true;
        }
    }
    return false;
}

// All three must agree: the action with its side, the record and the exact request. One edited
// field makes another request and finds nothing, so callers pass the fields as they were first
// sent.
std::optional<OutboxWrite> OfficeKeptWrites::keptWrite(const QString &action, const QString &query,
                                                       const Row &fields) const
{
    const QString side = sideAction(action);
    const WriteTarget target = targetOf(action, query, fields);
    const QString request = OutboxWrite::officeRequest(query, fields);
    for (const OutboxWrite &write : m_outbox.all(side) + m_unkept.values()) {
        const bool onRecord = target.create ? write.record.startsWith(target.record) : write.record == target.record;
        if (write.action == side && onRecord && write.request == request) {
            return write;
        }
    }
    return std::nullopt;
}

// Decides whether a write is settled or stays kept. An exception of any other type says nothing
// about what the back end did, so it counts as no answer.
bool OfficeKeptWrites::refusedInWords(const std::exception &failure)
{
    const auto *known = dynamic_cast<const QuenzorException *>(&failure);
    if (!known) {
        return false;
    }
    // A request this program could not even form is settled too: sending it again changes nothing.
    return KeptWriteRule::isRefusal(*known) || (!known->fromServer && known->code == u"INVALID_REQUEST");
}

// Turns every failure into a QuenzorException, the type the refusal test in settleKept() takes.
// Anything foreign becomes CONNECTION, so it cannot pass for the locally raised INVALID_REQUEST
// that settles a write.
QCoro::Task<Rows> OfficeKeptWrites::resendAsSent(OutboxWrite write)
{
    std::optional<QuenzorException> failure;
    try {
        co_return co_await sendWrite(std::move(write));
    } catch (const QuenzorException &e) {
        failure = e;
    } catch (...) {
        failure = QuenzorException(QStringLiteral("Sem resposta do servidor."), QStringLiteral("CONNECTION"));
    }
    throw *failure;
}

QCoro::Task<KeptWriteRule::Answer> OfficeKeptWrites::settleKept(OutboxWrite write, Show show)
{
    QPointer<OfficeKeptWrites> self(this);
    const QString comId = write.comId;
    if (busyWith(comId)) {
        // On its way already: no answer yet, and nothing goes beside it.
        KeptWriteRule::Answer waiting;
        waiting.write = write;
        waiting.sentence = KeptWriteRule::unansweredText();
        co_return waiting;
    }
    // Marked for the whole settlement and not just for the send, so a second settleKept() or
    // keptChangeOn() passes over this write until the answer is complete.
    m_confirming.insert(comId);
    KeptWriteRule::Resend resend;
    // The callback may run after this object is gone; it then reports a connection failure, which
    // leaves the write unanswered.
    resend.send = [self](OutboxWrite kept) -> QCoro::Task<Rows> {
        if (!self) {
            throw QuenzorException(QStringLiteral("Sem resposta do servidor."), QStringLiteral("CONNECTION"));
        }
        return self->resendAsSent(std::move(kept));
    };
    resend.show = std::move(show);
    resend.refusal = [](const QuenzorException &failure) { return refusedInWords(failure); };
    const KeptWriteRule::Answer answer = co_await KeptWriteRule::settleByItsId(m_outbox, std::move(write), resend);
    if (self) {
        m_confirming.remove(comId);
        if (answer.answer != KeptWriteAnswer::unanswered) {
            m_unkept.remove(comId);
        }
    }
    co_return answer;
}

// Collects this side's writes first and then settles them one by one, because each answer takes a
// write out of the outbox. An empty result means nothing was kept on the record.
QCoro::Task<QList<KeptWriteRule::Answer>> OfficeKeptWrites::settleKeptOn(QString editor, QString code, Show show)
{
    QPointer<OfficeKeptWrites> self(this);
    const QString record = editor + QLatin1Char('/') + code.trimmed();
    QList<OutboxWrite> kept;
    for (const OutboxWrite &write : KeptWriteRule::keptOn(m_outbox, record)) {
        if (ownSide(write)) {
            kept.append(write);
        }
    }
    QList<KeptWriteRule::Answer> answers;
    for (const OutboxWrite &write : kept) {
        answers.append(co_await settleKept(write, show));
        // A later write must not overtake one whose outcome is unknown, so the rest stay kept for
        // another try.
        if (!self || answers.constLast().answer == KeptWriteAnswer::unanswered) {
            break;
        }
    }
    co_return answers;
}

// Turns the reply to a create into a change of the row it made. If the reply names row "A1" and
// the first key is Codigo, the fields get Codigo = "A1", and an empty query becomes "A1" too.
// Without a row, a key or a name nothing is sent, and the caller gets no value.
QCoro::Task<std::optional<Rows>> OfficeKeptWrites::changeOfMade(QString editor, QString changeAction, QString query,
                                                                Row fields, Rows reply, QStringList rowKeys)
{
    const QString row = reply.isEmpty() || rowKeys.isEmpty() ? QString()
                                                             : OfficeRecordRows::presentText(reply.constFirst(), rowKeys);
    if (row.isEmpty()) {
        co_return std::nullopt;
    }
    fields.insert(rowKeys.constFirst(), row);
    if (query.isEmpty()) {
        query = row;
    }
    // Goes through execute() so that the change gets its own id and is kept like any other write.
    co_return co_await execute(std::move(editor), std::move(changeAction), std::move(query), std::move(fields));
}

// Has three early or partial ends the caller must tell apart: notKept when no stored create
// matches, an answer other than applied when the create did not go through, and rowUnnamed when it
// did but its reply named no row. The change is sent only after the create is applied.
QCoro::Task<KeptCorrectionAnswer> OfficeKeptWrites::correctKeptCreate(QString editor, KeptCreateCorrection correction)
{
    QPointer<OfficeKeptWrites> self(this);
    KeptCorrectionAnswer out;
    const std::optional<OutboxWrite> create =
        keptWrite(correction.createAction, correction.query, correction.createFields);
    if (!create) {
        out.notKept = true;
        co_return out;
    }
    out.create = co_await settleKept(*create, Show());
    if (!self || out.create.answer != KeptWriteAnswer::applied) {
        co_return out;
    }
    out.changed = co_await changeOfMade(std::move(editor), correction.changeAction, correction.query,
                                        std::move(correction.changeFields), out.create.reply, correction.rowKeys);
    out.rowUnnamed = !out.changed.has_value();
    co_return out;
}

QString OfficeKeptWrites::stampFor(const QString &editor, const QString &record) const
{
    const OpenRecord *open = m_state->openOf(editor);
    const OfficeRecordEditor *described = officeRecordEditor(editor);
    const QString name = open && described ? described->recordOf(*open) : QString();
    // The slash keeps "Document/FT 10" from taking the stamp of an open "Document/FT 1". A null
    // result becomes an empty stamp in sendWrite().
    if (name.isEmpty() || !(record == name || record.startsWith(name + QLatin1Char('/')))) {
        return QString();
    }
    return open->row.value(QStringLiteral("Data_Alteracao")).trimmed();
}

// The one place where a write goes out and is settled. It stores the write before sending, so a
// reply lost at any point leaves something to send again, and removes it only on success or
// refusal. The members it needs are copied first because the send must be settled in the outbox
// even if this object is gone by then.
QCoro::Task<Rows> OfficeKeptWrites::sendWrite(OutboxWrite write)
{
    QPointer<OfficeKeptWrites> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const WriteOutbox outbox = m_outbox;
    const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(write.request);
    // A stored request that cannot be read back could never be sent, so it leaves the outbox
    // instead of blocking its record.
    if (!request) {
        outbox.settle(write.comId);
        throw QuenzorException(QStringLiteral("Pedido Quenzor inválido."), QStringLiteral("INVALID_REQUEST"));
    }
    if (write.stamp.isNull()) {
        write.stamp = QStringLiteral(""); // no stamp is an empty one, not an unknown one
    }
    // Has to be worked out before keep() and the insert below, which make the id known. The
    // refusal test further down takes it into account.
    const bool firstTry = !outbox.byComId(write.comId) && !m_unkept.contains(write.comId);
    const WriteOutbox::Kept kept = outbox.keep(write);
    // Held in memory instead, under the same id, so a retry while this object lives still goes out
    // as the same write.
    if (kept != WriteOutbox::Kept::kept) {
        m_unkept.insert(write.comId, write);
    }
    m_inFlight.insert(write.comId);
    const QString action = QuenzorService::withoutSide(write.action);
    const OfficeRecordEditor *editor = officeRecordEditorOf(action);
    // Actions in savedWhole go through saveEntity(), which gets the fields and a create flag but
    // not the query.
    const bool whole = editor && editor->savedWhole.contains(action);
    Rows rows;
    std::optional<QuenzorException> unkeptFailure;
    try {
        if (whole) {
            rows = co_await service->saveEntity(session, request->fields, action.endsWith(u".Create"), write.comId);
        } else {
            rows = co_await service->execute(session, action, request->query, 0, request->fields,
                                             includeEmptyFor(action), write.comId);
        }
    } catch (const std::exception &e) {
        const auto *known = dynamic_cast<const QuenzorException *>(&e);
        // An exception that is not a QuenzorException leaves this true, so the write stays kept.
        const bool unanswered = !refusedInWords(e) && !(known && KeptWriteRule::isRefusal(*known, firstTry));
        if (self) {
            m_inFlight.remove(write.comId);
            if (!unanswered) {
                m_unkept.remove(write.comId);
            }
        }
        if (!unanswered) {
            // A refusal is an answer: nothing is left to send again.
            outbox.settle(write.comId);
            throw;
        }
        // With a stored copy the original failure is enough, since the write can be sent again
        // later. Otherwise the clerk is told that it was not kept.
        if (kept == WriteOutbox::Kept::kept) {
            throw;
        }
        unkeptFailure = notKept(e, kept);
    }
    if (unkeptFailure) {
        throw *unkeptFailure;
    }
    outbox.settle(write.comId);
    if (self) {
        m_inFlight.remove(write.comId);
        m_unkept.remove(write.comId);
    }
    co_return rows;
}

// Reached when a form's create was edited before its retry. For root Document, the edited fields
// go as Document.Update on the row named by the create's reply. That update is not a main create,
// so the nested execute() cannot come back here. The caller gets the create's reply, not the
// update's.
QCoro::Task<Rows> OfficeKeptWrites::sendFollowUp(QString editor, QString action, Row fields, Rows reply)
{
    const OfficeRecordEditor *made = officeRecordEditorOf(action);
    if (!made || made->createdKeys.isEmpty() || action != made->root + QStringLiteral(".Create")) {
        co_return reply;
    }
    // What the clerk changed since the first try goes as a change of the record it made.
    co_await changeOfMade(std::move(editor), made->root + QStringLiteral(".Update"), QString(), std::move(fields), reply,
                          made->createdKeys);
    co_return reply;
}

QCoro::Task<Rows> OfficeKeptWrites::execute(QString editor, QString action, QString query, Row fields)
{
    if (!writes(action)) {
        // A read sends what it is given, empty fields left out.
        co_return co_await m_service->execute(m_session, action, query, 0, fields, false);
    }
    QPointer<OfficeKeptWrites> self(this);
    const QString side = sideAction(action);
    const QString request = OutboxWrite::officeRequest(query, fields);
    const WriteTarget target = targetOf(action, query, fields);
    // The id and stamp stay blank until it is certain that this goes out as a new write; a retry
    // uses the kept write's own.
    OutboxWrite write{target.record, side, QString(), request, QString(), 0};

    // The kept write of this very record: sent again as first sent, under its id.
    std::optional<OutboxWrite> retry;
    QList<OutboxWrite> earlier;
    // A form's pending create is found by its id and not by its content, so it is recognised even
    // after the clerk has edited the form.
    if (target.main) {
        retry = held(m_formCreate.value(editor));
        if (retry && retry->request != request && busyWith(retry->comId)) {
            retry.reset();
        }
    }
    if (!retry) {
        for (const OutboxWrite &kept : m_outbox.all(side) + m_unkept.values()) {
            const bool mine = kept.action == side
                && (target.create ? kept.record.startsWith(target.record) : kept.record == target.record);
            if (!mine) {
                continue;
            }
            // The same request again (a double click, a retry), even while the first is on its
            // way: the same id, so the back end applies it once.
            if (kept.request == request) {
                retry = kept;
                break;
            }
            if (busyWith(kept.comId)) {
                continue;
            }
            // A main create with other content makes a separate record, so it need not wait for
            // this one; resendKeptCreates() takes care of that.
            if (!target.main) {
                earlier.append(kept);
            }
        }
    }
    if (retry && retry->request == request) {
        co_return co_await sendWrite(*retry);
    }
    if (retry) {
        // The form's own create, edited since: that create as it was, then the edit.
        const Rows reply = co_await sendWrite(*retry);
        if (!self) {
            co_return reply;
        }
        // Forgotten before the change is sent: the create has its answer, and if the change fails
        // the next save must not start from that create again.
        m_formCreate.remove(editor);
        co_return co_await sendFollowUp(editor, QuenzorService::withoutSide(action), std::move(fields), reply);
    }
    // An earlier write of another child, or the earlier state of this record, goes first as
    // itself: its stored answer is never taken for this one's.
    for (const OutboxWrite &kept : earlier) {
        bool waiting = false;
        try {
            co_await sendWrite(kept);
        } catch (const std::exception &e) {
            // A refusal of the earlier write ends this call too. sendWrite() has settled the
            // refused one, and the new write was never sent, so saving again starts without it.
            if (refusedInWords(e)) {
                throw;
            }
            waiting = true;
        }
        if (waiting) {
            // This write waits for the earlier one's answer: it was not sent.
            throw QuenzorException(KeptWriteRule::unansweredText(), QStringLiteral("KEPT_WAITING"));
        }
        if (!self) {
            co_return Rows();
        }
    }
    write.comId = QuenzorActionId::make();
    // The id completes the name, for instance "Document/new/" plus the id, so two creates of the
    // same kind never share a record. That is why creates are searched by prefix.
    if (target.create) {
        write.record += write.comId;
    }
    write.stamp = stampFor(editor, write.record);
    // Set before the send: if that throws, the removal below is skipped and the next save of this
    // form finds its unanswered create here.
    if (target.main) {
        m_formCreate.insert(editor, write.comId);
    }
    const Rows reply = co_await sendWrite(write);
    if (self && target.main) {
        m_formCreate.remove(editor);
    }
    co_return reply;
}

void OfficeKeptWrites::formClosed(const QString &editor)
{
    m_formCreate.remove(editor);
}

// Resends two kinds of kept create when a record opens: main creates of this editor, whatever
// record is opened, and child creates below the given record. With "Document/FT 1" the second kind
// covers "Document/FT 1/Line/new/" plus an id. An empty record leaves only the first.
void OfficeKeptWrites::resendKeptCreates(const QString &editor, const QString &record)
{
    const QString ownForm = m_formCreate.value(editor);
    for (const OutboxWrite &write : m_outbox.all()) {
        const OfficeRecordEditor *of = officeRecordEditorOf(write.action);
        // A create belonging to a form still open is left out, because that form's next save sends
        // it with any edits following.
        if (!ownSide(write) || !of || of->root != editor || busyWith(write.comId) || write.comId == ownForm) {
            continue;
        }
        // Blank query and fields will do: a main create's target holds no code, and for other
        // actions only the main flag is looked at.
        const WriteTarget target = targetOf(write.action, QString(), Row());
        const bool mainCreate = target.main && write.record.startsWith(target.record);
        const bool childCreate = !record.isEmpty() && write.record.startsWith(record + QLatin1Char('/'))
            && write.record.contains(u"/new/");
        if (!mainCreate && !childCreate) {
            continue;
        }
        // Marked before the task starts, so opening the record again at once does not send the
        // same create twice.
        m_confirming.insert(write.comId);
        TaskRunner::run(this, resendCreate(write));
    }
}

// Runs in the background with no caller to catch a failure, so each outcome becomes a sentence in
// the snack bar. A create left unanswered again is still in the outbox. The signal is sent in both
// cases.
QCoro::Task<void> OfficeKeptWrites::resendCreate(OutboxWrite write)
{
    QPointer<OfficeKeptWrites> self(this);
    QPointer<QWidget> workspace = m_workspace;
    QString outcome = QStringLiteral("Uma criação que tinha ficado sem resposta foi confirmada: não ficou gravada "
                                     "duas vezes.");
    try {
        co_await sendWrite(write);
    } catch (...) {
        outcome = OfficeFailureText::describe(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    m_confirming.remove(write.comId);
    if (workspace) {
        SnackBar::show(workspace, outcome);
    }
    Q_EMIT keptCreateResent();
}

// Looks only in the outbox and returns the first match. Creates are left out by their "/new/"
// part, since resendKeptCreates() handles them.
std::optional<OutboxWrite> OfficeKeptWrites::keptChangeOn(const QString &record) const
{
    if (record.isEmpty()) {
        return std::nullopt;
    }
    for (const OutboxWrite &kept : m_outbox.all()) {
        const bool onRecord = kept.record == record || kept.record.startsWith(record + QLatin1Char('/'));
        if (onRecord && ownSide(kept) && !kept.record.contains(u"/new/") && !busyWith(kept.comId)) {
            return kept;
        }
    }
    return std::nullopt;
}

// The failure is held back until the busy mark is cleared; otherwise keptChangeOn() would go on
// passing over a write that is still kept.
QCoro::Task<Rows> OfficeKeptWrites::resendKeptChange(OutboxWrite write)
{
    QPointer<OfficeKeptWrites> self(this);
    const QString comId = write.comId;
    m_confirming.insert(comId);
    std::exception_ptr failure;
    Rows answer;
    try {
        answer = co_await sendWrite(std::move(write));
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        m_confirming.remove(comId);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return answer;
}

// Clears both places, as the write may be in either. Nothing is sent, so whatever the back end
// already applied stays.
void OfficeKeptWrites::discard(const QString &comId)
{
    m_outbox.settle(comId);
    m_unkept.remove(comId);
}

