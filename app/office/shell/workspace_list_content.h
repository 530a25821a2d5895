#pragma once

#include "office/shell/module_column_widths.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QModelIndex>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class ModuleRowModel;
class ModuleRowSortModel;
class OfficeListTable;
class OfficeModule;
class WorkspaceEditorHost;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class WorkspaceScreenState;

// The content of a list module: its search and the module's filters, a thin progress bar,
// the message or error card that stands for an empty or failed list, and the result table
// (plain or the module's own) with its count and "Carregar mais", or the module's body in its
// place. Follows the state; starts nothing itself.
class APP_EXPORT WorkspaceListContent : public QWidget
{
    Q_OBJECT
public:
    // Lists the rows of `module`, which outlives the content.
    WorkspaceListContent(WorkspaceScreenState *state, OfficeModule *module, QWidget *parent = nullptr);
    ~WorkspaceListContent() override;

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
    // The row under an index of the table as shown (sorted), or none.
    std::optional<Row> rowAt(const QModelIndex &index) const;
    // The text shown in place of the list, or empty.
    QString shownMessage() const;

Q_SIGNALS:
    void loadRequested(bool more);
    void searchEdited();
    void rowActivated(Row row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSearch();
    void buildTable();
    void setModelColumns();
    // Reads the widths the header and the loaded cells need; fitColumns lays them out.
    void measureColumns();
    void fitColumns();
    void syncRows();
    void syncEditor();
    std::optional<QString> message() const;

    WorkspaceScreenState *m_state = nullptr;
    OfficeModule *m_module = nullptr;
    QWidget *m_search = nullptr;
    QWidget *m_filters = nullptr;
    QLineEdit *m_searchField = nullptr;
    QProgressBar *m_progress = nullptr;
    QFrame *m_errorCard = nullptr;
    QLabel *m_errorText = nullptr;
    QLabel *m_message = nullptr;
    QWidget *m_tableBlock = nullptr;
    QLabel *m_count = nullptr;
    QTableView *m_table = nullptr;
    std::unique_ptr<OfficeListTable> m_ownTable;
    ModuleRowModel *m_model = nullptr;
    ModuleRowSortModel *m_proxy = nullptr;
    QList<ColumnNeed> m_columnNeeds;
    QPushButton *m_more = nullptr;
    QWidget *m_body = nullptr;
    int m_shownRevision = -1;
    WorkspaceEditorHost *m_host = nullptr;
    QWidget *m_editorBox = nullptr;
    QPointer<QWidget> m_editor;
    QString m_editorKey;
};
