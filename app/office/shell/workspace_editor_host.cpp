#include "office/shell/workspace_editor_host.h"

#include "controls/unavailable_page.h"
#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/task_runner.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {
using EditorKind = OfficeRecordRows::EditorKind;

QuenzorException workspaceGone()
{
    return QuenzorException(QStringLiteral("O servidor não respondeu."), QStringLiteral("SERVICE_ERROR"));
}

QCoro::Task<Rows> goneRows()
{
    throw workspaceGone();
    co_return Rows();
}

std::optional<OpenRecord> &slotOf(WorkspaceScreenState *state, EditorKind kind)
{
    switch (kind) {
    case EditorKind::document:
        return state->openDocument;
    case EditorKind::entity:
        return state->openEntity;
    case EditorKind::catalog:
        return state->openCatalog;
    case EditorKind::category:
        break;
    }
    return state->openCategory;
}
} // namespace

WorkspaceEditorHost::WorkspaceEditorHost(QuenzorService *service, QuenzorSession session, WorkspaceScreenState *state,
                                         QWidget *workspace)
    : QObject(workspace)
    , m_service(service)
    , m_session(std::move(session))
    , m_state(state)
    , m_outbox(WriteOutbox::Owner{QStringLiteral("office"), service->endpoint().toString(), m_session.company,
                                  m_session.user})
{
}

WorkspaceEditorHost::~WorkspaceEditorHost() = default;

OfficeModule *WorkspaceEditorHost::shownModule() const
{
    return moduleAt ? moduleAt(m_state->selectedModule) : nullptr;
}

QString WorkspaceEditorHost::openRecord(EditorKind kind) const
{
    const std::optional<OpenRecord> &open = slotOf(m_state, kind);
    if (!open || open->isNew) {
        return QString();
    }
    QString root;
    QStringList keys;
    switch (kind) {
    case EditorKind::document:
        root = QStringLiteral("Document");
        keys = {QStringLiteral("Documento"), QStringLiteral("Numero")};
        break;
    case EditorKind::entity:
        root = QStringLiteral("Entity");
        keys = {QStringLiteral("Entidade"), QStringLiteral("Codigo")};
        break;
    case EditorKind::catalog:
        root = QStringLiteral("Catalog");
        keys = {QStringLiteral("Referencia"), QStringLiteral("Codigo")};
        break;
    case EditorKind::category:
        root = QStringLiteral("Category");
        keys = {QStringLiteral("Categoria"), QStringLiteral("Codigo")};
        break;
    }
    const QString code = open->row.firstNonBlank(keys).trimmed();
    return code.isEmpty() ? QString() : root + QLatin1Char('/') + code;
}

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

void WorkspaceEditorHost::attach(WorkspaceListContent *list)
{
    connect(list, &WorkspaceListContent::rowActivated, this, &WorkspaceEditorHost::details);
    connect(this, &WorkspaceEditorHost::scrollToTopRequested, list, &WorkspaceListContent::scrollToTop);
    list->setEditorHost(this);
}

QString WorkspaceEditorHost::editorKey() const
{
    OfficeModule *module = shownModule();
    const std::optional<EditorKind> kind = module ? module->editorKind() : std::nullopt;
    if (!kind) {
        return QString();
    }
    const std::optional<OpenRecord> &open = slotOf(m_state, *kind);
    return open ? OfficeRecordRows::editorKey(*kind, open->row, open->isNew) : QString();
}

QWidget *WorkspaceEditorHost::buildEditor(QWidget *parent)
{
    OfficeModule *module = shownModule();
    const std::optional<EditorKind> kind = module ? module->editorKind() : std::nullopt;
    if (!kind || !slotOf(m_state, *kind)) {
        return nullptr;
    }
    const OpenRecord open = *slotOf(m_state, *kind);
    const QString record = openRecord(*kind);
    confirmKeptCreates(*kind, record);
    if (QWidget *editor = module->editor(open)) {
        // A change of this record left unanswered is offered here, and nowhere else.
        for (const OutboxWrite &kept : m_outbox.all()) {
            const bool onRecord = !record.isEmpty() && (kept.record == record || kept.record.startsWith(record + QLatin1Char('/')));
            if (onRecord && ownSide(kept) && !kept.record.contains(u"/new/") && !busyWith(kept.comId)) {
                editor = offerKeptChange(editor, *kind, open, kept);
                break;
            }
        }
        editor->setParent(parent);
        return editor;
    }
    // The editor of this kind is not part of this build: say so and lead back to the list.
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("editorUnavailable"));
    auto *column = new QVBoxLayout(box);
    column->addStretch();
    column->addWidget(UnavailablePage::panel(WorkspaceModules::at(m_state->selectedModule).label, box));
    auto *back = new QPushButton(QStringLiteral("Voltar"), box);
    back->setObjectName(QStringLiteral("editorUnavailableBack"));
    const EditorKind shown = *kind;
    connect(back, &QPushButton::clicked, box, [this, shown] { close(shown); });
    column->addWidget(back, 0, Qt::AlignCenter);
    column->addStretch();
    return box;
}

