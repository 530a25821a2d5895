#pragma once

#include "core/client/quenzor_session.h"
#include "office/finance/search/document_search_filters.h"
#include "office/shell/office_module.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class DocumentSearchPanel;
class QuenzorService;
class WorkspaceListLoader;
class WorkspaceScreenState;

// The document search of the workspace: reads its three value lists when the module is
// entered and runs "Pesquisar" through the shared list load; its grid prints a found
// document, a tap opens it. Lives as long as the workspace.
class APP_EXPORT DocumentSearchModule : public QObject, public OfficeModule
{
    Q_OBJECT
public:
    explicit DocumentSearchModule(OfficeModuleContext context);
    // Its place, its name and tile, and what makes it: registered once at start-up.
    static OfficeModuleEntry entry();
    // Its filters, kept across visits to other modules.
    DocumentSearchFilters &filterValues() { return m_filters; }
    const DocumentSearchFilters &filterValues() const { return m_filters; }

    // The list: the filters and the number as "Document.Search" takes them; throws
    // FormatError on dates that do not read.
    OfficeListRequest listRequest() const override;
    // The grid's columns, the pinned PDF button last.
    QList<TableColumn> columns() const override;
    QString cell(const Row &row, const TableColumn &column) const override;
    void enter() override;
    QWidget *filters(WorkspaceListContent *list) override;
    void refreshFilters(bool editing) override;
    std::unique_ptr<OfficeListTable> table(WorkspaceListContent *list, QWidget *frame) override;
    std::optional<QString> hint() const override;
    // A found document opens over the results, in the documents module's editor.
    QWidget *editor(const OpenRecord &open) override;
    void activate(Row row) override;

    // Module start: currencies, document types and customers, sent together.
    QCoro::Task<void> prepare();
    // "Pesquisar": checks the dates, writes them back in order and loads the first page.
    QCoro::Task<void> search();
    // Start either from a slot; a failure nobody words goes to the error card.
    void startPrepare();
    void startSearch();

    // The fields of "Document.Search" from its filters and the number; throws FormatError.
    Row searchFields() const;

private:
    DocumentSearchFilters m_filters;
    void run(QCoro::Task<void> task);

    QuenzorService *m_service = nullptr;
    QuenzorSession m_session;
    WorkspaceScreenState *m_state = nullptr;
    WorkspaceListLoader *m_loader = nullptr;
    QPointer<DocumentSearchPanel> m_panel;
};
