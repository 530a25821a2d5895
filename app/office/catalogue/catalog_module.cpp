#include "office/catalogue/catalog_module.h"

#include "core/numbers/office_number.h"
#include "office/catalogue/catalog_list_rules.h"
#include "office/shell/workspace_screen_state.h"

namespace {
// One page of the catalogue; "Carregar mais" asks for the next one.
constexpr int kCatalogPage = 20;
} // namespace

CatalogModule::CatalogModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
{
}

OfficeListRequest CatalogModule::listRequest() const
{
    const WorkspaceScreenState &state = *context().state;
    if (std::optional<OfficeListRequest> refused = OfficeListRequest::wildcardRefused(state.searchText)) {
        return *refused;
    }
    OfficeListRequest request;
    request.text = state.searchText;
    request.fields = Row{{QStringLiteral("Categoria"), state.categoryFilter},
                        {QStringLiteral("Limite"), QString::number(kCatalogPage)}};
    return request;
}

QList<TableColumn> CatalogModule::columns() const
{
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