void WorkspaceEditorHost::close(EditorKind kind)
{
    // What the closed form left unanswered stays in the outbox, no longer its next save's.
    m_formCreate.remove(static_cast<int>(kind));
    slotOf(m_state, kind).reset();
    OfficeModule *module = shownModule();
    if (module && module->editorKind() == kind) {
        module->editorClosed();
    } else {
        m_state->notify();
    }
}

void WorkspaceEditorHost::details(Row row)
{
    if (OfficeModule *module = shownModule()) {
        module->activate(std::move(row));
    }
}

QCoro::Task<void> WorkspaceEditorHost::openDocument(Row row)
{
    const QString number = row.firstNonBlank({QStringLiteral("Documento"), QStringLiteral("Numero"), QStringLiteral("Codigo")});
    if (number.isEmpty()) {
        co_return;
    }
    QPointer<WorkspaceEditorHost> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    std::optional<Row> opened;
    try {
        const Rows header = co_await service->query(session, QStringLiteral("Document.Read"), number);
        if (!self) {
            co_return;
        }
        opened = header.isEmpty() ? row : OfficeRecordRows::mergeDocumentHeader(row, header.constFirst());
    } catch (const QuenzorException &) {
        if (!self) {
            co_return;
        }
        opened = row;
    }
    m_state->openDocument = OpenRecord{*opened, false};
    m_state->notify();
    Q_EMIT scrollToTopRequested();
}

void WorkspaceEditorHost::show(EditorKind kind, Row row, bool isNew)
{
    slotOf(m_state, kind) = OpenRecord{std::move(row), isNew};
    m_state->notify();
    Q_EMIT scrollToTopRequested();
}

WorkspaceEditorCallbacks WorkspaceEditorHost::callbacks(EditorKind kind, const Row &row, bool isNew)
{
    Q_UNUSED(row);
    Q_UNUSED(isNew);
    QPointer<WorkspaceEditorHost> self(this);
    WorkspaceEditorCallbacks out;
    out.lookup = [self, kind](QString action, QString query) -> QCoro::Task<Rows> {
        return self ? self->lookup(kind, std::move(action), std::move(query)) : goneRows();
    };
    if (kind != EditorKind::category) {
        out.execute = [self, kind](QString action, QString query, Row fields) -> QCoro::Task<Rows> {
            return self ? self->execute(kind, std::move(action), std::move(query), std::move(fields)) : goneRows();
        };
    }
    out.confirmed = [self, kind](QString action, QString query, Row fields) {
        if (self) {
            self->confirmRecorded(kind, action, query, fields);
        }
    };
    out.kept = [self, kind](QString action, QString query, Row fields) {
        return self && self->keeps(kind, action, query, fields);
    };
    out.close = [self, kind] {
        if (self) {
            self->close(kind);
        }
    };
    return out;
}

QCoro::Task<Rows> WorkspaceEditorHost::lookup(EditorKind kind, QString action, QString query)
{
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const bool limited = action == u"Entity.Query" || action == u"Category.Query";
    if (kind == EditorKind::category) {
        co_return co_await service->execute(session, std::move(action), std::move(query));
    }
    if ((kind == EditorKind::document || kind == EditorKind::entity) && limited) {
        Row fields{{QStringLiteral("Limite"), QStringLiteral("100")}};
        co_return co_await service->execute(session, std::move(action), std::move(query), 0, std::move(fields));
    }
    co_return co_await service->query(session, std::move(action), std::move(query));
}
