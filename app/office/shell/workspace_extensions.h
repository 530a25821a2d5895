#pragma once

#include "core/client/quenzor_session.h"
#include "office/shell/workspace_editor_callbacks.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;
class QuenzorService;
class WorkspaceEmbeddedView;

// Pages, views and print openers that other parts of the office plug into the
// workspace. Filled once at start-up by registerWorkspaceExtensions(); tests replace entries.
// An empty entry makes the workspace say that the piece is not available yet.
struct APP_EXPORT WorkspaceExtensions
{
    using SessionPage = std::function<QWidget *(QuenzorSession session, QUrl endpoint)>;
    using ServicePage = std::function<QWidget *(QuenzorService *service, QuenzorSession session)>;
    using AdminPage = std::function<QWidget *(QuenzorService *service, QuenzorSession session, bool documentsMode)>;
    using PrintDocument = std::function<QCoro::Task<void>(Row row)>;
    using DebtReceiptView =
        std::function<WorkspaceEmbeddedView *(QuenzorService *service, QuenzorSession session, PrintDocument onPrintDocument)>;
    using FiscalView = std::function<WorkspaceEmbeddedView *(QuenzorService *service, QuenzorSession session,
                                                             PrintDocument onPreview, PrintDocument onPrint)>;
    using KivoView = std::function<WorkspaceEmbeddedView *(QuenzorService *service, QuenzorSession session, int view,
                                                           bool embedded, std::function<void()> onBack)>;
    using PrintLookup = std::function<QCoro::Task<Rows>(QString action, QString query)>;
    using PrintOpener = std::function<QCoro::Task<void>(QWidget *context, Row descriptor, PrintLookup lookup)>;

    SessionPage posPage; // pops true when the point-of-sale session expired
    SessionPage aiPage;
    ServicePage agendaPage;
    ServicePage kanbanPage;
    AdminPage adminPage;

    DebtReceiptView debtReceiptView;
    FiscalView fiscalView;
    KivoView kivoView;

    PrintOpener openDocumentPrint;
    PrintOpener openFiscalPrint;
};

// A workspace as the pages pushed over it see it: the service module's repair page hands it the
// document it issued, and the workspace shows that document in its own document editor.
class APP_EXPORT WorkspaceDocumentOpening
{
public:
    virtual ~WorkspaceDocumentOpening();
    // Closes the pages over the workspace and opens `document` (its "Documento" key) in the
    // documents module's editor, asking first when an open editor has unsaved edits. Its
    // customer ("Entidade", "Nome"), when given, becomes the documents list's customer, so the
    // list behind the editor holds the document.
    virtual void openInDocumentEditor(Row document) = 0;
    // The nearest workspace at or under the navigator route that shows `page`; null when none.
    static WorkspaceDocumentOpening *under(const QWidget *page);
};

// The process's one registry, filled by registerWorkspaceExtensions() (office_registration.h).
APP_EXPORT WorkspaceExtensions &workspaceExtensions();
