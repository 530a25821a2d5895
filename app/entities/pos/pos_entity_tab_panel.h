#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class PosEntityTabModel;

struct PosEntityTabPanelArgs
{
    Row record; // as opened
    bool isNew = false;
    std::function<QCoro::Task<Rows>(QString, QString)> onLookup;
    std::function<QCoro::Task<Rows>(QString, QString, Row)> onExecute;
    std::function<QString()> entityField;               // the form's "Entidade" text now
    std::function<QList<LookupValue>()> countries;       // the form's country list
    std::function<QString(QString)> label;               // the editor's words
};

// The customer's sub-records in the point-of-sale editor (contacts, addresses, brand and
// model, prices, map points): one plain table per tab, each read once, and the row dialog
// that creates, changes or deletes contacts, addresses and map points.
class APP_EXPORT PosEntityTabPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PosEntityTabPanel(PosEntityTabPanelArgs args, QWidget *parent = nullptr);
    ~PosEntityTabPanel() override;

    // The legacy read name of a tab; empty for tab 0.
    static QString readName(int tab);
    // The form's code, else the opened record's "Codigo" (else "Entidade"), trimmed.
    QString entityCode() const;
    // The row dialog's fields for `row` (empty: a new row).
    Row tabDialogFields(int tab, const Row &row) const;

    // Shows `tab` and reads it the first time.
    void show(int tab);
    QCoro::Task<void> loadTab(int tab);
    QCoro::Task<void> openTabDialog(int tab, Row row);
    QCoro::Task<QHash<QString, QList<LookupValue>>> tabDialogLookups(int tab, Row fields);
    QCoro::Task<void> executeTab(int tab, QString operation, Row values);

    int shownTab() const { return m_shown; }
    bool isLoading() const { return m_loading > 0; }
    QString error() const { return m_error; }
    bool hasRows(int tab) const { return m_tabRows.contains(tab); }
    Rows rows(int tab) const { return m_tabRows.value(tab); }
    QTableView *table() const { return m_table; }

private:
    QCoro::Task<QList<LookupValue>> readList(QString name, QString query, QStringList codeKeys);
    void refresh();
    QString tabLabel(int tab) const;

    PosEntityTabPanelArgs m_args;
    int m_shown = 1;
    QHash<int, Rows> m_tabRows;
    int m_loading = 0;
    QString m_error;
    PosEntityTabModel *m_model = nullptr;
    QPushButton *m_new = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_empty = nullptr;
    QTableView *m_table = nullptr;
};
