#include "entities/office/entities_module.h"

#include "core/client/quenzor_service.h"
#include "office/shell/workspace_screen_state.h"

EntitiesModule::EntitiesModule(OfficeModuleContext context)
    : OfficeModule(std::move(context))
{
}

OfficeListRequest EntitiesModule::listRequest() const
{
    const WorkspaceScreenState &state = *context().state;
    if (!QuenzorService::hasMinimumEntitySearch(state.searchText.trimmed())) {
        return OfficeListRequest::nothing();
    }
    if (std::optional<OfficeListRequest> refused = OfficeListRequest::wildcardRefused(state.searchText)) {
        return *refused;
    }
    OfficeListRequest request;
    request.text = state.searchText;
    request.fields = Row{{QStringLiteral("Limite"), QStringLiteral("50")},
                        {QStringLiteral("Aberto"), state.entities.open},
                        {QStringLiteral("Fechado"), state.entities.closed},
                        {QStringLiteral("Divida"), state.entities.debt}};
    return request;
}

bool EntitiesModule::loadsWithoutPause() const
{
    // Too short a text is never sent: the list says so at once.
    return !QuenzorService::hasMinimumEntitySearch(context().state->searchText);
}
