#include "office/catalogue/categories_module.h"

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
