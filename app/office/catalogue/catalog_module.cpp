/*
 * Runs the article catalogue of the office shell: its list, filters, article editor and saving.
 * enter() and the filter panel change m_filters, and listRequest() turns those values and the
 * search text into the next query. prepareCatalog() puts the category read ahead of the list load.
 * Opening, creating and saving go through the shell's editor host, which finds the form through
 * the record editor described in entry(). The name "Catalog" ties these together and must stay the
 * same in each place.
 */
#include "office/catalogue/catalog_module.h"

#include "core/client/no_answer.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "core/numbers/office_number.h"
#include "office/catalogue/catalog_filter_panel.h"
#include "office/catalogue/catalog_form_dialog.h"
#include "office/catalogue/catalog_item_table.h"
#include "office/catalogue/catalog_list_rules.h"
#include "office/catalogue/catalogue_save.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/office_record_rows.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_list_loader.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"

namespace {

// One page of the catalogue; "Carregar mais" asks for the next one.
constexpr int kCatalogPage = 20;

// An article's save: a new one's code is looked up first, so it never takes the place of the
// article that has it.
CatalogueSave articleSave(const Row &values, bool isNew)
{
    // The first of the two keys that is not blank gives the code, trimmed; the save and the lookup
    // of a new code both use this same value.
    const QString code = values.firstNonBlank({QStringLiteral("Referencia"), QStringLiteral("Codigo")}).trimmed();
    CatalogueSave save;
    save.editor = QStringLiteral("Catalog");
    save.action = QStringLiteral("Catalog.Save");
    save.code = code;
    save.codeKey = QStringLiteral("Referencia");
    // Only a new article gets the lookup. A changed one is already stored under its code, so the
    // lookup would find the article itself.
    if (isNew) {
        save.newCode = OfficeCodeGuard::Lookup{QStringLiteral("Catalog.Query"),
                                               Row{{QStringLiteral("Limite"), QStringLiteral("100")}},
                                               {QStringLiteral("Referencia"), QStringLiteral("Codigo"), QStringLiteral("Artigo")},
                                               code,
                                               QStringLiteral("Já existe um artigo com o código %1.").arg(code)};
    }
    // What a refused change shows of the stored article beside what was typed: its captions.
    for (const CatalogFieldSpec &field : CatalogItemTable::get().fields()) {
        // Fields without a place or a caption are left out, as is Referencia, which already serves
        // as the code key.
        if (field.place && !field.label.isEmpty() && field.name != u"Referencia") {
            save.shownFields.append({field.name, field.label});
        }
    }
    return save;
}

// The article as read, over its list row.
Row joinArticle(const Row &listRow, const Row &read)
{
    return OfficeRecordRows::overlay(listRow, read);
}
} // namespace

CatalogModule::CatalogModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
{
}

OfficeListRequest CatalogModule::listRequest() const
{
    const WorkspaceScreenState &state = *context().state;
    // A search text refused for its wildcards yields a ready-made request, returned as it is
    // without category or limit.
    if (std::optional<OfficeListRequest> refused = OfficeListRequest::wildcardRefused(state.searchText)) {
        return *refused;
    }
    OfficeListRequest request;
    request.text = state.searchText;
    // The category is sent even when empty, which is how the whole catalogue is asked for.
    request.fields = Row{{QStringLiteral("Categoria"), m_filters.category},
                        {QStringLiteral("Limite"), QString::number(kCatalogPage)}};
    return request;
}

QList<TableColumn> CatalogModule::columns() const
{
    // The keys of one column are alternative names for the same value. Activo and Ativo in the
    // last column are also what makes catalogListCell() show Sim or Não; under another key the raw
    // value would appear.
    return {TableColumn(QStringLiteral("Código"), {QStringLiteral("Referencia"), QStringLiteral("Codigo"), QStringLiteral("Artigo")}, 132),
            TableColumn(QStringLiteral("Descrição"), {QStringLiteral("Descricao"), QStringLiteral("Nome")}, std::nullopt, 3),
            TableColumn(QStringLiteral("Categoria"), {QStringLiteral("Categoria"), QStringLiteral("Categoria_Descricao")},
                        std::nullopt, 2),
            TableColumn(QStringLiteral("Preço Venda"), {QStringLiteral("Preco_Venda"), QStringLiteral("Preco")}, 120, 1, true),
            TableColumn(QStringLiteral("Ativo"), {QStringLiteral("Activo"), QStringLiteral("Ativo")}, 90)};
}

