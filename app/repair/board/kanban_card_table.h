#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class KanbanRowsModel;
class QToolButton;
class QLabel;
class QStackedLayout;
class QTableView;

// The rows of one of the card's tabs as a table: one column per reply field, cells as the
// board shows text (up to 3 lines, at most 240 wide, the whole text as tooltip), or
// "Sem registos para apresentar." without rows.
class APP_EXPORT KanbanCardTable : public QWidget
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString heading;
    };

    // A button of a row, in the last column (its heading empty).
    struct Action
    {
        QString name; // object name and tooltip
        QString text;
        QIcon icon;
        bool writes = true;       // disabled while a write runs
        bool available = true;    // false: the row lacks what the action needs
        bool highlighted = false; // shown as chosen
        std::function<void()> run;
    };
    using RowActions = std::function<QList<Action>(const Row &row)>;

    // The columns of a tab of the card dialog (none for "Maps").
    static QList<Column> columnsOf(int tab);

    KanbanCardTable(QList<Column> columns, QWidget *parent = nullptr);

    // Gives each row the buttons `actions` returns for it.
    void setRowActions(RowActions actions);
    // Rebuilds the lines only when the rows differ from those shown.
    void setRows(const Rows &rows);
    void setWriting(bool writing);
    QTableView *view() const { return m_view; }
    QLabel *emptyText() const { return m_empty; }
    // The buttons of line `row`, in order.
    QList<QToolButton *> buttons(int row) const;

Q_SIGNALS:
    // A click on a line (not on its buttons).
    void rowClicked(const Row &row);

private:
    void buildActions();

    KanbanRowsModel *m_model;
    QTableView *m_view;
    QLabel *m_empty;
    QStackedLayout *m_pages;
    RowActions m_actions;
    std::optional<Rows> m_shown;
    QList<QList<QToolButton *>> m_buttons;
    bool m_writing = false;
};
