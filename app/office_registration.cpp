#include "office_registration.h"

#include "assistant/ai_screen.h"
#include "controls/unavailable_page.h"
#include "core/client/quenzor_service.h"
#include "core/texts/pos_locale_controller.h"
#include "entities/office/entities_module.h"
#include "entities/office/entity_form_dialog.h"
#include "office/admin/admin_module.h"
#include "office/admin/tablet_admin_screen.h"
#include "office/catalogue/catalog_form_dialog.h"
#include "office/catalogue/catalog_module.h"
#include "office/catalogue/categories_module.h"
#include "office/catalogue/category_form_dialog.h"
#include "office/documents/documents_module.h"
#include "office/documents/editor/document_form_dialog.h"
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
#include "office/shell/workspace_modules.h"
#include "platform/ui/navigator.h"
#include "pos/host/embedded_pos_screen.h"
#include "repair/agenda/agenda_screen.h"
#include "repair/board/kanban_screen.h"
#include "repair/repairs/kivo_native_screen.h"
#include "repair/repairs/repair_module.h"

#include <QPointer>

void registerWorkspaceExtensions()
{
    // Each office piece adds its line here as it arrives.
    WorkspaceExtensions &extensions = workspaceExtensions();
    extensions.posPage = [](QuenzorSession session, QUrl endpoint) -> QWidget * {
        return new EmbeddedPosScreen(std::move(session), std::move(endpoint));
    };
    extensions.documentEditor = [](Row row, bool isNew, WorkspaceEditorCallbacks callbacks) -> QWidget * {
        return new DocumentFormDialog(std::move(row), isNew, std::move(callbacks));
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
    extensions.kivoView = [](QuenzorService *service, QuenzorSession session, int view, bool embedded,
                             std::function<void()> onBack) -> WorkspaceEmbeddedView * {
        return new KivoNativeScreen(service, std::move(session), view, embedded, std::move(onBack));
    };
    extensions.openDocumentPrint = [](QWidget *context, Row descriptor, WorkspaceExtensions::PrintLookup lookup) {
        return openDocumentPrint(context, std::move(descriptor), std::move(lookup));
    };
    extensions.openFiscalPrint = [](QWidget *context, Row descriptor, WorkspaceExtensions::PrintLookup lookup) {
        return openFiscalPrint(context, std::move(descriptor), std::move(lookup));
    };
    // Appointment agenda
    extensions.agendaPage = [](QuenzorService *service, QuenzorSession session) -> QWidget * {
        return new AgendaScreen(service, std::move(session));
    };
    // Customer and supplier editor
    extensions.entityEditor = [](Row row, bool isNew, WorkspaceEditorCallbacks callbacks) -> QWidget * {
        return new EntityFormDialog(std::move(row), isNew, std::move(callbacks));
    };
    // Catalogue item and category editors
    extensions.catalogEditor = [](Row row, bool isNew, WorkspaceEditorCallbacks callbacks) -> QWidget * {
        return new CatalogFormDialog(std::move(row), isNew, std::move(callbacks));
    };
    extensions.categoryEditor = [](Row row, bool isNew, WorkspaceEditorCallbacks callbacks) -> QWidget * {
        return new CategoryFormDialog(std::move(row), isNew, std::move(callbacks));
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
        return new FiscalView(service, std::move(session), std::move(onPreview), std::move(onPrint));
    };
}

namespace {
template<typename Module>
OfficeModuleEntry moduleEntry(int index)
{
    return OfficeModuleEntry{index, [](OfficeModuleContext context) -> std::unique_ptr<OfficeModule> {
                                 return std::make_unique<Module>(std::move(context));
                             }};
}

// The point of sale: its own page over the workspace, in the language it was configured in;
// the page reports an expired session, which ends the workspace's too.
class PointOfSaleModule : public OfficeModule
{
public:
    explicit PointOfSaleModule(OfficeModuleContext context)
        : OfficeModule(std::move(context))
    {
    }

    OfficeModuleKind kind() const override { return OfficeModuleKind::page; }
    bool available() const override { return bool(workspaceExtensions().posPage); }

    QCoro::Task<void> open() override
    {
        QPointer<QWidget> workspace(context().workspace);
        Navigator *navigator = Navigator::of(workspace);
        if (!navigator) {
            co_return;
        }
        const std::function<QCoro::Task<void>()> sessionEnded = context().sessionEnded;
        const std::optional<QString> remembered = PosLocaleController::configuredCode();
        const auto &factory = workspaceExtensions().posPage;
        QWidget *page = factory ? factory(context().session, context().service->endpoint())
                                : new UnavailablePage(WorkspaceModules::at(context().index).label);
        const RouteResult result = co_await navigator->push(page);
        if (remembered) {
            PosLocaleController::useConfiguredCode(remembered);
        } else {
            PosLocaleController::followDevice();
        }
        if (!workspace) {
            co_return;
        }
        if (result && result->toBool()) {
            co_await sessionEnded();
        }
    }
};

OfficeModuleEntry adminEntry(int index, bool documentsMode)
{
    return OfficeModuleEntry{index, [documentsMode](OfficeModuleContext context) -> std::unique_ptr<OfficeModule> {
                                 return std::make_unique<AdminModule>(std::move(context), documentsMode);
                             }};
}

OfficeModuleEntry repairEntry(int index, int face)
{
    return OfficeModuleEntry{index, [face](OfficeModuleContext context) -> std::unique_ptr<OfficeModule> {
                                 return std::make_unique<RepairModule>(std::move(context), face);
                             }};
}
} // namespace

void registerOfficeModules()
{
    registerOfficeModule(moduleEntry<HomeModule>(WorkspaceModules::home));
    registerOfficeModule(moduleEntry<DocumentsModule>(WorkspaceModules::documents));
    // Deliveries: a plain list of what the search text finds.
    registerOfficeModule(moduleEntry<OfficeModule>(WorkspaceModules::deliveries));
    registerOfficeModule(moduleEntry<EntitiesModule>(WorkspaceModules::entities));
    registerOfficeModule(moduleEntry<CatalogModule>(WorkspaceModules::catalog));
    registerOfficeModule(moduleEntry<CategoriesModule>(WorkspaceModules::categories));
    registerOfficeModule(moduleEntry<CurrentAccountModule>(WorkspaceModules::currentAccount));
    registerOfficeModule(moduleEntry<DocumentSearchModule>(WorkspaceModules::documentSearch));
    // Views in the content area and pages over the workspace.
    registerOfficeModule(moduleEntry<PointOfSaleModule>(WorkspaceModules::pointOfSale));
    registerOfficeModule(moduleEntry<DebtReceiptsModule>(WorkspaceModules::debtReceipts));
    registerOfficeModule(moduleEntry<FiscalModule>(fiscalModuleIndex()));
    registerOfficeModule(adminEntry(WorkspaceModules::adminDocuments, true));
    registerOfficeModule(adminEntry(WorkspaceModules::adminUsers, false));
    registerOfficeModule(moduleEntry<SupplierDocumentsModule>(WorkspaceModules::supplierDocuments));
    const int repairFaces = int(WorkspaceModules::all().size()) - WorkspaceModules::kivoFirst;
    for (int face = 0; face < repairFaces; ++face) {
        registerOfficeModule(repairEntry(WorkspaceModules::kivoFirst + face, face));
    }
    // The top bar's pages, each made by its plug-in when this build has it.
    registerOfficePage({QStringLiteral("Agenda"), QStringLiteral("x-office-calendar"),
                        [](QuenzorService *service, QuenzorSession session) -> QWidget * {
                            const WorkspaceExtensions::ServicePage &page = workspaceExtensions().agendaPage;
                            return page ? page(service, std::move(session)) : nullptr;
                        }});
    registerOfficePage({QStringLiteral("Kanban"), QStringLiteral("view-list-icons"),
                        [](QuenzorService *service, QuenzorSession session) -> QWidget * {
                            const WorkspaceExtensions::ServicePage &page = workspaceExtensions().kanbanPage;
                            return page ? page(service, std::move(session)) : nullptr;
                        }});
}