QString CatalogModule::cell(const Row &row, const TableColumn &column) const
{
    // Prices read as every office amount does ("1 234,50"); a text that is not one stays.
    if (column.numeric) {
        return OfficeNumber::documentSearchAmount(firstText(row, column.keys));
    }
    return catalogListCell(row, column);
}

void CatalogModule::enter()
{
    // Entered afresh: every category again.
    m_filters.category.clear();
    // Categories loaded on an earlier visit are still in m_filters, so prepareCatalog() then goes
    // straight to the list.
    runOfficeTask(this, context().state, prepareCatalog());
}

QWidget *CatalogModule::filters(WorkspaceListContent *list)
{
    // The panel works on the module's own m_filters, not on a copy, so the module must outlive its
    // use of them. It belongs to the list widget, and m_panel turns null when that widget destroys
    // it.
    m_panel = new CatalogFilterPanel(context().state, &m_filters, list);
    // Typing goes through the delayed load, while an explicit search reloads at once.
    connect(m_panel, &CatalogFilterPanel::searchEdited, context().loader, &WorkspaceListLoader::delayedLoad);
    connect(m_panel, &CatalogFilterPanel::searchRequested, this, [this] { context().reload(); });
    connect(m_panel, &CatalogFilterPanel::categoryChosen, this, &CatalogModule::chooseCategory);
    connect(m_panel, &CatalogFilterPanel::categoriesRefreshRequested, this,
            [this] { runOfficeTask(this, context().state, prepareCatalog()); });
    connect(m_panel, &CatalogFilterPanel::newRequested, this, &CatalogModule::create);
    return m_panel;
}

void CatalogModule::refreshFilters(bool editing)
{
    Q_UNUSED(editing);
    // Null until filters() has built the panel, and again after its list is destroyed.
    if (m_panel) {
        m_panel->setVisible(!context().state->hasOpenEditor());
        m_panel->refresh();
    }
}

QCoro::Task<void> CatalogModule::prepareCatalog()
{
    QPointer<CatalogModule> self(this);
    WorkspaceScreenState *state = context().state;
    // An empty list means the categories were never read, or that the last read failed or found
    // none; each of these leads to another try on the next call.
    if (m_filters.categories.isEmpty()) {
        // The list waits for its category: show it loading rather than asking for a filter.
        state->loading = true;
        state->notify();
        co_await loadCatalogCategories();
        // The user may have left the catalogue while its categories loaded.
        if (!self || !shown()) {
            co_return;
        }
    }
    // No category chosen lists the whole catalogue.
    WorkspaceListLoader *loader = context().loader;
    co_await loader->load(false);
}

// Reads the categories into m_filters. A failure is not passed on: the caller goes on to the
// article list with no categories to choose from.
QCoro::Task<void> CatalogModule::loadCatalogCategories()
{
    WorkspaceScreenState *state = context().state;
    // A second call during a read returns at once without waiting for it, so two category queries
    // do not overlap and the later reply cannot replace the earlier one.
    if (m_filters.loadingCategories) {
        co_return;
    }
    QPointer<CatalogModule> self(this);
    // Service and session are fetched before the wait, while the module is known to exist.
    QuenzorService *service = context().service;
    const QuenzorSession session = context().session;
    m_filters.loadingCategories = true;
    state->notify();
    Row fields{{QStringLiteral("Limite"), QStringLiteral("50")}};
    QList<LookupValue> items;
    try {
        const Rows reply = co_await service->execute(session, QStringLiteral("Category.Query"), QString(), 0, std::move(fields));
        items = OfficeRecordRows::categoryItems(reply);
    } catch (...) {
        // No message: the list stays empty and the catalogue waits for a search text.
        items.clear();
    }
    // Reached after a reply and after a failure alike, so neither touches m_filters of a destroyed
    // module.
    if (!self) {
        co_return;
    }
    m_filters.categories = std::move(items);
    // Cleared on both outcomes; left set, it would make every later call return at the test above
    // and the categories could never be loaded again.
    m_filters.loadingCategories = false;
    state->notify();
}

