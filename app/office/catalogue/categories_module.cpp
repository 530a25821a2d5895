/*
 * Ties the category list, its filter panel and its editor to the office workspace. entry()
 * describes the module and how its record editor is made and read; activate() and create() ask the
 * editor host to open a record, and editor() builds the widget for it. The editor's save callback
 * leads back to save(), which turns the typed values into a CatalogueSave and leaves the sending,
 * the stamp and the closing to saveCatalogueRecord().
 */
#include "office/catalogue/categories_module.h"

#include "core/client/no_answer.h"
#include "core/errors/quenzor_exception.h"
#include "office/catalogue/catalog_list_rules.h"
#include "office/catalogue/catalogue_save.h"
#include "office/catalogue/category_filter_panel.h"
#include "office/catalogue/category_form_dialog.h"
#include "office/shell/office_record_rows.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen_state.h"

#include <QPointer>

namespace {

// A category's save: a new one's code is looked up first, so it never takes the place of the
// category that has it. Empty values stay out: "Sem pai" sends no parent at all.
CatalogueSave categorySave(const Row &values, bool isNew)
{
    // The code may come under either name; the first that is not blank is used. It also becomes
    // part of the outbox record, as in "Category/BEB", so trimming keeps one category under one
    // record name.
    const QString code = values.firstNonBlank({QStringLiteral("Categoria"), QStringLiteral("Codigo")}).trimmed();
    CatalogueSave save;
    save.editor = QStringLiteral("Category");
    save.action = QStringLiteral("Category.Save");
    save.code = code;
    save.codeKey = QStringLiteral("Categoria");
    // newCode is what marks a create. Left unset, saveCatalogueRecord() puts the code in the query
    // and sends the save as a change.
    if (isNew) {
        save.newCode = OfficeCodeGuard::Lookup{QStringLiteral("Category.Query"),
                                               Row{{QStringLiteral("Limite"), QStringLiteral("100")}},
                                               {QStringLiteral("Categoria"), QStringLiteral("Codigo")},
                                               code,
                                               QStringLiteral("Já existe uma categoria com o código %1.").arg(code)};
    }
    // Only these fields are compared when a change is refused. With 3 typed and 5 stored, the
    // message includes: Ordem "5". The code is left out, as it is what the record was read by.
    save.shownFields = {{QStringLiteral("Descricao"), QStringLiteral("Descrição")},
                        {QStringLiteral("Pai"), QStringLiteral("Pai")},
                        {QStringLiteral("Ordem"), QStringLiteral("Ordem")},
                        {QStringLiteral("POS"), QStringLiteral("POS")},
                        {QStringLiteral("Activo"), QStringLiteral("Activo")}};
    return save;
}

// The category as read, over its list row.
Row joinCategory(const Row &listRow, const Row &read)
{
    return OfficeRecordRows::overlay(listRow, read);
}
} // namespace

CategoriesModule::CategoriesModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
{
}

// The search text is only tested here: if it is turned down, the refusal is returned as the
// request, otherwise a default request goes out that does not carry the text.
OfficeListRequest CategoriesModule::listRequest() const
{
    if (std::optional<OfficeListRequest> refused = OfficeListRequest::wildcardRefused(context().state->searchText)) {
        return *refused;
    }
    return OfficeListRequest();
}

// Most columns name two keys because a row may hold the field under either;
// CategoryDraft::fromRow() accepts the same pairs.
QList<TableColumn> CategoriesModule::columns() const
{
    return {TableColumn(QStringLiteral("Código"), {QStringLiteral("Codigo"), QStringLiteral("Categoria")}, 120),
            TableColumn(QStringLiteral("Descrição"), {QStringLiteral("Descricao"), QStringLiteral("Nome")}, std::nullopt, 3),
            TableColumn(QStringLiteral("Pai"), {QStringLiteral("Pai"), QStringLiteral("Categoria_Pai")}, std::nullopt, 2),
            TableColumn(QStringLiteral("Ordem"), {QStringLiteral("Ordem")}, 80, 1, true),
            TableColumn(QStringLiteral("Activo"), {QStringLiteral("Activo"), QStringLiteral("Ativo")}, 80)};
}

QString CategoriesModule::cell(const Row &row, const TableColumn &column) const
{
    return catalogListCell(row, column);
}

