#include "office/catalogue/categories_module.h"

#include "office/catalogue/catalog_list_rules.h"
#include "office/catalogue/category_filter_panel.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_screen_state.h"

CategoriesModule::CategoriesModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
{
}

OfficeListRequest CategoriesModule::listRequest() const
{
    if (std::optional<OfficeListRequest> refused = OfficeListRequest::wildcardRefused(context().state->searchText)) {
        return *refused;
    }
    return OfficeListRequest();
}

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
    m_panel = new CategoryFilterPanel(list);
    QObject::connect(m_panel, &CategoryFilterPanel::newRequested, list, &WorkspaceListContent::newRecordRequested);
    return m_panel;
}

void CategoriesModule::refreshFilters(bool editing)
{
    Q_UNUSED(editing);
    if (m_panel) {
        m_panel->setVisible(!context().state->hasOpenEditor());
    }
}
