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
// The office editor's sub-records (extends the point of sale's tables).
void registerOfficeEntityRecordHandlers(HandlerRegistry &registry);
// The customer editor's contact methods and uploaded files (after the entity records).
void registerOfficeEntityContactFileHandlers(HandlerRegistry &registry);
void registerPosReportHandlers(HandlerRegistry &registry);
void registerPosEmailHandlers(HandlerRegistry &registry);
void registerAddressHandlers(HandlerRegistry &registry);
void registerPosSaleCommandHandlers(HandlerRegistry &registry);
void registerOfficeDocumentHandlers(HandlerRegistry &registry);
void registerAssistantHandlers(HandlerRegistry &registry);
void registerDebtReceiptHandlers(HandlerRegistry &registry);
void registerKanbanHandlers(HandlerRegistry &registry);
void registerAdminHandlers(HandlerRegistry &registry);
void registerKivoHandlers(HandlerRegistry &registry);
// One repair: its row, its sections and their writes (called by registerKivoHandlers).
void registerKivoRepairHandlers(HandlerRegistry &registry);
// The service-order sheet of a repair (called by registerKivoRepairHandlers).
void registerKivoOrderHandlers(HandlerRegistry &registry);
void registerPrintHandlers(HandlerRegistry &registry);
void registerDocumentSearchHandlers(HandlerRegistry &registry);
// The appointment agenda names the company's sellers as attendants.
void registerAgendaHandlers(HandlerRegistry &registry);
// The catalogue item editor's save and value lists, over the point of sale's articles.
void registerCatalogueHandlers(HandlerRegistry &registry);
// The editor's close of an office document and its payments.
void registerOfficeDocumentActionHandlers(HandlerRegistry &registry);
// Electronic fiscal documents and their submission state (over the point of sale's documents).
void registerFiscalHandlers(HandlerRegistry &registry);
// The catalogue article panels: prices, components, compatible articles.
void registerCataloguePanelHandlers(HandlerRegistry &registry);
// Their industrialisation lines and translations, and the stock records of the "C/C" tab.
void registerCatalogueTranslationHandlers(HandlerRegistry &registry);
void registerCatalogueMovementHandlers(HandlerRegistry &registry);
// The supplier workspace's names of the document actions; registered after every other area.
void registerSupplierDocumentHandlers(HandlerRegistry &registry);

// Every area, in the order their migrations apply (an area after those its tables refer to).
void registerAllAreas(HandlerRegistry &registry);
