#include "office/shell/workspace_editor_host.h"

#include "controls/unavailable_page.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_error_text.h"
#include "core/errors/quenzor_exception.h"
#include "office/documents/document_delete.h"
#include "office/documents/document_delete_dialog.h"
#include "office/documents/document_delete_text.h"
#include "office/documents/document_module_rules.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_list_loader.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/snack_bar.h"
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

QCoro::Task<Row> goneRow()
{
    throw workspaceGone();
    co_return Row();
}

QCoro::Task<void> goneVoid()
{
    throw workspaceGone();
    co_return;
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

std::optional<EditorKind> kindOfModule(int module)
{
    switch (module) {
    case WorkspaceModules::documents:
    case WorkspaceModules::documentSearch: // a found document opens over the results
        return EditorKind::document;
    case WorkspaceModules::entities:
        return EditorKind::entity;
    case WorkspaceModules::catalog:
        return EditorKind::catalog;
    case WorkspaceModules::categories:
        return EditorKind::category;
    default:
        return std::nullopt;
    }
}

const WorkspaceExtensions::Editor &factoryOf(EditorKind kind)
{
    const WorkspaceExtensions &extensions = workspaceExtensions();
    switch (kind) {
    case EditorKind::document:
        return extensions.documentEditor;
    case EditorKind::entity:
        return extensions.entityEditor;
    case EditorKind::catalog:
        return extensions.catalogEditor;
    case EditorKind::category:
        break;
    }
    return extensions.categoryEditor;
}
} // namespace

WorkspaceEditorHost::WorkspaceEditorHost(QuenzorService *service, QuenzorSession session, WorkspaceScreenState *state,
                                         WorkspaceListLoader *loader, QWidget *workspace)
    : QObject(workspace)
    , m_service(service)
    , m_session(std::move(session))
    , m_state(state)
    , m_loader(loader)
    , m_workspace(workspace)
{
}

void WorkspaceEditorHost::run(QCoro::Task<void> task)
{
    std::function<void()> done = [] {};
    std::function<void(std::exception_ptr)> failed = [this](std::exception_ptr error) {
        m_state->loading = false;
        m_state->errorText = QuenzorErrorText::forDisplay(error);
        m_state->notify();
    };
    TaskRunner::run<void>(this, std::move(task), std::move(done), std::move(failed));
}

void WorkspaceEditorHost::attach(WorkspaceListContent *list)
{
    connect(list, &WorkspaceListContent::rowActivated, this, &WorkspaceEditorHost::details);
    connect(list, &WorkspaceListContent::newRecordRequested, this, [this] {
        switch (m_state->selectedModule) {
        case WorkspaceModules::entities:
            newEntity();
            break;
        case WorkspaceModules::catalog:
            newCatalog();
            break;
        case WorkspaceModules::categories:
            newCategory();
            break;
        default:
            break;
        }
    });
    connect(this, &WorkspaceEditorHost::scrollToTopRequested, list, &WorkspaceListContent::scrollToTop);
    list->setEditorHost(this);
}

QString WorkspaceEditorHost::editorKey() const
{
    const std::optional<EditorKind> kind = kindOfModule(m_state->selectedModule);
    if (!kind) {
        return QString();
    }
    const std::optional<OpenRecord> &open = slotOf(m_state, *kind);
    return open ? OfficeRecordRows::editorKey(*kind, open->row, open->isNew) : QString();
}

QWidget *WorkspaceEditorHost::buildEditor(QWidget *parent)
{
    const std::optional<EditorKind> kind = kindOfModule(m_state->selectedModule);
    if (!kind || !slotOf(m_state, *kind)) {
        return nullptr;
    }
    const OpenRecord open = *slotOf(m_state, *kind);
    WorkspaceEditorCallbacks calls = callbacks(*kind, open.row, open.isNew);
    if (const WorkspaceExtensions::Editor &factory = factoryOf(*kind)) {
        QWidget *editor = factory(open.row, open.isNew, std::move(calls));
        if (editor) {
            editor->setParent(parent);
            return editor;
        }
    }
    // The editor of this kind is not part of this build: say so and lead back to the list.
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("editorUnavailable"));
    auto *column = new QVBoxLayout(box);
    column->addStretch();
    column->addWidget(UnavailablePage::panel(WorkspaceModules::at(m_state->selectedModule).label, box));
    auto *back = new QPushButton(QStringLiteral("Voltar"), box);
    back->setObjectName(QStringLiteral("editorUnavailableBack"));
    std::function<void()> close = calls.close;
    connect(back, &QPushButton::clicked, box, [close] { close(); });
    column->addWidget(back, 0, Qt::AlignCenter);
    column->addStretch();
    return box;
}

