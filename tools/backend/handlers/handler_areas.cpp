#include "handler_areas.h"

#include "handler_registry.h"

void registerAllAreas(HandlerRegistry &registry)
{
    registerCompanyHandlers(registry);
    registerAccessHandlers(registry);
    registerEntityHandlers(registry);
    registerPosCatalogueHandlers(registry);
    registerPosTicketHandlers(registry);
    registerPosCloseHandlers(registry);
    registerOfficeListHandlers(registry);
    registerLookupHandlers(registry);
    registerAddressHandlers(registry);
}
