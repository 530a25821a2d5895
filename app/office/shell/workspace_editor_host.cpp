/*
 * Joins the shown module, the workspace's one open record and the kept writes. Opening a record
 * goes through details() or openRead() to show(), which stores it in the shared screen state and
 * notifies; buildEditor() later turns that state into a widget. callbacks() gives an editor its
 * lookups, writes and close, and each write passes through OfficeKeptWrites. close() undoes the
 * opening in a fixed order: kept writes first, then the state, then the module. Work that outlives
 * a suspension or a stored callback checks a QPointer before it touches the host again.
 */
#include "office/shell/workspace_editor_host.h"

#include "controls/unavailable_page.h"
#include "core/client/no_answer.h"
#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "office/shell/office_kept_writes.h"
#include "office/shell/office_module.h"
#include "office/shell/office_record_editor.h"
#include "office/shell/office_record_rows.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Gives settleKept a task to return when nothing is kept, so that both branches of its choice have
// the same type. The default answer stands for "unanswered, names no write".
QCoro::Task<KeptWriteRule::Answer> notKeptAnswer()
{
    co_return KeptWriteRule::Answer();
}

// An empty list tells the caller of settleRecord that no kept write was settled.
QCoro::Task<QList<KeptWriteRule::Answer>> noAnswers()
{
    co_return QList<KeptWriteRule::Answer>();
}

// The flag has to be set here: a default KeptCorrectionAnswer has notKept false and would read as
// a create that was still kept.
QCoro::Task<KeptCorrectionAnswer> notKeptCorrection()
{
    KeptCorrectionAnswer out;
    out.notKept = true;
    co_return out;
}

// The record of `code` among the rows a read gave: the first when no identity is given (a read by
// query), else the row whose identity is the code; none when no row is.
std::optional<Row> recordIn(const Rows &read, const QStringList &identity, const QString &code)
{
    for (const Row &row : read) {
        // Both sides are trimmed, so a code " 12 " finds the row whose identity is "12". With an
        // empty identity the first row is taken without any comparison.
        if (identity.isEmpty() || row.firstNonBlank(identity).trimmed() == code.trimmed()) {
            return row;
        }
    }
    return std::nullopt;
}

} // namespace

// The workspace is the QObject parent, so the host goes when the workspace goes. m_writes is built
// from m_session, not from the parameter, which has been moved from by then; this relies on
// m_session being declared before m_writes.
WorkspaceEditorHost::WorkspaceEditorHost(QuenzorService *service, QuenzorSession session, WorkspaceScreenState *state,
                                         QWidget *workspace)
    : QObject(workspace)
    , m_service(service)
    , m_session(std::move(session))
    , m_state(state)
    , m_writes(new OfficeKeptWrites(service, m_session, state, workspace, this))
{
    // A create that was sent again can add a row to the list, so the signal is passed on as a
    // request to load it.
    connect(m_writes, &OfficeKeptWrites::keptCreateResent, this, &WorkspaceEditorHost::loadRequested);
    // A damaged outbox file was moved aside when it was opened: said once, as the workspace opens.
    const QString damaged = WriteOutbox::takeDamagedNotice();
    if (!damaged.isEmpty() && workspace) {
        QPointer<QWidget> anchor(workspace);
        // The zero timer puts the message off until the event loop runs, after this constructor
        // has returned. The timer is dropped if the host is destroyed first, and the anchor is
        // checked because the workspace may be on its way out.
        QTimer::singleShot(0, this, [anchor, damaged] {
            if (anchor) {
                SnackBar::show(anchor, damaged, std::chrono::seconds(10));
            }
        });
    }
}

// Writes still waiting for their answer stay pending: they may be applied all the same.
WorkspaceEditorHost::~WorkspaceEditorHost() = default;

bool WorkspaceEditorHost::writesInFlight() const
{
    return m_writes->inFlight();
}

QString WorkspaceEditorHost::leftInFlightText()
{
    return QStringLiteral("Uma gravação ainda esperava resposta do servidor e pode já ter ficado feita. Ao abrir de "
                          "novo esse registo, é-lhe oferecido enviá-la outra vez, sem a repetir.");
}

