#pragma once

#include "controls/search_pick_dialog.h"
#include "core/client/quenzor_session.h"
#include "office/documents/document_filters.h"
#include "office/shell/office_module.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class DocumentEditing;
class DocumentFilterPanel;
class QuenzorService;
class QWidget;
class WorkspaceListContent;
class WorkspaceListLoader;
class WorkspaceScreenState;

// The documents module of the workspace (and of the supplier-documents workspace): the
// customers that have open documents and the document types it filters by, the entity
// picker and "NOVO". Its filters are its own and survive module switches.
class APP_EXPORT DocumentsModule : public QObject, public OfficeModule
{
    Q_OBJECT
public:
    struct PickOptions
    {
        bool forNewDocument = false;
        bool requireConfirmation = false;
    };

    explicit DocumentsModule(OfficeModuleContext context);
    // Its place, its name and tile, and what makes it: registered once at start-up.
    static OfficeModuleEntry entry();
    // Its filters, kept across visits to other modules.
    DocumentFilters &filterValues() { return m_filters; }
    const DocumentFilters &filterValues() const { return m_filters; }

    // The list: the search text under the chosen customer and type; of a reply, the rows of
    // the chosen type, each with its type's description.
    OfficeListRequest listRequest() const override;
    OfficeListPage keep(const Rows &reply) const override;
    QList<TableColumn> columns() const override;
    QString cell(const Row &row, const TableColumn &column) const override;
    // Entered: the customers and types are read, then the list.
    void enter() override;
    QWidget *filters(WorkspaceListContent *list) override;
    void refreshFilters(bool editing) override;
    // The delete buttons, in the session's language.
    void decorateTable(WorkspaceListContent *list) override;
    // Its customer ("Entidade", "Nome"), when given, becomes the list's customer, so the list
    // behind the editor holds the document.
    void openRecord(Row row) override;
    QWidget *editor(const OpenRecord &open) override;
    // A tap reads the document's header and opens it over the list row.
    void activate(Row row) override;
    void create() override;
    QCoro::Task<Row> save(Row values, bool isNew) override;
    // The first customer is chosen again when none is, and the list is read again.
    void editorClosed() override;
    // The document editor's save and delete.
    DocumentEditing *editing() const { return m_editing; }
    // Module start: both lists together, the first customer when none is chosen, then the list.
    QCoro::Task<void> prepareDocuments();
    // The customers with open documents; a failure leaves none, silently.
    QCoro::Task<void> loadDocumentEntities();
    QCoro::Task<Rows> searchDocumentEntities(QString text);
    // The document types offered to customers; a failure leaves "<Todos>" alone, silently.
    QCoro::Task<void> loadDocumentTypes();

    void ensureDocumentEntitySelection();
    void setDocumentEntity(const QString &code, const QString &name, const std::optional<Row> &row = std::nullopt);
    // "Limpar cliente": every customer, then the list.
    QCoro::Task<void> clearDocumentEntity();
    // A choice in the "Cliente" list: one of its customers, then the list.
    QCoro::Task<void> chooseDocumentEntity(QString code);
    // A choice in the "Tipo de documento" list ("" for none), then the list.
    QCoro::Task<void> chooseDocumentType(QString code);

    // The picker over customers with open documents, or over every entity for a new document.
    QCoro::Task<bool> pickDocumentEntity(PickOptions options);
    SearchPickDialogArgs pickerArgs(PickOptions options);
    // "Pesquisar outro cliente": the picker over customers with open documents, then the list.
    QCoro::Task<void> pickOtherEntity();
    QCoro::Task<Rows> searchNewDocumentEntities(QString text);

    // "NOVO": picks the customer, gathers its data and opens the editor on the new row.
    QCoro::Task<void> newDocument();
    QCoro::Task<Row> documentEntityDetails(QString code);
    QCoro::Task<Rows> documentEntityAddresses(QString code);
    QCoro::Task<QString> defaultDocumentSeries(QString type);

    // The list request's fields: Entidade, Ver, Tipo_Documento and Tipo.
    Row listFields() const;

    // Runs `task` from a tap or button; a failure nobody else words goes to the error card.
    void run(QCoro::Task<void> task);
    void startPrepare() { run(prepareDocuments()); }

Q_SIGNALS:
    // A new document opened: the body should scroll to its top.
    void scrollToTopRequested();

private:
    DocumentFilters m_filters;
    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    WorkspaceScreenState *m_state = nullptr;
    WorkspaceListLoader *m_loader = nullptr;
    QPointer<QWidget> m_workspace;
    QPointer<DocumentFilterPanel> m_panel;
    DocumentEditing *m_editing = nullptr;
};
