#pragma once

#include "entities/office/entity_tab_action_delegate.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>
#include <QWidget>

#include <optional>

class BusySpinner;
class EntityContactMethodsSection;
class EntityFileHeader;
class EntityTabTableModel;
class QLabel;
class QPushButton;
class QTableView;

// The body of sub-record tabs 1 to 8: the new button (or, on the files tab, the file header),
// the table of the tab's rows with its action column, "Nenhum …" when there are none, the
// tab's error in place of the table and, under the contacts, their ways of being reached. It
// shows what the editor tells it.
class APP_EXPORT EntityFormTabPanel : public QWidget
{
    Q_OBJECT
public:
    explicit EntityFormTabPanel(QWidget *parent = nullptr);

    // `rows` none: the tab has not been read; `error` set: shown instead of the table.
    void showTab(int tab, std::optional<Rows> rows, bool loading, std::optional<QString> error);
    int tab() const { return m_tab; }

    QTableView *table() const { return m_table; }
    EntityTabTableModel *model() const { return m_model; }
    // The files tab's header, in place of its new button.
    EntityFileHeader *fileHeader() const { return m_fileHeader; }
    // Under the contacts table.
    EntityContactMethodsSection *contactMethods() const { return m_contactMethods; }

Q_SIGNALS:
    void newRequested(int tab);
    // A tap on a data cell of `row`.
    void rowTapped(int tab, const Row &row);
    void actionPressed(int tab, const Row &row, EntityTabActionDelegate::Action action);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitColumns();

    int m_tab = 0;
    QPushButton *m_new = nullptr;
    EntityFileHeader *m_fileHeader = nullptr;
    EntityContactMethodsSection *m_contactMethods = nullptr;
    BusySpinner *m_busy = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_empty = nullptr;
    QTableView *m_table = nullptr;
    EntityTabTableModel *m_model = nullptr;
    EntityTabActionDelegate *m_delegate = nullptr;
};