void CatalogModule::chooseCategory(const QString &code)
{
    // Stored before the reload, since listRequest() reads the category from here.
    m_filters.category = code;
    context().reload();
}

// Builds the article form from the host's standard callbacks, replacing save and openAi. The
// callbacks may run after the module or the host is gone, so they hold guarded pointers.
QWidget *CatalogModule::editor(const OpenRecord &open)
{
    QPointer<WorkspaceEditorHost> editors(context().editors);
    WorkspaceEditorCallbacks calls = editors->callbacks(QStringLiteral("Catalog"), open.row, open.isNew);
    QPointer<CatalogModule> self(this);
    // Copied out because open is a reference and the callbacks run later, when it may no longer
    // exist.
    const bool isNew = open.isNew;
    // GUARDAR saves as every other caller does: through save().
    calls.save = [self, isNew](Row values) -> QCoro::Task<void> {
        return self ? untilSaved(self->save(std::move(values), isNew)) : noAnswerTask();
    };
    // The assistant is optional: with no host, or a host without openAi set, the button's call
    // does nothing.
    calls.openAi = [editors] {
        if (editors && editors->openAi) {
            editors->run(editors->openAi());
        }
    };
    return recordEditorOn(open, std::move(calls));
}

void CatalogModule::activate(Row row)
{
    WorkspaceEditorHost *editors = context().editors;
    // openRead() relies on the readAction, readKey and joinRead given in entry() for this same
    // editor name.
    editors->run(editors->openRead(QStringLiteral("Catalog"), std::move(row)));
}

void CatalogModule::create()
{
    // With no category chosen this is empty and the new article starts without one.
    const QString category = m_filters.category.trimmed();
    context().editors->show(QStringLiteral("Catalog"),
                            Row{{QStringLiteral("Activo"), QStringLiteral("1")},
                                {QStringLiteral("Vendedor"), QStringLiteral("1")},
                                {QStringLiteral("Servico"), QStringLiteral("0")},
                                {QStringLiteral("POS"), QStringLiteral("0")},
                                {QStringLiteral("Categoria"), category}},
                            true);
}

QCoro::Task<Row> CatalogModule::save(Row values, bool isNew)
{
    co_await saveCatalogueRecord(context(), articleSave(values, isNew), std::move(values));
    // The row is always empty: callers learn that the save has ended, not what was stored.
    co_return Row();
}

OfficeModuleEntry CatalogModule::entry()
{
    OfficeModuleDescription description;
    description.index = WorkspaceModules::catalog;
    description.label = QStringLiteral("Catálogo");
    description.action = QStringLiteral("Catalog.Query");
    description.icon = QStringLiteral("package-x-generic");
    description.section = OfficeMenuSection::base;
    description.editor = QStringLiteral("Catalog");
    OfficeModuleEntry entry = officeModuleEntry<CatalogModule>(std::move(description));

    OfficeRecordEditor editor;
    // The same name that editor(), activate() and create() hand to the editor host; a change here
    // alone would part them from this form.
    editor.root = QStringLiteral("Catalog");
    editor.prefix = QStringLiteral("catalog-form-");
    // Either name may carry an article's code, in the same order of preference as in
    // articleSave().
    editor.identityKeys = {QStringLiteral("Referencia"), QStringLiteral("Codigo")};
    editor.recordKeys = editor.identityKeys;
    editor.make = [](Row row, bool isNew, WorkspaceEditorCallbacks callbacks) -> QWidget * {
        return new CatalogFormDialog(std::move(row), isNew, std::move(callbacks));
    };
    // An article opens as the back end holds it, every field and its stamp, read by its code.
    editor.readAction = QStringLiteral("Catalog.Query");
    editor.readKey = QStringLiteral("Referencia");
    // Lays the article just read over its list row.
    editor.joinRead = joinArticle;
    // An emptied field of the article is cleared on the server, so it goes empty.
    editor.sendsEmptied = {QStringLiteral("Catalog.Save")};
    entry.recordEditor = std::move(editor);
    return entry;
}
