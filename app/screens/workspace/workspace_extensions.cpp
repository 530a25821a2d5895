/*
 * Links the workspace to the pages, editors, views and print functions it can open, through one
 * shared table of callables. registerWorkspaceExtensions() fills the table that
 * workspaceExtensions() returns, so it has to run before an entry is used. Callers then need only
 * the table, not the concrete screen classes. Apart from that, WorkspaceDocumentOpening::under()
 * searches the navigator's routes for the workspace a page was opened from.
 */
#include "screens/workspace/workspace_extensions.h"

#include "platform/ui/navigator.h"
#include "pos/screen/embedded_pos_screen.h"
#include "screens/admin/tablet_admin_screen.h"
#include "screens/assistant/ai_screen.h"
#include "screens/documents/editor/document_form_dialog.h"
#include "screens/service/kanban/kanban_screen.h"
#include "screens/service/kivo/kivo_native_screen.h"
#include "services/documents/document_print.h"
#include "services/documents/fiscal_print.h"
// Appointment agenda
#include "screens/service/agenda/agenda_screen.h"
// Customer and supplier editor
#include "screens/entities/entity_form_dialog.h"
// Catalogue item and category editors
#include "screens/catalogue/catalog_form_dialog.h"
#include "screens/catalogue/category_form_dialog.h"
// Debt receipts
#include "screens/workspace/debt_receipt_view.h"
// Electronic fiscal documents
#include "screens/workspace/fiscal_view.h"

WorkspaceDocumentOpening::~WorkspaceDocumentOpening() = default;

// Finds the nearest workspace at or below the page's route. With routes login, workspace and
// editor and a page inside the editor, the search starts at index 2 and returns the workspace at
// index 1. The result is null when the page has no navigator, lies on no route, or no workspace is
// found.
WorkspaceDocumentOpening *WorkspaceDocumentOpening::under(const QWidget *page)
{
    Navigator *navigator = Navigator::of(page);
    if (!navigator) {
        return nullptr;
    }
    const QList<QWidget *> routes = navigator->routes();
    qsizetype at = -1;
    // The page may sit deep inside a route, so its parents are climbed until one is a route
    // itself. If none is, the index stays -1 and the loop below does not run.
    for (const QWidget *w = page; w && at < 0; w = w->parentWidget()) {
        at = routes.indexOf(const_cast<QWidget *>(w));
    }
    // From the page's own route down: the first workspace met is the one the page was opened from.
    for (qsizetype i = at; i >= 0; --i) {
        QWidget *route = routes.at(i);
        if (!route) {
            continue;
        }
        // A cross-cast from the widget to the interface; it succeeds only for a widget whose class
        // also derives from WorkspaceDocumentOpening.
        if (auto *workspace = dynamic_cast<WorkspaceDocumentOpening *>(route)) {
            return workspace;
        }
        // Covers the whole subtree, as the workspace may be embedded in the route instead of being
        // the route.
        for (QWidget *inside : route->findChildren<QWidget *>()) {
            if (auto *workspace = dynamic_cast<WorkspaceDocumentOpening *>(inside)) {
                return workspace;
            }
        }
    }
    return nullptr;
}

WorkspaceExtensions &workspaceExtensions()
{
    // Created on the first call and the same object ever after, so it does not depend on the
    // initialisation order of other statics.
    static WorkspaceExtensions extensions;
    return extensions;
}

// Each entry is a plain assignment, so a second call sets the entries anew and adds nothing.
void registerWorkspaceExtensions()
{
    // Each office piece adds its line here as it arrives.
    WorkspaceExtensions &extensions = workspaceExtensions();
    // The arguments arrive by value and are moved on into the screen. The new widget is given no
    // parent here, so the caller has to place it or delete it.
    extensions.posPage = [](QuenzorSession session, QUrl endpoint) -> QWidget * {
        return new EmbeddedPosScreen(std::move(session), std::move(endpoint));
    };
    // The document, entity, catalogue and category editors share this signature, with the flag
    // telling a new record from an existing one.
    extensions.documentEditor = [](Row row, bool isNew, WorkspaceEditorCallbacks callbacks) -> QWidget * {
        return new DocumentFormDialog(std::move(row), isNew, std::move(callbacks));
    };
    // The service is passed on as a plain pointer; nothing here extends its life.
    extensions.kanbanPage = [](QuenzorService *service, QuenzorSession session) -> QWidget * {
        return new KanbanScreen(service, std::move(session));
    };
    extensions.adminPage = [](QuenzorService *service, QuenzorSession session, bool documentsMode) -> QWidget * {
        return new TabletAdminScreen(service, std::move(session), documentsMode);
    };
    extensions.aiPage = [](QuenzorSession session, QUrl endpoint) -> QWidget * {
        return new AiScreen(std::move(session), std::move(endpoint));
    };
    // The declared return type makes the lambda convert the screen to WorkspaceEmbeddedView, which
    // its class must derive from.
    extensions.kivoView = [](QuenzorService *service, QuenzorSession session, int view, bool embedded,
                             std::function<void()> onBack) -> WorkspaceEmbeddedView * {
        return new KivoNativeScreen(service, std::move(session), view, embedded, std::move(onBack));
    };
    extensions.openDocumentPrint = [](QWidget *context, Row descriptor, WorkspaceExtensions::PrintLookup lookup) {
        // Calls the free function of this name, not the table's entry, which is reachable only
        // through the table object.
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
        // Preview and print have the same type, so swapping them would still compile; the order
        // has to match the constructor.
        return new FiscalView(service, std::move(session), std::move(onPreview), std::move(onPrint));
    };
}