QString WorkspaceEditorHost::keptChangeText()
{
    return QStringLiteral("Uma alteração deste registo ficou sem resposta do servidor e pode não ter ficado gravada.");
}

const WriteOutbox &WorkspaceEditorHost::outbox() const
{
    return m_writes->outbox();
}

QCoro::Task<Rows> WorkspaceEditorHost::execute(QString editor, QString action, QString query, Row fields)
{
    return m_writes->execute(std::move(editor), std::move(action), std::move(query), std::move(fields));
}

bool WorkspaceEditorHost::keeps(const QString &action, const QString &query, const Row &fields) const
{
    return m_writes->keeps(action, query, fields);
}

// Null until the owner has set moduleAt, or when the selected index has no module. Callers must
// test the result.
OfficeModule *WorkspaceEditorHost::shownModule() const
{
    return moduleAt ? moduleAt(m_state->selectedModule) : nullptr;
}

// Nothing is done on success, since the task shows its own result. On failure, loading is cleared
// before the state notifies, so listeners see the error text and the end of loading together.
void WorkspaceEditorHost::run(QCoro::Task<void> task)
{
    std::function<void()> done = [] {};
    std::function<void(std::exception_ptr)> failed = [this](std::exception_ptr error) {
        m_state->loading = false;
        m_state->errorText = OfficeFailureText::describe(error);
        m_state->notify();
    };
    TaskRunner::run<void>(this, std::move(task), std::move(done), std::move(failed));
}

// Taps travel from the list to details(), and scroll requests travel back from show(). Each list
// needs to be attached once, as a second call would connect the signals again.
void WorkspaceEditorHost::attach(WorkspaceListContent *list)
{
    connect(list, &WorkspaceListContent::rowActivated, this, &WorkspaceEditorHost::details);
    connect(this, &WorkspaceEditorHost::scrollToTopRequested, list, &WorkspaceListContent::scrollToTop);
    list->setEditorHost(this);
}

QString WorkspaceEditorHost::editorKey() const
{
    OfficeModule *module = shownModule();
    const QString editor = module ? module->description().editor : QString();
    const OpenRecord *open = m_state->openOf(editor);
    const OfficeRecordEditor *described = officeRecordEditor(editor);
    // Needs both an open record belonging to the shown module's editor and a description of that
    // editor. A record opened by another module's editor therefore gives an empty key here.
    return open && described ? described->key(open->row, open->isNew) : QString();
}

// Returns null when the shown module's editor has no open record or no description. Otherwise the
// caller gets a widget under `parent`: the module's editor, that editor under an offer of its kept
// change, or the unavailable panel.
QWidget *WorkspaceEditorHost::buildEditor(QWidget *parent)
{
    OfficeModule *module = shownModule();
    const QString editor = module ? module->description().editor : QString();
    const OpenRecord *shown = m_state->openOf(editor);
    const OfficeRecordEditor *described = officeRecordEditor(editor);
    if (!shown || !described) {
        return nullptr;
    }
    // A copy, because `shown` points into the screen state and the calls below should not depend
    // on that state staying as it is.
    const OpenRecord open = *shown;
    const QString record = described->recordOf(open);
    // Kept creates are sent again without asking, whereas a kept change waits for the clerk's
    // choice in the offer below.
    m_writes->resendKeptCreates(editor, record);
    if (QWidget *panel = module->editor(open)) {
        // A change of this record left unanswered is offered here, and nowhere else.
        if (const std::optional<OutboxWrite> kept = m_writes->keptChangeOn(record)) {
            panel = offerKeptChange(panel, open, *kept);
        }
        // Done after the offer, which may have wrapped the editor in a box: it is the outermost
        // widget that must get the parent.
        panel->setParent(parent);
        return panel;
    }
    // This editor is not part of this build: say so and lead back to the list.
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("editorUnavailable"));
    auto *column = new QVBoxLayout(box);
    column->addStretch();
    column->addWidget(UnavailablePage::panel(module->description().label, box));
    auto *back = new QPushButton(QStringLiteral("Voltar"), box);
    back->setObjectName(QStringLiteral("editorUnavailableBack"));
    // The box is the connection's context, so the handler goes with the panel. The editor name is
    // captured because another module may be selected by the time of the click.
    connect(back, &QPushButton::clicked, box, [this, editor] { close(editor); });
    column->addWidget(back, 0, Qt::AlignCenter);
    column->addStretch();
    return box;
}

