#pragma once

#include "office/shell/module_column_widths.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QPointer>
#include <QWidget>

class CurrentAccountGrid;
class CurrentAccountPanel;
class DocumentSearchPanel;
class FinancePdfDelegate;
class HomeDashboard;
class CatalogFilterPanel;
class CategoryFilterPanel;
class DocumentFilterPanel;
class WorkspaceEditorHost;
class EntityListBar;
class ModuleRowModel;
class ModuleRowSortModel;
class OfficeModule;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTableView;
class WorkspaceScreenState;

// The content of a list module: its search, a thin progress bar, the message or error card
// that stands for an empty or failed list, and the result table with its count and
// "Carregar mais" (or the home dashboard). Follows the state; starts nothing itself.
class APP_EXPORT WorkspaceListContent : public QWidget
{
    Q_OBJECT
public:
    // Lists the rows of `module`, which outlives the content.
    WorkspaceListContent(WorkspaceScreenState *state, OfficeModule *module, QWidget *parent = nullptr);

    // The host that builds the open record's editor shown in place of the list.
    void setEditorHost(WorkspaceEditorHost *host);
    void refresh();
    // The open record's editor, or nullptr.
    QWidget *editor() const { return m_editor; }
    QString editorKey() const { return m_editorKey; }
    // Scrolls what scrolls in the body back to its top (220 ms, ease-out).
    void scrollToTop();
    QTableView *table() const { return m_table; }
    ModuleRowModel *model() const { return m_model; }
    ModuleRowSortModel *sortModel() const { return m_proxy; }
    HomeDashboard *dashboard() const { return m_dashboard; }
    // The documents module's filters, or nullptr in the other modules.
    DocumentFilterPanel *documentFilterPanel() const { return m_documentFilters; }
    // The current account's filters and grid (module 7), else nullptr.
    CurrentAccountPanel *accountPanel() const { return m_accountPanel; }
    CurrentAccountGrid *accountGrid() const { return m_accountGrid; }
    // The text shown in place of the list, or empty.
    QString shownMessage() const;

Q_SIGNALS:
    void loadRequested(bool more);
    void searchEdited();
    void rowActivated(Row row);
    void deleteRequested(Row row);
    void newRecordRequested();
    void categoryChosen(const QString &code);
    void categoriesRefreshRequested();
    // The document search's "Pesquisar", and the PDF button of a finance row.
    void documentSearchRequested();
    void printRequested(Row row);
    // The state button of a current-account line.
    void accountStatusRequested(Row row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSearch();
    void buildTable();
    // The document search's grid: 56 px bands and the PDF column pinned on the right.
    QTableView *buildFinanceGrid(QWidget *frame);
    // The current account's grid: "Subtotal" and the line actions pinned on the right.
    QTableView *buildAccountGrid(QWidget *frame);
    void setModelColumns();
    // Reads the widths the header and the loaded cells need; fitColumns lays them out.
    void measureColumns();
    void fitColumns();
    void syncRows();
    void syncDashboard();
    void syncEditor();
    std::optional<QString> message() const;

    WorkspaceScreenState *m_state = nullptr;
    int m_index = 0;
    OfficeModule *m_module = nullptr;
    QWidget *m_search = nullptr;
    DocumentSearchPanel *m_documentSearch = nullptr;
    DocumentFilterPanel *m_documentFilters = nullptr;
    FinancePdfDelegate *m_pdf = nullptr;
    CurrentAccountPanel *m_accountPanel = nullptr;
    CurrentAccountGrid *m_accountGrid = nullptr;
    QLineEdit *m_searchField = nullptr;
    QProgressBar *m_progress = nullptr;
    QFrame *m_errorCard = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_tableBlock = nullptr;
    QLabel *m_count = nullptr;
    QTableView *m_table = nullptr;
    ModuleRowModel *m_model = nullptr;
    ModuleRowSortModel *m_proxy = nullptr;
    QList<ColumnNeed> m_columnNeeds;
    QPushButton *m_more = nullptr;
    QScrollArea *m_homeScroll = nullptr;
    HomeDashboard *m_dashboard = nullptr;
    int m_shownRevision = -1;
    CatalogFilterPanel *m_catalogPanel = nullptr;
    CategoryFilterPanel *m_categoryPanel = nullptr;
    EntityListBar *m_entityBar = nullptr;
    WorkspaceEditorHost *m_host = nullptr;
    QWidget *m_editorBox = nullptr;
    QPointer<QWidget> m_editor;
    QString m_editorKey;
};
