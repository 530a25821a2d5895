#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QDate>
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

// The fields of "Document.Search". A document number searches everything for that number;
// otherwise both dates must read (yyyy-MM-dd, run on past a month's end) and come back in
// order, earlier first. Throws FormatError "Indique datas válidas (aaaa-mm-dd).".
APP_EXPORT Row documentSearchFields(const DocumentSearchQuery &query);
// The grid's "Estado": cancelled, then internal, then closed, else open.
APP_EXPORT QString documentSearchStatus(const Row &row);
// Three months before `date`, the day running on past a short month's end.
APP_EXPORT QString documentSearchInitialDate(const QDate &date);
