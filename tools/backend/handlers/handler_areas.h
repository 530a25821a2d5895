#pragma once

// One register function per area of the back end (handlers/<area>_handlers.cpp). A new area
// adds its file, its declaration here and one line in registerAllAreas; a new action of an
// existing area adds only its handler and one registration line in that area's file.

class HandlerRegistry;

void registerCompanyHandlers(HandlerRegistry &registry);
void registerAccessHandlers(HandlerRegistry &registry);
void registerEntityHandlers(HandlerRegistry &registry);
void registerPosCatalogueHandlers(HandlerRegistry &registry);
void registerPosTicketHandlers(HandlerRegistry &registry);
void registerPosCloseHandlers(HandlerRegistry &registry);
void registerPosTicketEditHandlers(HandlerRegistry &registry);
void registerOfficeListHandlers(HandlerRegistry &registry);
void registerLookupHandlers(HandlerRegistry &registry);
void registerPosEntityHandlers(HandlerRegistry &registry);
void registerPosEntityRecordHandlers(HandlerRegistry &registry);
void registerPosReportHandlers(HandlerRegistry &registry);
void registerPosEmailHandlers(HandlerRegistry &registry);
void registerAddressHandlers(HandlerRegistry &registry);
void registerPosSaleCommandHandlers(HandlerRegistry &registry);
void registerOfficeDocumentHandlers(HandlerRegistry &registry);
void registerAssistantHandlers(HandlerRegistry &registry);

// Every area, in the order their migrations apply (an area after those its tables refer to).
void registerAllAreas(HandlerRegistry &registry);
