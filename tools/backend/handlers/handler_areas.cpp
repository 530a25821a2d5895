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
    registerDebtReceiptHandlers(registry);
    // The card board names the sign-in users of each company.
    registerKanbanHandlers(registry);
    // Administration extends the users, document types and series of the areas above.
    registerAdminHandlers(registry);
    // Repairs name the stored customers and count the stored articles.
    registerKivoHandlers(registry);
    registerPrintHandlers(registry);
    // The document search reads the stored documents, customers and the administration's user e-mails.
    registerDocumentSearchHandlers(registry);
    // The appointment agenda names the company's sellers as attendants.
    registerAgendaHandlers(registry);
    // The office customer editor's sub-records extend the point of sale's tables.
    registerOfficeEntityRecordHandlers(registry);
    registerOfficeEntityContactFileHandlers(registry);
    // The catalogue item records extend the point of sale's articles and the office's flags.
    registerCatalogueHandlers(registry);
    // The editor's close and payments of the stored office documents.
    registerOfficeDocumentActionHandlers(registry);
    // Electronic fiscal documents: the point of sale's issued documents and their submission state.
    registerFiscalHandlers(registry);
    // The article panels read the stored articles and the documents' lines.
    registerCataloguePanelHandlers(registry);
    registerCatalogueTranslationHandlers(registry);
    registerCatalogueMovementHandlers(registry);
    // Last: the supplier workspace answers every document action registered above.
    registerSupplierDocumentHandlers(registry);
}
