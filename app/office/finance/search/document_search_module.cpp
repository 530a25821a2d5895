/*
 * Runs the document search inside the office workspace, from its filters to printing or opening a
 * found document. Entering clears old results and starts prepare, which fills the value lists; the
 * panel edits the same filter object and asks for a search, which is validated before the shared
 * loader runs. Filters live here, while the typed number, errors and results belong to the
 * workspace's screen state, whose notify announces changes.
 */
#include "office/finance/search/document_search_module.h"

#include "controls/lookup_value.h"
#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "office/finance/finance_print.h"
#include "office/finance/search/document_search.h"
#include "office/finance/search/document_search_panel.h"
#include "office/finance/search/document_search_table.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_list_loader.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/async/when_all.h"
#include "platform/errors/format_error.h"
#include "platform/seams.h"
#include "platform/ui/task_runner.h"

#include <QPointer>

#include <algorithm>
#include <functional>
#include <vector>

namespace {
QStringList keys(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *name : names) {
        out.append(QString::fromUtf8(name));
    }
    return out;
}
} // namespace

// The parameter has already been moved into the base when the members are set, so they read
// this->context() instead.
DocumentSearchModule::DocumentSearchModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
    , m_service(this->context().service)
    , m_session(this->context().session)
    , m_state(this->context().state)
    , m_loader(this->context().loader)
{
    // The period starts three months back; the user's later choices outlive module switches.
    const QDate today = Clock::now().toLocalTime().date();
    m_filters.startDate = documentSearchInitialDate(today);
    m_filters.endDate = today.toString(QStringLiteral("yyyy-MM-dd"));
}

// Passes on the FormatError of searchFields; search calls that first, so bad input is caught
// before the load starts.
OfficeListRequest DocumentSearchModule::listRequest() const
{
    OfficeListRequest request;
    request.text = m_state->searchText;
    request.fields = searchFields();
    return request;
}

QList<TableColumn> DocumentSearchModule::columns() const
{
    QList<TableColumn> columns = documentSearchColumns();
    // The shared column list is constant, so the button's column is added to a copy.
    columns.append(TableColumn(QStringLiteral("PDF"), {QStringLiteral("Documento")}, 64));
    return columns;
}

void DocumentSearchModule::enter()
{
    // The filter panel starts the first load.
    m_state->clearResults();
    // Dates and chosen values stay; resetting this flag brings back the hint to press "Pesquisar".
    m_filters.searched = false;
    startPrepare();
}

QWidget *DocumentSearchModule::filters(WorkspaceListContent *list)
{
    // The panel is a child of the list and may be deleted with it; m_panel, a QPointer, then turns
    // null, which refreshFilters checks.
    m_panel = new DocumentSearchPanel(m_state, &m_filters, list);
    connect(m_panel, &DocumentSearchPanel::searchRequested, this, &DocumentSearchModule::startSearch);
    return m_panel;
}

void DocumentSearchModule::refreshFilters(bool editing)
{
    Q_UNUSED(editing);
    if (m_panel) {
        m_panel->setVisible(!m_state->hasOpenEditor());
        m_panel->refresh();
    }
}

std::unique_ptr<OfficeListTable> DocumentSearchModule::table(WorkspaceListContent *list, QWidget *frame)
{
    // The callback keeps its own copy of the context, so it does not reach back into this module.
    const OfficeModuleContext print = context();
    return std::make_unique<DocumentSearchTable>(list, m_state, frame, [print](Row row) {
        TaskRunner::run(print.workspace, printFinanceDocument(print, std::move(row)));
    });
}

QWidget *DocumentSearchModule::editor(const OpenRecord &open)
{
    // The result is nullptr when the context has no lookup function or the documents module is not
    // found.
    OfficeModule *documents = context().module ? context().module(WorkspaceModules::documents) : nullptr;
    return documents ? documents->editor(open) : nullptr;
}

void DocumentSearchModule::activate(Row row)
{
    WorkspaceEditorHost *editors = context().editors;
    editors->run(editors->openRead(QStringLiteral("Document"), std::move(row)));
}

std::optional<QString> DocumentSearchModule::hint() const
{
    // After a search an empty list means that nothing was found, so the prompt is no longer given.
    if (m_state->idleEmpty() && !m_filters.searched) {
        return QStringLiteral("Escolha os filtros e clique em Pesquisar.");
    }
    return std::nullopt;
}

QString DocumentSearchModule::cell(const Row &row, const TableColumn &column) const
{
    return documentSearchCell(row, column);
}

Row DocumentSearchModule::searchFields() const
{
    const DocumentSearchFilters &f = m_filters;
    const WorkspaceScreenState &state = *m_state;
    // The query is filled by position and its six members are all strings, so a swapped pair would
    // still compile. Keep the order in which the struct declares them.
    return documentSearchFields(
        DocumentSearchQuery{f.currency, f.documentType, f.endDate, f.entity, state.searchText, f.startDate});
}

