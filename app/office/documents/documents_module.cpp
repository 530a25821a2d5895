/*
 * Runs the documents module: it fills the customer and type filters, builds the list requests from
 * them, and opens, creates and deletes documents. Panel signals start coroutines through run();
 * these change m_filters, notify the screen state and, where the list is affected, reload it
 * through the loader. m_filters is shared with the filter panel, the delete button and
 * DocumentEditing, so all of them see a change at once. The module may be destroyed while a
 * coroutine waits, so members are touched after a wait only once a QPointer has shown that it
 * still exists.
 */
#include "office/documents/documents_module.h"

#include "core/client/no_answer.h"
#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "office/documents/document_delete_delegate.h"
#include "office/documents/document_delete_text.h"
#include "office/documents/document_editing.h"
#include "office/documents/document_filter_panel.h"
#include "office/documents/document_module_rules.h"
#include "office/documents/editor/document_form_dialog.h"
#include "office/shell/module_row_model.h"
#include "office/shell/office_record_rows.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_list_loader.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"
#include "platform/ui/task_runner.h"

#include <QTableView>
#include <QWidget>

#include <functional>

namespace Rules = DocumentModuleRules;

namespace {
// The same format that addDays() parses and returns, so the document date and the due date are
// written alike.
QString todayText(const QDate &today)
{
    return today.toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

// The parameter has been moved into the base class by the time the members are set, so they read
// this->context(); the bare name would mean the emptied parameter. The service, loader and state
// pointers are kept for the coroutines.
DocumentsModule::DocumentsModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
    , m_service(this->context().service)
    , m_session(this->context().session)
    , m_state(this->context().state)
    , m_loader(this->context().loader)
    , m_workspace(this->context().workspace)
{
    // A delete chooses the first customer again when none is chosen.
    QPointer<DocumentsModule> self(this);
    // DocumentEditing works on this module's own m_filters, not on a copy, and is its child
    // object, so it goes when the module goes. The callback tests the pointer because it may be
    // called after a wait.
    m_editing = new DocumentEditing(
        *this, m_filters,
        [self] {
            if (self) {
                self->ensureDocumentEntitySelection();
            }
        },
        this);
}

QWidget *DocumentsModule::editor(const OpenRecord &open)
{
    return m_editing->editor(open);
}

void DocumentsModule::activate(Row row)
{
    WorkspaceEditorHost *editors = context().editors;
    // "Document" must equal the root that entry() gives its record editor; openRecord() and
    // newDocument() use the same word.
    editors->run(editors->openRead(QStringLiteral("Document"), std::move(row)));
}

void DocumentsModule::create()
{
    run(newDocument());
}

QCoro::Task<Row> DocumentsModule::save(Row values, bool isNew)
{
    return m_editing->save(std::move(values), isNew);
}

void DocumentsModule::editorClosed()
{
    // The customer is settled before the reload, since listFields() reads it when the request is
    // built.
    ensureDocumentEntitySelection();
    m_state->notify();
    context().reload();
}

void DocumentsModule::enter()
{
    startPrepare();
}

QWidget *DocumentsModule::filters(WorkspaceListContent *list)
{
    // The panel keeps a pointer to m_filters and draws from it; it holds no filter values of its
    // own.
    m_panel = new DocumentFilterPanel(m_state, &m_filters, list);
    using Panel = DocumentFilterPanel;
    connect(m_panel, &Panel::searchEdited, m_loader, &WorkspaceListLoader::delayedLoad);
    // The code arrives by reference but goes into the coroutine by value, so it is still there
    // after the first wait.
    connect(m_panel, &Panel::entityChosen, this, [this](const QString &code) { run(chooseDocumentEntity(code)); });
    connect(m_panel, &Panel::entitiesRefreshRequested, this, [this] { run(loadDocumentEntities()); });
    connect(m_panel, &Panel::otherEntityRequested, this, [this] { run(pickOtherEntity()); });
    connect(m_panel, &Panel::entityCleared, this, [this] { run(clearDocumentEntity()); });
    connect(m_panel, &Panel::typeChosen, this, [this](const QString &code) { run(chooseDocumentType(code)); });
    connect(m_panel, &Panel::typesRefreshRequested, this, [this] { run(loadDocumentTypes()); });
    connect(m_panel, &Panel::newRequested, this, &DocumentsModule::create);
    // newDocument() emits this once the editor is set. The link ends with `list`, so a list built
    // later has to be connected by its own call.
    connect(this, &DocumentsModule::scrollToTopRequested, list, &WorkspaceListContent::scrollToTop);
    return m_panel;
}

void DocumentsModule::refreshFilters(bool editing)
{
    Q_UNUSED(editing);
    // There is no panel until filters() has run. It is hidden while an editor is open, going by
    // the state and not by the argument.
    if (m_panel) {
        m_panel->setVisible(!m_state->hasOpenEditor());
        m_panel->refresh();
    }
}

void DocumentsModule::decorateTable(WorkspaceListContent *list)
{
    ModuleRowModel *model = list->model();
    QTableView *table = list->table();
    model->setDeleteText(documentDeleteText(QStringLiteral("delete"), m_session.language));
    const DocumentFilters *filters = &m_filters;
    // The test reads the filters through a pointer each time it is asked: while `deleting` holds a
    // number, no row offers its delete button, so a second delete cannot be started from the list.
    auto *remove = new DocumentDeleteDelegate(
        [filters, list](const QModelIndex &index) {
            const std::optional<Row> row = list->rowAt(index);
            return !filters->deleting && row && DocumentModuleRules::deletable(*row);
        },
        table);
    table->setItemDelegateForColumn(model->deleteColumn(), remove);
    WorkspaceEditorHost *editors = context().editors;
    DocumentEditing *editing = m_editing;
    // `list` is the context object, so the handler is dropped when the list is destroyed. The row
    // is fetched at the click, as the rows may have changed since the button was drawn; an index
    // without a row does nothing.
    connect(remove, &DocumentDeleteDelegate::clicked, list, [list, editors, editing](const QModelIndex &index) {
        if (const std::optional<Row> row = list->rowAt(index)) {
            editors->run(editing->deleteDocument(*row));
        }
    });
}

void DocumentsModule::openRecord(Row row)
{
    const QString customer = row.value(QStringLiteral("Entidade")).trimmed();
    if (!customer.isEmpty()) {
        // The customer is set before the module is shown, so the list it loads is already that
        // customer's. A record without one leaves the filter as it was.
        setDocumentEntity(customer, row.value(QStringLiteral("Nome")));
    }
    context().show(context().index);
    WorkspaceEditorHost *editors = context().editors;
    // Only the document's number is passed on; the rest of the record comes from the read.
    editors->run(editors->openRead(QStringLiteral("Document"), Row{{QStringLiteral("Documento"), row.value(QStringLiteral("Documento"))}}));
}

OfficeListRequest DocumentsModule::listRequest() const
{
    // A search text with a refused wildcard gives a ready-made request, returned untouched: it
    // gets no filter fields.
    if (std::optional<OfficeListRequest> refused = OfficeListRequest::wildcardRefused(m_state->searchText)) {
        return *refused;
    }
    OfficeListRequest request;
    request.text = m_state->searchText;
    request.fields = listFields();
    return request;
}

OfficeListPage DocumentsModule::keep(const Rows &reply) const
{
    const DocumentFilters &f = m_filters;
    OfficeListPage page{Rules::keptDocumentRows(reply, f.typeFilter, f.types), false};
    // The server sent rows of other types: only the kept ones are counted. A server that
    // filtered already keeps its own total, so its further pages stay reachable.
    page.countKept = page.rows.size() < reply.size();
    return page;
}

QList<TableColumn> DocumentsModule::columns() const
{
    return Rules::listColumns(context().supplierSide);
}

QString DocumentsModule::cell(const Row &row, const TableColumn &column) const
{
    return Rules::listCell(row, column);
}

Row DocumentsModule::listFields() const
{
    const DocumentFilters &f = m_filters;
    const QString type = Rules::documentTypeCode(f.typeFilter);
    return Row{{QStringLiteral("Entidade"), f.entityCode},
               {QStringLiteral("Ver"), f.entityView},
               {QStringLiteral("Tipo_Documento"), type},
               {QStringLiteral("Tipo"), type}};
}

void DocumentsModule::run(QCoro::Task<void> task)
{
    // Common way in for the coroutines started by a signal or by create(), which have no caller to
    // wait for them.
    runOfficeTask(this, m_state, std::move(task));
}

QCoro::Task<void> DocumentsModule::prepareDocuments()
{
    QPointer<DocumentsModule> self(this);
    WorkspaceScreenState *state = m_state;
    // Tested here and again at the end: another module may be on screen already, and its loading
    // mark and error text must not be touched.
    if (shown()) {
        // The module is loading from here on: its list follows the two value lists.
        state->loading = true;
        state->errorText.reset();
        state->notify();
    }
    // Both start now and run side by side; each ignores a second start while it runs.
    QCoro::Task<void> entities = loadDocumentEntities();
    QCoro::Task<void> types = loadDocumentTypes();
    co_await std::move(entities);
    co_await std::move(types);
    if (!self) {
        co_return;
    }
    // Must follow both waits, because the default customer is the first of the list just loaded.
    // It also comes before the list load, which would otherwise ask for all customers.
    ensureDocumentEntitySelection();
    if (m_filters.typeFilter.trimmed().isEmpty() && !m_filters.types.isEmpty()) {
        m_filters.typeFilter = m_filters.types.constFirst().code;
    }
    state->notify();
    if (!shown()) {
        co_return; // another module was chosen meanwhile; the filters stay for the next visit
    }
    // The document list is loaded last so that its request carries the settled customer and type.
    co_await m_loader->load();
}

// Failures are not caught here: loadDocumentEntities() swallows them, while the picker dialog gets
// them from its search. Service and session are copied before the wait, so nothing of the module
// is needed afterwards.
QCoro::Task<Rows> DocumentsModule::searchDocumentEntities(QString text)
{
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const QString action = QStringLiteral("Document.OpenEntity.Query");
    const QString query = text.trimmed();
    co_return co_await service->execute(session, action, query);
}

QCoro::Task<void> DocumentsModule::loadDocumentEntities()
{
    WorkspaceScreenState *state = m_state;
    // The flag is tested and set with no wait in between, so two quick refreshes send one request.
    // The panel and chooseDocumentEntity() read the same flag.
    if (m_filters.loadingEntities) {
        co_return;
    }
    QPointer<DocumentsModule> self(this);
    m_filters.loadingEntities = true;
    state->notify();
    std::optional<Rows> reply;
    const QString everyone;
    try {
        reply = co_await searchDocumentEntities(everyone);
    } catch (...) {
        reply.reset(); // silent: the list is left empty
    }
    if (!self) {
        co_return;
    }
    DocumentFilters &f = m_filters;
    // The chosen customer is read after the reply, so a choice made during the wait is the one
    // kept in the list. A failed load empties the list but leaves the choice itself alone.
    f.entities = reply ? Rules::documentEntityItems(*reply, f.entityCode, f.entityLabel) : QList<LookupValue>();
    f.loadingEntities = false;
    state->notify();
}

QCoro::Task<void> DocumentsModule::loadDocumentTypes()
{
    WorkspaceScreenState *state = m_state;
    if (m_filters.loadingTypes) {
        co_return;
    }
    QPointer<DocumentsModule> self(this);
    m_filters.loadingTypes = true;
    state->notify();
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const QString action = QStringLiteral("Lookup.DocumentType");
    // Asks the server for active customer types of this company that are no receipts.
    // documentTypeItems() applies the same rules to the reply, so a server that ignores these
    // fields still gives the right list.
    Row fields{{QStringLiteral("Empresa"), session.company},
               {QStringLiteral("Cliente"), QStringLiteral("1")},
               {QStringLiteral("Activo"), QStringLiteral("1")},
               {QStringLiteral("Recibo"), QStringLiteral("0")}};
    std::optional<Rows> reply;
    const QString noQuery;
    try {
        reply = co_await service->execute(session, action, noQuery, 0, std::move(fields));
    } catch (...) {
        reply.reset(); // silent: every type
    }
    if (!self) {
        co_return;
    }
    DocumentFilters &f = m_filters;
    if (reply) {
        f.types = Rules::documentTypeItems(*reply, session.company);
        f.typeFilter = Rules::keptTypeFilter(f.typeFilter, f.types);
    } else {
        // After a failure one entry is left and the filter returns to it, so filter and list still
        // agree.
        f.types = {LookupValue{Rules::all(), Rules::all()}};
        f.typeFilter = Rules::all();
    }
    f.loadingTypes = false;
    state->notify();
}

void DocumentsModule::ensureDocumentEntitySelection()
{
    const DocumentFilters &f = m_filters;
    // Acts only when no customer is chosen and the list has one; it does not load the list, so
    // callers that need a result load it first. After "Limpar cliente" all customers stay listed
    // until this runs again, for example when an editor closes.
    if (f.entityCode.trimmed().isEmpty() && !f.entities.isEmpty()) {
        const LookupValue first = f.entities.constFirst();
        setDocumentEntity(first.code, first.label);
    }
}

// Keeps the four customer fields in step, which is why a choice goes through here. It notifies but
// does not reload the list; the caller does that when it wants it. Code " 120 " with a blank name
// gives code, label and view "120".
void DocumentsModule::setDocumentEntity(const QString &code, const QString &name, const std::optional<Row> &row)
{
    DocumentFilters &f = m_filters;
    const QString c = code.trimmed();
    const QString n = name.trimmed();
    f.entityCode = c;
    f.entityLabel = n.isEmpty() ? c : n;
    f.entityView = c;
    // A row from the picker is kept whole, as it may hold more than code and name. Otherwise a
    // small row is made with the code under both names that pickedEntity() and the picker's
    // columns look for.
    f.entityRow = row ? *row
                      : Row{{QStringLiteral("Codigo"), c},
                            {QStringLiteral("Entidade"), c},
                            {QStringLiteral("Nome"), n.isEmpty() ? c : n}};
    m_state->notify();
}

QCoro::Task<void> DocumentsModule::clearDocumentEntity()
{
    DocumentFilters &f = m_filters;
    f.entityCode.clear();
    f.entityLabel = Rules::all();
    f.entityView = Rules::all();
    m_state->notify();
    co_await m_loader->load();
}

QCoro::Task<void> DocumentsModule::chooseDocumentEntity(QString code)
{
    const DocumentFilters &f = m_filters;
    // While the customers load, the list on screen is about to be replaced, so a choice from it is
    // ignored.
    if (code.isEmpty() || f.loadingEntities) {
        co_return;
    }
    for (const LookupValue &item : f.entities) {
        if (item.code == code) {
            setDocumentEntity(item.code, item.label);
            co_await m_loader->load();
            // Leaving here matters: the list may have been replaced during the wait, and going on
            // with the loop would walk over the old one. A code that is not in the list changes
            // nothing.
            co_return;
        }
    }
}

QCoro::Task<void> DocumentsModule::chooseDocumentType(QString code)
{
    if (m_filters.loadingTypes) {
        co_return;
    }
    m_filters.typeFilter = code;
    m_state->notify();
    co_await m_loader->load();
}

SearchPickDialogArgs DocumentsModule::pickerArgs(PickOptions options)
{
    const DocumentFilters &f = m_filters;
    const QString chosen = f.entityCode.trimmed();
    SearchPickDialogArgs args;
    args.title = options.forNewDocument ? QStringLiteral("Escolher entidade do novo documento")
                                        : QStringLiteral("Escolher cliente com documentos abertos");
    args.searchLabel = QStringLiteral("Nome, código ou contribuinte");
    // The 3 repeats the limit in searchNewDocumentEntities(); change both together, or the dialog
    // would send searches that come back empty. The filter's picker may search with no text, which
    // lists all customers with open documents.
    args.minimumCharacters = options.forNewDocument ? 3 : 0;
    args.requireConfirmation = options.requireConfirmation;
    args.selectedCode = chosen;
    // The entity search gives nothing for a short text, so the current customer is handed over as
    // a first row and can be confirmed without typing.
    if (options.forNewDocument && !chosen.isEmpty()) {
        args.initialRows = {f.entityRow ? *f.entityRow
                                        : Row{{QStringLiteral("Codigo"), chosen},
                                              {QStringLiteral("Entidade"), chosen},
                                              {QStringLiteral("Nome"), f.entityLabel.trimmed()}}};
    }
    QPointer<DocumentsModule> self(this);
    const bool everyEntity = options.forNewDocument;
    // Not a coroutine itself: it hands back the task of the method it calls, so nothing depends on
    // the lambda's captures during the wait. The dialog can outlive the module; a search then gets
    // the no-answer task.
    args.search = [self, everyEntity](QString text) -> QCoro::Task<Rows> {
        if (!self) {
            return noAnswerTask<Rows>();
        }
        return everyEntity ? self->searchNewDocumentEntities(std::move(text)) : self->searchDocumentEntities(std::move(text));
    };
    args.columns = {TableColumn(QStringLiteral("Código"), {QStringLiteral("Codigo"), QStringLiteral("Entidade")}),
                    TableColumn(QStringLiteral("Nome"), {QStringLiteral("Nome"), QStringLiteral("Descricao")}),
                    TableColumn(QStringLiteral("NIF"),
                                {QStringLiteral("Contribuinte"), QStringLiteral("NIF"), QStringLiteral("VatNumber")})};
    args.dismissible = true;
    return args;
}

QCoro::Task<bool> DocumentsModule::pickDocumentEntity(PickOptions options)
{
    QPointer<DocumentsModule> self(this);
    QWidget *context = m_workspace;
    SearchPickDialogArgs args = pickerArgs(options);
    const std::optional<Row> picked = co_await pickSearchRow(context, std::move(args));
    // Covers both a dialog closed without a choice and a module that went while it was open. False
    // tells newDocument() to stop.
    if (!self || !picked) {
        co_return false;
    }
    const std::pair<QString, QString> entity = Rules::pickedEntity(*picked);
    if (entity.first.trimmed().isEmpty()) {
        co_return false;
    }
    setDocumentEntity(entity.first, entity.second, *picked);
    // For a new document the list is not reloaded, since an editor is about to take the screen.
    // After this load nothing of the module is touched, so no further test is needed.
    if (!options.forNewDocument) {
        co_await m_loader->load();
    }
    co_return true;
}

QCoro::Task<void> DocumentsModule::pickOtherEntity()
{
    const PickOptions options;
    co_await pickDocumentEntity(options);
}

QCoro::Task<Rows> DocumentsModule::searchNewDocumentEntities(QString text)
{
    const QString trimmed = text.trimmed();
    // Counted after trimming, so "ab " has two characters and sends no request.
    if (trimmed.size() < 3) {
        co_return Rows();
    }
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const bool supplierSide = context().supplierSide;
    const QString action = QStringLiteral("Entity.Query");
    Row fields{{QStringLiteral("Limite"), QStringLiteral("50")}};
    const Rows reply = co_await service->execute(session, action, trimmed, 0, std::move(fields));
    // The side is filtered after the limit of 50 was applied, so fewer than 50 may be left
    // although the server knows more. The side was read before the wait, when the module was sure
    // to exist.
    co_return DocumentModuleRules::entitiesOfSide(reply, supplierSide);
}

QCoro::Task<Row> DocumentsModule::documentEntityDetails(QString code)
{
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const QString action = QStringLiteral("Entity.Read");
    try {
        const Rows reply = co_await service->query(session, action, code);
        // An empty reply and a failure give the same empty row, so a new document can go on with
        // what the picker returned.
        co_return reply.isEmpty() ? Row() : reply.constFirst();
    } catch (...) {
        co_return Row(); // the chosen customer's row stands alone
    }
}

QCoro::Task<Rows> DocumentsModule::documentEntityAddresses(QString code)
{
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const QString action = QStringLiteral("Entity.Address.Query");
    Row fields{{QStringLiteral("Entidade"), code}};
    try {
        co_return co_await service->execute(session, action, code, 0, std::move(fields));
    } catch (...) {
        co_return Rows(); // the address comes from the customer's data
    }
}

QCoro::Task<QString> DocumentsModule::defaultDocumentSeries(QString type)
{
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const QString action = QStringLiteral("Lookup.DocumentSeries");
    try {
        const Rows reply = co_await service->query(session, action, type);
        co_return Rules::seriesFromReply(reply);
    } catch (...) {
        // Passing an empty reply keeps the default series in one place: a failed read gives "B",
        // just like a reply without a series.
        co_return Rules::seriesFromReply({});
    }
}

// Walks through customer, details, addresses, type and series, then opens the editor. Each wait is
// followed by a test that the module still exists, because `f` refers to its filters. The picked
// customer also becomes the list's filter.
QCoro::Task<void> DocumentsModule::newDocument()
{
    QPointer<DocumentsModule> self(this);
    WorkspaceScreenState *state = m_state;
    DocumentFilters &f = m_filters;
    // Gives the picker a customer to start from. The list is fetched only if it is empty; if it
    // stays empty, the picker simply opens without one.
    if (f.entityCode.trimmed().isEmpty()) {
        if (f.entities.isEmpty()) {
            co_await loadDocumentEntities();
            if (!self) {
                co_return;
            }
        }
        ensureDocumentEntitySelection();
    }
    PickOptions options;
    options.forNewDocument = true;
    options.requireConfirmation = true;
    const bool picked = co_await pickDocumentEntity(options);
    if (!self || !picked) {
        co_return;
    }
    const QString code = f.entityCode.trimmed();
    if (code.isEmpty()) {
        state->errorText = OfficeFailureText::localize(QStringLiteral("Escolha um cliente antes de criar o documento."),
                                                       QStringLiteral("INVALID_REQUEST"));
        state->notify();
        co_return;
    }
    // Starts from the picked row and adds the fields read from the server; the address, payment
    // days and tax id are then taken from the joined row.
    Row customer = f.entityRow.value_or(Row());
    const Row details = co_await documentEntityDetails(code);
    if (!self) {
        co_return;
    }
    for (const auto &field : details) {
        customer.insert(field.first, field.second);
    }
    const Rows addresses = co_await documentEntityAddresses(code);
    if (!self) {
        co_return;
    }
    // The clock is read once, so the document date and the due date start from the same local day
    // even around midnight. With 30 payment days, 2024-03-10 gives a due date of 2024-04-09.
    const QDate today = Clock::now().toLocalTime().date();
    Rules::NewDocumentInput input;
    input.entityCode = code;
    input.customer = customer;
    input.address = Rules::newDocumentAddress(customer, addresses);
    input.today = todayText(today);
    input.dueDate = Rules::addDays(input.today, Rules::entityPaymentDays(customer), today);
    input.type = Rules::documentTypeCode(f.typeFilter);
    if (input.type.isEmpty()) {
        for (const LookupValue &item : f.types) {
            // The new document takes the first type; the list's filter stays the clerk's.
            if (!item.code.trimmed().isEmpty() && item.code != Rules::all()) {
                input.type = item.code;
                break;
            }
        }
    }
    if (input.type.isEmpty()) {
        state->errorText = OfficeFailureText::localize(QStringLiteral("Escolha um tipo de documento antes de criar."),
                                                       QStringLiteral("INVALID_REQUEST"));
        state->notify();
        co_return;
    }
    input.series = co_await defaultDocumentSeries(input.type);
    // Here the module must also still be on screen: the open record belongs to the shared screen
    // state and would appear over another module.
    if (!self || !shown()) {
        co_return;
    }
    input.name = Rules::newDocumentName(f.entityLabel, customer);
    // The `true` marks the record as new. It is set before notify(), so listeners find it, and the
    // scroll comes last, when the editor is already in the state.
    state->openRecord = OpenRecord{QStringLiteral("Document"), Rules::newDocumentRow(input), true};
    state->notify();
    Q_EMIT scrollToTopRequested();
}

OfficeModuleEntry DocumentsModule::entry()
{
    OfficeModuleDescription description;
    description.index = WorkspaceModules::documents;
    description.label = QStringLiteral("Documento");
    description.action = QStringLiteral("Document.Query");
    description.icon = QStringLiteral("x-office-document");
    description.section = OfficeMenuSection::main;
    description.hasDeleteColumn = true;
    description.opensSupplierWorkspace = true;
    description.takesIssuedDocuments = true;
    description.asksForFilter = false;
    description.editor = QStringLiteral("Document");
    // The description is moved away here, so its fields have to be filled in above.
    OfficeModuleEntry entry = officeModuleEntry<DocumentsModule>(std::move(description));

    OfficeRecordEditor editor;
    editor.root = QStringLiteral("Document");
    editor.prefix = QStringLiteral("document-form-");
    // Three names are tried for a row's number here, while recordKeys below leaves out "Codigo".
    editor.identityKeys = {QStringLiteral("Documento"), QStringLiteral("Numero"), QStringLiteral("Codigo")};
    editor.recordKeys = {QStringLiteral("Documento"), QStringLiteral("Numero")};
    // The lambda captures nothing, as the entry exists apart from any module object. The dialog is
    // made without a parent, so whoever calls this takes charge of it.
    editor.make = [](Row row, bool isNew, WorkspaceEditorCallbacks callbacks) -> QWidget * {
        return new DocumentFormDialog(std::move(row), isNew, std::move(callbacks));
    };
    // The customer and category pickers read 100 at a time.
    editor.limitedLookups = {QStringLiteral("Entity.Query"), QStringLiteral("Category.Query")};
    // A file, a payment and a seal are added by a save each time, never changed by one.
    editor.addsChild = {QStringLiteral("Document.File.Save"), QStringLiteral("Document.Payment.Save"),
                        QStringLiteral("Document.Seal.Save")};
    // The supplier-documents workspace writes its documents, and reads their types, on its side.
    editor.supplierSided = {QStringLiteral("Document."), QStringLiteral("Lookup.DocumentType")};
    // An emptied header field is cleared on the server, so a close or update sends it empty.
    editor.sendsEmptied = {QStringLiteral("Document.Close"), QStringLiteral("Document.Update")};
    // The number the back end gave the document.
    editor.createdKeys = editor.identityKeys;
    // A document opens with its header read over the list's row.
    editor.readAction = QStringLiteral("Document.Read");
    editor.joinRead = &OfficeRecordRows::mergeDocumentHeader;
    entry.recordEditor = std::move(editor);
    return entry;
}
