/*
 * Connects the workspace to its concrete screens in two steps. registerWorkspaceExtensions() fills
 * the slots of the shared registry with factories and print openers, and registerOfficeModules()
 * registers the modules and two top bar pages. Registering a factory builds no screen: that
 * happens when the stored function is called. The two pages look up their factory in the same
 * registry at that later moment, so an extension slot left empty gives no page instead of a failed
 * call.
 */
#include "office_registration.h"

#include "assistant/ai_screen.h"
#include "core/client/quenzor_service.h"
#include "entities/office/entities_module.h"
#include "office/admin/admin_module.h"
#include "office/admin/tablet_admin_screen.h"
#include "office/catalogue/catalog_module.h"
#include "office/catalogue/categories_module.h"
#include "office/documents/deliveries_module.h"
#include "office/documents/documents_module.h"
#include "office/documents/supplier_documents_module.h"
#include "office/finance/account/current_account_module.h"
#include "office/finance/debts/debt_receipt_view.h"
#include "office/finance/debts/debt_receipts_module.h"
#include "office/finance/fiscal/fiscal_module.h"
#include "office/finance/fiscal/fiscal_view.h"
#include "office/finance/search/document_search_module.h"
#include "office/home/home_module.h"
#include "office/print/document_print.h"
#include "office/print/fiscal_print.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_extensions.h"
#include "point_of_sale_module.h"
#include "pos/host/embedded_pos_screen.h"
#include "repair/agenda/agenda_screen.h"
#include "repair/board/kanban_screen.h"
#include "repair/repairs/kivo_native_screen.h"
#include "repair/repairs/repair_module.h"

// Each factory takes the session by value and moves it into the screen it makes. The screens get
// no parent here, so the caller receives a bare pointer and has to give it a parent or delete it.
void registerWorkspaceExtensions()
{
    // Each office piece adds its line here as it arrives.
    WorkspaceExtensions &extensions = workspaceExtensions();
    // This page and the assistant's take the endpoint instead of a QuenzorService, unlike the
    // other screens.
    extensions.posPage = [](QuenzorSession session, QUrl endpoint) -> QWidget * {
        return new EmbeddedPosScreen(std::move(session), std::move(endpoint));
    };
    extensions.kanbanPage = [](QuenzorService *service, QuenzorSession session) -> QWidget * {
        return new KanbanScreen(service, std::move(session));
    };
    extensions.adminPage = [](QuenzorService *service, QuenzorSession session, bool documentsMode) -> QWidget * {
        return new TabletAdminScreen(service, std::move(session), documentsMode);
    };
    extensions.aiPage = [](QuenzorSession session, QUrl endpoint) -> QWidget * {
        return new AiScreen(std::move(session), std::move(endpoint));
    };
    // `view` and `embedded` are handed through unchanged, and `onBack` is moved into the screen,
    // which holds the only copy this call was given.
    extensions.kivoView = [](QuenzorService *service, QuenzorSession session, int view, bool embedded,
                             std::function<void()> onBack) -> WorkspaceEmbeddedView * {
        return new KivoNativeScreen(service, std::move(session), view, embedded, std::move(onBack));
    };
    // Inside the lambda the plain name means the free function, not the slot being filled, so the
    // call does not come back to itself. The opener's result is returned to the caller.
    extensions.openDocumentPrint = [](QWidget *context, Row descriptor, WorkspaceExtensions::PrintLookup lookup) {
        return openDocumentPrint(context, std::move(descriptor), std::move(lookup));
    };
    // Same signature as the document opener, so the compiler would not notice the two being
    // swapped.
    extensions.openFiscalPrint = [](QWidget *context, Row descriptor, WorkspaceExtensions::PrintLookup lookup) {
        return openFiscalPrint(context, std::move(descriptor), std::move(lookup));
    };
    // Appointment agenda
    extensions.agendaPage = [](QuenzorService *service, QuenzorSession session) -> QWidget * {
        // The "Agenda" page registered below reaches this factory through the registry.
        return new AgendaScreen(service, std::move(session));
    };
    // Debt receipts
    extensions.debtReceiptView = [](QuenzorService *service, QuenzorSession session,
                                    WorkspaceExtensions::PrintDocument onPrintDocument) -> WorkspaceEmbeddedView * {
        return new DebtReceiptView(service, std::move(session), std::move(onPrintDocument));
    };
    // Electronic fiscal documents
    extensions.fiscalView = [](QuenzorService *service, QuenzorSession session,
                               WorkspaceExtensions::PrintDocument onPreview,
                               WorkspaceExtensions::PrintDocument onPrint) -> WorkspaceEmbeddedView * {
        // Preview comes before print. Both callbacks have the same type, so a swapped order would
        // still compile and send each action to the wrong place.
        return new FiscalView(service, std::move(session), std::move(onPreview), std::move(onPrint));
    };
}

// Makes seventeen module registrations, fourteen written out and three from the loop, then adds
// the two pages. Calling it a second time would register them all again.
void registerOfficeModules()
{
    // One line a module: its description, what makes it and the record editor it brings are its own.
    registerOfficeModule(HomeModule::entry());
    registerOfficeModule(PointOfSaleModule::entry());
    registerOfficeModule(DocumentsModule::entry());
    registerOfficeModule(DeliveriesModule::entry());
    registerOfficeModule(EntitiesModule::entry());
    registerOfficeModule(CatalogModule::entry());
    registerOfficeModule(CategoriesModule::entry());
    registerOfficeModule(CurrentAccountModule::entry());
    registerOfficeModule(DebtReceiptsModule::entry());
    registerOfficeModule(DocumentSearchModule::entry());
    // One module class is registered twice, with the flag telling the two entries apart.
    registerOfficeModule(AdminModule::entry(true));
    registerOfficeModule(AdminModule::entry(false));
    registerOfficeModule(FiscalModule::entry());
    registerOfficeModule(SupplierDocumentsModule::entry());
    // One class again serves several entries: faces 0, 1 and 2 each get their own.
    for (const int face : {0, 1, 2}) {
        registerOfficeModule(RepairModule::entry(face));
    }
    // The top bar's pages, each made by its plug-in when this build has it.
    registerOfficePage({QStringLiteral("Agenda"), QStringLiteral("x-office-calendar"),
                        [](QuenzorService *service, QuenzorSession session) -> QWidget * {
                            // The slot is read when the page is made, not when it is registered,
                            // so registerWorkspaceExtensions() may run before or after this
                            // function. An empty slot yields null, which the caller must be ready
                            // for.
                            const WorkspaceExtensions::ServicePage &page = workspaceExtensions().agendaPage;
                            return page ? page(service, std::move(session)) : nullptr;
                        }});
    // Works like "Agenda", with its own slot. The top bar numbers its page buttons in the order
    // officePages() lists them, so moving a page there changes the shortcut number it sends.
    registerOfficePage({QStringLiteral("Kanban"), QStringLiteral("view-list-icons"),
                        [](QuenzorService *service, QuenzorSession session) -> QWidget * {
                            const WorkspaceExtensions::ServicePage &page = workspaceExtensions().kanbanPage;
                            return page ? page(service, std::move(session)) : nullptr;
                        }});
}