void WorkspaceEditorHost::clearSlot(EditorKind kind)
{
    if (kind == EditorKind::document) {
        closeDocumentForm();
        return;
    }
    slotOf(m_state, kind).reset();
    m_state->notify();
}

void WorkspaceEditorHost::details(Row row)
{
    switch (m_state->selectedModule) {
    case WorkspaceModules::documents:
    case WorkspaceModules::documentSearch:
        run(openDocument(std::move(row)));
        break;
    case WorkspaceModules::catalog:
        run(openCatalog(std::move(row)));
        break;
    case WorkspaceModules::categories:
        openCategory(std::move(row), false);
        break;
    case WorkspaceModules::entities:
        run(openEntity(std::move(row)));
        break;
    default:
        break;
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

void WorkspaceEditorHost::closeDocumentForm()
{
    m_state->openDocument.reset();
    if (m_state->selectedModule == WorkspaceModules::documents) {
        if (ensureDocumentEntitySelection) {
            ensureDocumentEntitySelection();
        }
        m_state->notify();
        Q_EMIT loadRequested();
        return;
    }
    m_state->notify();
}

QCoro::Task<void> WorkspaceEditorHost::deleteDocument(Row row)
{
    if (m_state->documents.deleting) {
        co_return;
    }
    QPointer<WorkspaceEditorHost> self(this);
    WorkspaceScreenState *state = m_state;
    const QString number = quenzorDocumentId(row);
    state->documents.deleting = number;
    state->notify();

    DocumentExecute plainExecute = [self](QString action, QString query, Row fields) -> QCoro::Task<Rows> {
        if (!self) {
            return goneRows();
        }
        return self->execute(EditorKind::entity, std::move(action), std::move(query), std::move(fields));
    };
    DocumentDeleteDialog::DeleteOperation operation = [row, plainExecute]() { return deleteQuenzorDocument(row, plainExecute); };
    QWidget *context = m_workspace;
    const QString language = m_session.language;
    // The question names the document as the clerk knows it ("FT A/12"), not by its internal id.
    const QString shownName = row.value(QStringLiteral("Numero_Visivel")).trimmed();
    const QString named = shownName.isEmpty() ? number : shownName;
    const bool deleted = co_await DocumentDeleteDialog::ask(context, named, language, std::move(operation));

    std::exception_ptr loadFailure;
    if (deleted && self) {
        const Row open = state->openDocument ? state->openDocument->row : Row();
        if (quenzorDocumentId(open) == number) {
            state->openDocument.reset();
        }
        if (ensureDocumentEntitySelection) {
            ensureDocumentEntitySelection();
        }
        state->notify();
        try {
            co_await m_loader->load(false);
        } catch (...) {
            loadFailure = std::current_exception();
        }
        if (self) {
            SnackBar::show(m_workspace, documentDeleteText(QStringLiteral("success"), language));
        }
    }
    if (self) {
        state->documents.deleting.reset();
        state->notify();
    }
    if (loadFailure) {
        std::rethrow_exception(loadFailure);
    }
}

QCoro::Task<void> WorkspaceEditorHost::removeOpenDocument(Row fallback)
{
    const Row row = m_state->openDocument ? m_state->openDocument->row : fallback;
    co_await deleteDocument(row);
}

QCoro::Task<void> WorkspaceEditorHost::openEntity(Row row)
{
    QPointer<WorkspaceEditorHost> self(this);
    WorkspaceScreenState *state = m_state;
    // The reply counts only while this open is current: no newer open, module switch or list load.
    const int ticket = m_entityOpens.start();
    const int module = state->selectedModule;
    const int generation = state->requestGeneration;
    const QStringList codeKeys{QStringLiteral("Codigo"), QStringLiteral("Entidade")};
    const QString code = row.firstNonBlank(codeKeys).trimmed();
    std::optional<QString> failure;
    try {
        if (code.isEmpty()) {
            throw QuenzorException(QStringLiteral("A lista não devolveu uma entidade válida."), QStringLiteral("SERVICE_ERROR"));
        }
        QuenzorService *service = m_service;
        const QuenzorSession session = m_session;
        const Rows reply = co_await service->query(session, QStringLiteral("Entity.Read"), code);
        if (!self || !isEntityOpenCurrent(ticket, module, generation)) {
            co_return;
        }
        std::optional<Row> record;
        for (const Row &candidate : reply) {
            if (candidate.firstNonBlank(codeKeys).trimmed() == code) {
                record = candidate;
                break;
            }
        }
        if (!record) {
            throw QuenzorException(QStringLiteral("O servidor não confirmou a leitura da entidade."),
                                   QStringLiteral("SERVICE_ERROR"));
        }
        state->errorText.reset();
        entityEditor(*record, false);
    } catch (const std::exception &error) {
        failure = QuenzorErrorText::forDisplay(error);
    }
    if (failure && self && isEntityOpenCurrent(ticket, module, generation)) {
        SnackBar::show(m_workspace, *failure);
    }
}

bool WorkspaceEditorHost::isEntityOpenCurrent(int ticket, int module, int generation) const
{
    return m_entityOpens.isLatest(ticket) && m_state->selectedModule == module && m_state->requestGeneration == generation;
}

void WorkspaceEditorHost::entityEditor(Row row, bool isNew)
{
    m_state->openEntity = OpenRecord{std::move(row), isNew};
    m_state->notify();
    Q_EMIT scrollToTopRequested();
}

QCoro::Task<void> WorkspaceEditorHost::openCatalog(Row row)
{
    const QString reference =
        row.firstNonBlank({QStringLiteral("Referencia"), QStringLiteral("Codigo"), QStringLiteral("Artigo")}).trimmed();
    if (reference.isEmpty()) {
        m_state->openCatalog = OpenRecord{row, true};
        m_state->notify();
        co_return;
    }
    QPointer<WorkspaceEditorHost> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    Row fields{{QStringLiteral("Referencia"), reference}};
    std::optional<Row> opened;
    try {
        const Rows reply = co_await service->execute(session, QStringLiteral("Catalog.Query"), QString(), 0, std::move(fields));
        if (!self) {
            co_return;
        }
        opened = reply.isEmpty() ? row : OfficeRecordRows::overlay(row, reply.constFirst());
    } catch (const QuenzorException &) {
        if (!self) {
            co_return;
        }
        opened = row;
    }
    m_state->openCatalog = OpenRecord{*opened, false};
    m_state->notify();
    Q_EMIT scrollToTopRequested();
}

void WorkspaceEditorHost::openCategory(Row row, bool isNew)
{
    m_state->openCategory = OpenRecord{std::move(row), isNew};
    m_state->notify();
    Q_EMIT scrollToTopRequested();
}

void WorkspaceEditorHost::newEntity()
{
    entityEditor(Row{{QStringLiteral("Tipo_Entidade"), QStringLiteral("C")},
                     {QStringLiteral("Activo"), QStringLiteral("1")},
                     {QStringLiteral("Privado"), QStringLiteral("0")},
                     {QStringLiteral("Pais"), QStringLiteral("PT")},
                     {QStringLiteral("Actividade"), QStringLiteral("00")}},
                 true);
}

void WorkspaceEditorHost::newCatalog()
{
    m_state->openCatalog = OpenRecord{Row{{QStringLiteral("Activo"), QStringLiteral("1")},
                                          {QStringLiteral("Vendedor"), QStringLiteral("1")},
                                          {QStringLiteral("Servico"), QStringLiteral("0")},
                                          {QStringLiteral("POS"), QStringLiteral("0")},
                                          {QStringLiteral("Categoria"), m_state->categoryFilter.trimmed()}},
                                      true};
    m_state->notify();
    Q_EMIT scrollToTopRequested();
}

void WorkspaceEditorHost::newCategory()
{
    openCategory(Row{{QStringLiteral("Activo"), QStringLiteral("1")}, {QStringLiteral("POS"), QStringLiteral("0")}}, true);
}

WorkspaceEditorCallbacks WorkspaceEditorHost::callbacks(EditorKind kind, const Row &row, bool isNew)
{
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
    out.close = [self, kind] {
        if (self) {
            self->clearSlot(kind);
        }
    };
    switch (kind) {
    case EditorKind::document:
        out.saveDocument = [self, isNew](Row values) -> QCoro::Task<Row> {
            return self ? self->saveDocument(std::move(values), isNew) : goneRow();
        };
        if (!isNew) {
            out.remove = [self, row]() -> QCoro::Task<void> {
                return self ? self->removeOpenDocument(row) : goneVoid();
            };
        }
        out.languageCode = m_session.language;
        out.supplierSide = m_state && m_state->supplierSide;
        break;
    case EditorKind::entity:
        out.save = [self, isNew](Row values) -> QCoro::Task<void> {
            return self ? self->saveEntity(std::move(values), isNew) : goneVoid();
        };
        break;
    case EditorKind::catalog:
        out.save = [self](Row values) -> QCoro::Task<void> {
            return self ? self->saveCatalog(std::move(values)) : goneVoid();
        };
        out.openAi = [self] {
            if (self && self->openAi) {
                self->run(self->openAi());
            }
        };
        break;
    case EditorKind::category:
        out.save = [self, isNew](Row values) -> QCoro::Task<void> {
            return self ? self->saveCategory(std::move(values), isNew) : goneVoid();
        };
        break;
    }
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
