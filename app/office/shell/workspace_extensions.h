#pragma once

#include "core/client/kept_write_rule.h"
#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;
class QuenzorService;
class WorkspaceEmbeddedView;

// What an editor of the workspace may ask of the host. Requests go through the workspace's
// service and session; failures reach the editor that asked.
struct APP_EXPORT WorkspaceEditorCallbacks
{
    std::function<QCoro::Task<Rows>(QString action, QString query)> lookup;
    std::function<QCoro::Task<Rows>(QString action, QString query, Row fields)> execute;
    std::function<QCoro::Task<Row>(Row values)> saveDocument;
    std::function<QCoro::Task<void>(Row values)> save;
    std::function<void()> close;
    // The editor read its record again after a write got no answer and found the write there:
    // the write (as it was sent) is settled, and the next one goes.
    std::function<void(QString action, QString query, Row fields)> confirmed;
    // Whether a write of this record waits in the outbox for its answer: what it carries is
    // sent again, not lost, when the editor is left.
    std::function<bool(QString action, QString query, Row fields)> kept;
    // A create of a child row (a line, a payment) sent with the rows its record held just
    // before (SentRows::baselineOf), kept beside it so a lost reply is decided by what was sent.
    std::function<QCoro::Task<Rows>(QString action, QString query, Row fields, QString baseline)> executeChild;
    // After a lost reply: the record read again by `area` decides the kept write of (action,
    // query, fields) by the one rule; applied settles it.
    // `baseline` stands for a create's rows before it when nothing keeps it any more (answered).
    std::function<QCoro::Task<KeptWriteRule::Decision>(QString action, QString query, Row fields, QString baseline,
                                                       KeptWriteRule::Area area)>
        decide;
    // Before a later write on the record `query` of this editor: every kept write on it or under
    // it decided the same way, oldest first.
    std::function<QCoro::Task<QList<KeptWriteRule::Decision>>(QString query, KeptWriteRule::Area area)> decideRecord;
    // Deletes the open record after asking; ends when the delete has ended. Empty for a record
    // that does not exist yet.
    std::function<QCoro::Task<void>()> remove;
    std::function<void()> openAi;
    QString languageCode;
    // The supplier-documents workspace's editor: its entity is a supplier, and named so.
    bool supplierSide = false;
};

// Pages, views, editors and print openers that other parts of the office plug into the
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
    using Editor = std::function<QWidget *(Row row, bool isNew, WorkspaceEditorCallbacks callbacks)>;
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

    Editor documentEditor;
    Editor entityEditor;
    Editor catalogEditor;
    Editor categoryEditor;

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
