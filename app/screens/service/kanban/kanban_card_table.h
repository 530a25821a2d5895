#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class KanbanRowsModel;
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

    // The columns of a tab of the card dialog (none for "Maps").
    static QList<Column> columnsOf(int tab);

    KanbanCardTable(QList<Column> columns, QWidget *parent = nullptr);

    void setRows(const Rows &rows);
    QTableView *view() const { return m_view; }
    QLabel *emptyText() const { return m_empty; }

private:
    KanbanRowsModel *m_model;
    QTableView *m_view;
    QLabel *m_empty;
    QStackedLayout *m_pages;
};
