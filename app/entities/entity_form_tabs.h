#pragma once

#include "controls/table_column.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>
#include <QStringList>

// The sub-record tabs of the customer/supplier record: what each reads and writes, its
// words and its table columns. Tab 0 is the record, tab 9 the map; index 10 is the column set
// of a contact's ways of being reached.
namespace EntityFormTabs {

struct APP_EXPORT EntityTab
{
    int index = 0;
    QString title;        // in the tab strip
    QString newButton;    // empty: the tab has none
    QString dialogTitle;  // of its row dialog
    QString queryAction;  // empty: nothing to read
    QString section;      // "Entity." + section + "." + operation writes its rows
    bool confirmed = false; // a write counts only with "Confirmado" "1" in the reply
    QList<TableColumn> columns;
};

// The ten tab titles, in strip order.
APP_EXPORT const QStringList &titles();
// Tabs 1 to 8; an empty tab for any other index.
APP_EXPORT const EntityTab &tab(int index);
// The columns of tab 1 to 8 or of the contact methods (10).
APP_EXPORT const QList<TableColumn> &columns(int index);
// The customer editor's label key of what an empty tab 1 to 8 says ("Sem moradas."); empty for
// any other index.
APP_EXPORT QString emptyTextKey(int index);

// What a cell shows: bullets for a password, "Sim"/"Não" for the yes-no columns, else the
// first of the column's keys that is not blank.
APP_EXPORT QString cellText(const Row &row, const TableColumn &column);
// Width of the action column of `index`'s table.
APP_EXPORT int actionWidth(int index);
// Least width of `index`'s table: 125 px per data column and the action column.
APP_EXPORT int minimumTableWidth(int index);

} // namespace EntityFormTabs
