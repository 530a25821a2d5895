#pragma once

#include "controls/table_column.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QDate>
#include <QList>
#include <QString>

// What the document search of the workspace was given, as typed.
struct DocumentSearchQuery
{
    QString currency;
    QString documentType;
    QString endDate;
    QString entity;
    QString documentNumber;
    QString startDate;
};

// The fields of "Document.Search": the filter's customer, type and currency, both dates (they
// must read, yyyy-MM-dd, run on past a month's end, and come back in order, earlier first) and
// the document number as typed, which narrows them. Throws FormatError "Indique datas válidas
// (aaaa-mm-dd).".
APP_EXPORT Row documentSearchFields(const DocumentSearchQuery &query);
// The grid's "Estado": cancelled, then internal, then closed, else open.
APP_EXPORT QString documentSearchStatus(const Row &row);
// Three months before `date`, the day running on past a short month's end.
APP_EXPORT QString documentSearchInitialDate(const QDate &date);
// The columns of the search's grid, the PDF button's column apart.
APP_EXPORT const QList<TableColumn> &documentSearchColumns();
// The text of one cell of the grid: its state in words, its amounts as office amounts.
APP_EXPORT QString documentSearchCell(const Row &row, const TableColumn &column);
