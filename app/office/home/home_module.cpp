#include "office/home/home_module.h"

#include "office/shell/workspace_screen_state.h"

HomeModule::HomeModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
{
}

OfficeListRequest HomeModule::listRequest() const
{
    OfficeListRequest request;
    request.query = true;
    request.text = context().state->searchText;
    return request;
}