QCoro::Task<void> DocumentSearchModule::prepare()
{
    WorkspaceScreenState *state = m_state;
    // Leaving and coming back while the lists are still being read would start a second run; it
    // returns here and the first one finishes.
    if (m_filters.preparing) {
        co_return;
    }
    // The module may be destroyed while the replies are awaited; self then turns null and no
    // member may be touched.
    QPointer<DocumentSearchModule> self(this);
    m_filters.preparing = true;
    state->notify();

    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const QString entityAction = QStringLiteral("Document.Search.Entity.Query");
    Row limit{{QStringLiteral("Limite"), QStringLiteral("1000")}};
    // The replies are read by position below, so currencies, types and entities must be added in
    // this order.
    std::vector<QCoro::Task<Rows>> lookups;
    lookups.push_back(service->execute(session, QStringLiteral("Lookup.Currency")));
    lookups.push_back(service->execute(session, QStringLiteral("Lookup.DocumentType")));
    lookups.push_back(service->execute(session, entityAction, QString(), 0, std::move(limit)));

    std::exception_ptr passedOn;
    try {
        const QList<Rows> replies = co_await Async::whenAll(std::move(lookups));
        // Replies that arrive after the user has moved to another module are dropped.
        if (self && shown()) {
            DocumentSearchFilters &f = m_filters;
            f.currencies = lookupRows(replies.at(0), keys({"Moeda", "Codigo", "Code"}),
                                      keys({"Descricao", "Nome", "Description", "Name"}));
            f.types = lookupRows(replies.at(1), keys({"Tipo_Documento", "Tipo", "Codigo"}),
                                 keys({"Descricao", "Descricao_Tipo_Documento", "Description"}));
            f.entities = lookupRows(withEntityLabels(replies.at(2), keys({"Entidade", "Codigo"}), keys({"Nome", "Descricao"}),
                                                     QStringLiteral("Rotulo_Entidade")),
                                    keys({"Entidade", "Codigo"}), keys({"Rotulo_Entidade"}));
            // The chosen currency survives only if the new list has it: with USD and EUR offered,
            // "EUR" stays while "GBP" becomes "USD".
            const bool known = std::any_of(f.currencies.cbegin(), f.currencies.cend(),
                                           [&f](const LookupValue &item) { return item.code == f.currency; });
            if (!known) {
                // "%" is no currency code: a filter left on every currency becomes the first one.
                f.currency = f.currencies.isEmpty() ? QStringLiteral("EUR") : f.currencies.constFirst().code;
            }
        }
    } catch (const QuenzorException &) {
        if (self && shown()) {
            state->errorText = OfficeFailureText::describe(std::current_exception());
        }
    } catch (...) {
        // Held back until preparing has been reset; thrown from here, it would leave the flag set
        // and the check at the top would turn away later calls.
        passedOn = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    m_filters.preparing = false;
    state->notify();
    if (passedOn) {
        std::rethrow_exception(passedOn);
    }
}

QCoro::Task<void> DocumentSearchModule::search()
{
    WorkspaceScreenState *state = m_state;
    Row fields;
    try {
        // A bad date or number ends the search here with its text shown; the filters keep what was
        // typed and nothing is loaded.
        fields = searchFields();
    } catch (const FormatError &e) {
        state->errorText = e.message();
        state->notify();
        co_return;
    }
    // Reversed dates come back in order, and every date in its normal form.
    m_filters.startDate = fields.value(QStringLiteral("Inicio"));
    m_filters.endDate = fields.value(QStringLiteral("Fim"));
    m_filters.searched = true;
    // No member is used after this await, so unlike prepare the coroutine needs no QPointer.
    co_await m_loader->load();
}

void DocumentSearchModule::run(QCoro::Task<void> task)
{
    runOfficeTask(this, m_state, std::move(task));
}

void DocumentSearchModule::startPrepare()
{
    run(prepare());
}

void DocumentSearchModule::startSearch()
{
    run(search());
}

OfficeModuleEntry DocumentSearchModule::entry()
{
    OfficeModuleDescription description;
    // The entry ties this module to its menu place and to the "Document.Search" action whose
    // fields searchFields builds.
    description.index = WorkspaceModules::documentSearch;
    description.label = QStringLiteral("Pesquisa Documento");
    description.action = QStringLiteral("Document.Search");
    description.icon = QStringLiteral("edit-find");
    description.section = OfficeMenuSection::finance;
    description.asksForFilter = false;
    // A found document opens over the results, in the documents module's editor.
    description.editor = QStringLiteral("Document");
    return officeModuleEntry<DocumentSearchModule>(std::move(description));
}