// Closes the record by editor name, even when another module is shown. The kept writes are told
// before the state drops the record, and the module or the listeners hear of it last, when the
// record is already closed.
void WorkspaceEditorHost::close(const QString &editor)
{
    // What the closed form left unanswered stays in the outbox, no longer its next save's.
    m_writes->formClosed(editor);
    m_state->closeRecord(editor);
    OfficeModule *module = shownModule();
    // The shown module follows the close itself when the editor is its own. For another module's
    // editor only the state's listeners are told.
    if (module && module->description().editor == editor) {
        module->editorClosed();
    } else {
        m_state->notify();
    }
}

void WorkspaceEditorHost::closeShown()
{
    OfficeModule *module = shownModule();
    // A module without an editor name has nothing to close.
    if (module && !module->description().editor.isEmpty()) {
        close(module->description().editor);
    }
}

void WorkspaceEditorHost::details(Row row)
{
    if (OfficeModule *module = shownModule()) {
        module->activate(std::move(row));
    }
}

// Ends in show() with the list row, or with that row joined to what was read. The screen state is
// not touched until the read has ended, so the earlier record stays open meanwhile.
QCoro::Task<void> WorkspaceEditorHost::openRead(QString editor, Row row)
{
    const OfficeRecordEditor *described = officeRecordEditor(editor);
    if (described && described->readAction.isEmpty()) {
        show(editor, std::move(row), false);
        co_return;
    }
    const QString code = described ? row.firstNonBlank(described->identityKeys) : QString();
    // Without a description or an identity in the row there is nothing to read by, and nothing is
    // opened.
    if (code.isEmpty()) {
        co_return;
    }
    // Taken before the suspension: the host may be destroyed while the read runs, and every path
    // after it checks this pointer first.
    QPointer<WorkspaceEditorHost> self(this);
    const auto joinRead = described->joinRead;
    std::optional<Row> opened;
    try {
        const std::optional<Row> read = co_await readRecord(editor, code);
        if (!self) {
            co_return;
        }
        // The list row stands alone when the read finds no record. It also does when the editor
        // has no joinRead, in which case the values read are not used.
        opened = !read || !joinRead ? row : joinRead(row, *read);
    } catch (const QuenzorException &) {
        // Only a QuenzorException falls back to the list row; any other exception ends the task
        // and reaches its caller.
        if (!self) {
            co_return;
        }
        opened = row;
    }
    show(editor, std::move(*opened), false);
}

// Reads in one of two ways: an empty readKey sends the code as the query text, otherwise the code
// goes as the field that readKey names. A blank code or an editor without a read action gives no
// record and sends nothing.
QCoro::Task<std::optional<Row>> WorkspaceEditorHost::readRecord(QString editor, QString code)
{
    const OfficeRecordEditor *described = officeRecordEditor(editor);
    std::optional<Row> found;
    if (described && !described->readAction.isEmpty() && !code.trimmed().isEmpty()) {
        const QString readKey = described->readKey;
        // Left empty for a read by query, which makes recordIn() take the first row. A read by
        // field is matched on the identity instead, so rows of other records in the reply are
        // passed over.
        const QStringList identity = readKey.isEmpty() ? QStringList() : described->identityKeys;
        Rows read;
        if (readKey.isEmpty()) {
            read = co_await m_service->query(m_session, described->readAction, code);
        } else {
            Row named;
            named.insert(readKey, code.trimmed());
            read = co_await m_service->execute(m_session, described->readAction, QString(), 0, std::move(named));
        }
        found = recordIn(read, identity, code);
    }
    co_return found;
}

