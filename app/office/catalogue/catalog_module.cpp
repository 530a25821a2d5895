#include "office/catalogue/catalog_module.h"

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
