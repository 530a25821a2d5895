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
    registerPosTicketEditHandlers(registry);
    registerOfficeListHandlers(registry);
    registerLookupHandlers(registry);
    registerPosEntityHandlers(registry);
    registerPosEntityRecordHandlers(registry);
    registerPosReportHandlers(registry);
    registerPosEmailHandlers(registry);
    registerAddressHandlers(registry);
    registerPosSaleCommandHandlers(registry);
    // Office documents copy the point of sale's and name every stored customer and supplier.
    registerOfficeDocumentHandlers(registry);
    registerAssistantHandlers(registry);
}