// The record is stored before listeners are notified, because they look it up in the state, and
// the scroll is asked for last. A name without a description leaves the open record as it was, yet
// still notifies and scrolls.
void WorkspaceEditorHost::show(const QString &editor, Row row, bool isNew)
{
    // One record is open at a time, whichever module's editor shows it.
    if (officeRecordEditor(editor)) {
        m_state->openRecord = OpenRecord{editor, std::move(row), isNew};
    }
    m_state->notify();
    Q_EMIT scrollToTopRequested();
}

// The editor may hold these functions longer than the host lives, so they capture guarded pointers
// and give a neutral result once the target is gone. The task-returning lambdas are not coroutines
// themselves: they return another function's task, so no suspended frame depends on their
// captures.
WorkspaceEditorCallbacks WorkspaceEditorHost::callbacks(const QString &editor, const Row &row, bool isNew)
{
    Q_UNUSED(row);
    Q_UNUSED(isNew);
    QPointer<WorkspaceEditorHost> self(this);
    WorkspaceEditorCallbacks out;
    out.lookup = [self, editor](QString action, QString query) -> QCoro::Task<Rows> {
        return self ? self->lookup(editor, std::move(action), std::move(query)) : noAnswerTask<Rows>();
    };
    const OfficeRecordEditor *described = officeRecordEditor(editor);
    // An editor whose description has `executes` false gets an empty `execute`, so it must test
    // for it. One without a description does get it, and executeChild is set for both.
    if (!described || described->executes) {
        out.execute = [self, editor](QString action, QString query, Row fields) -> QCoro::Task<Rows> {
            return self ? self->execute(editor, std::move(action), std::move(query), std::move(fields)) : noAnswerTask<Rows>();
        };
    }
    QPointer<OfficeKeptWrites> writes(m_writes);
    out.executeChild = [writes, editor](QString action, QString query, Row fields) -> QCoro::Task<Rows> {
        return writes ? writes->execute(editor, std::move(action), std::move(query), std::move(fields)) : noAnswerTask<Rows>();
    };
    out.settleKept = [writes](QString action, QString query, Row fields, KeptShow show) -> QCoro::Task<KeptWriteRule::Answer> {
        // `kept` can hold a value only if `writes` was alive, which is why the next line uses the
        // pointer without testing it again.
        const std::optional<OutboxWrite> kept = writes ? writes->keptWrite(action, query, fields) : std::nullopt;
        return kept ? writes->settleKept(*kept, std::move(show)) : notKeptAnswer();
    };
    out.settleRecord = [writes, editor](QString query, KeptShow show) -> QCoro::Task<QList<KeptWriteRule::Answer>> {
        return writes ? writes->settleKeptOn(editor, std::move(query), std::move(show)) : noAnswers();
    };
    out.correctKeptCreate = [writes, editor](KeptCreateCorrection correction) -> QCoro::Task<KeptCorrectionAnswer> {
        return writes ? writes->correctKeptCreate(editor, std::move(correction)) : notKeptCorrection();
    };
    // Answers at once, without a task; false when the kept writes are gone.
    out.kept = [writes](QString action, QString query, Row fields) {
        return writes && writes->keeps(action, query, fields);
    };
    out.close = [self, editor] {
        if (self) {
            self->close(editor);
        }
    };
    return out;
}

QCoro::Task<Rows> WorkspaceEditorHost::lookup(QString editor, QString action, QString query)
{
    // Service, session and the two choices are held in locals, so nothing is read from the host
    // once the request is under way.
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const OfficeRecordEditor *described = officeRecordEditor(editor);
    const bool executesLookups = described && described->executesLookups;
    const bool limited = described && described->limitedLookups.contains(action);
    // This choice comes first: an action that is also among limitedLookups is then executed
    // without the limit.
    if (executesLookups) {
        co_return co_await service->execute(session, std::move(action), std::move(query));
    }
    if (limited) {
        // The limit travels as a text field, and only execute() takes fields, so a limited lookup
        // cannot go through query().
        Row fields{{QStringLiteral("Limite"), QStringLiteral("100")}};
        co_return co_await service->execute(session, std::move(action), std::move(query), 0, std::move(fields));
    }
    co_return co_await service->query(session, std::move(action), std::move(query));
}