QWidget *CategoriesModule::filters(WorkspaceListContent *list)
{
    // Held in a QPointer, which turns null if the panel is destroyed, so refreshFilters() can test
    // it before use.
    m_panel = new CategoryFilterPanel(list);
    // With `list` as the context object, the connection ends when the list is destroyed.
    QObject::connect(m_panel, &CategoryFilterPanel::newRequested, list, [this] { create(); });
    return m_panel;
}

void CategoriesModule::refreshFilters(bool editing)
{
    Q_UNUSED(editing);
    if (m_panel) {
        // Visibility follows the open editor recorded in the shared state, not the `editing`
        // argument.
        m_panel->setVisible(!context().state->hasOpenEditor());
    }
}

QWidget *CategoriesModule::editor(const OpenRecord &open)
{
    QPointer<WorkspaceEditorHost> editors(context().editors);
    WorkspaceEditorCallbacks calls = editors->callbacks(QStringLiteral("Category"), open.row, open.isNew);
    CategoriesModule *module = this; // lives as long as the workspace's editor host
    // Copied because the callback runs later, when the `open` reference may no longer be valid.
    const bool isNew = open.isNew;
    // GUARDAR saves as every other caller does: through save().
    calls.save = [editors, module, isNew](Row values) -> QCoro::Task<void> {
        // The host's pointer guards the module too, since both last equally long: once it is null,
        // `module` must not be touched and noAnswerTask() is returned instead. untilSaved() drops
        // the row that save() gives.
        return editors ? untilSaved(module->save(std::move(values), isNew)) : noAnswerTask();
    };
    return recordEditorOn(open, std::move(calls));
}

void CategoriesModule::activate(Row row)
{
    WorkspaceEditorHost *editors = context().editors;
    editors->run(editors->openRead(QStringLiteral("Category"), std::move(row)));
}

void CategoriesModule::create()
{
    // Both flags are set outright, because CategoryDraft reads a missing Activo as on but a
    // missing POS as off.
    context().editors->show(QStringLiteral("Category"),
                            Row{{QStringLiteral("Activo"), QStringLiteral("1")}, {QStringLiteral("POS"), QStringLiteral("0")}},
                            true);
}

QCoro::Task<Row> CategoriesModule::save(Row values, bool isNew)
{
    // Built before `values` is moved into the call below, as the code is read from them. A refused
    // or waiting save leaves here as an exception, so the return is reached only when no failure
    // was thrown.
    const CatalogueSave save = categorySave(values, isNew);
    co_await saveCatalogueRecord(context(), save, std::move(values));
    // Empty because the editor's callback awaits only the end of the save.
    co_return Row();
}

OfficeModuleEntry CategoriesModule::entry()
{
    OfficeModuleDescription description;
    description.index = WorkspaceModules::categories;
    description.label = QStringLiteral("Categorias");
    description.action = QStringLiteral("Category.Query");
    description.icon = QStringLiteral("folder");
    description.section = OfficeMenuSection::base;
    description.asksForFilter = false;
    description.editor = QStringLiteral("Category");
    // The description is moved from here, so its fields have to be filled in before this line.
    OfficeModuleEntry entry = officeModuleEntry<CategoriesModule>(std::move(description));

    OfficeRecordEditor editor;
    editor.root = QStringLiteral("Category");
    editor.prefix = QStringLiteral("category-form-");
    editor.identityKeys = {QStringLiteral("Categoria"), QStringLiteral("Codigo")};
    editor.recordKeys = editor.identityKeys;
    editor.make = [](Row row, bool isNew, WorkspaceEditorCallbacks callbacks) -> QWidget * {
        return new CategoryFormDialog(std::move(row), isNew, std::move(callbacks));
    };
    // A category opens as the back end holds it, with its stamp, read by its code.
    editor.readAction = QStringLiteral("Category.Query");
    editor.readKey = QStringLiteral("Categoria");
    // The joined row is the one the editor opens with, and saveCatalogueRecord() takes a change's
    // Data_Alteracao stamp from the open record's row.
    editor.joinRead = joinCategory;
    // The category editor writes only through its module's save; its lookups go as executes.
    editor.executes = false;
    editor.executesLookups = true;
    entry.recordEditor = std::move(editor);
    return entry;
}
