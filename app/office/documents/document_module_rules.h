#pragma once

#include "controls/lookup_value.h"
#include "controls/table_column.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QDate>
#include <QList>
#include <QString>

#include <utility>

// The rules of the documents module that need no widget and no request: which document
// types are offered, how a chosen type is sent and matched, the customers of the filter,
// and the values a new document starts with.
namespace DocumentModuleRules {

// "<Todos>": every customer, every type.
APP_EXPORT const QString &all();

// A type row of the reply is offered when it is for customers, active, no receipt and of
// this company (or says nothing of these); `companyCode` is the session's.
APP_EXPORT bool documentTypeOffered(const Row &row, const QString &companyCode);
// "<Todos>" followed by the offered types, in reply order; rows without a code are left out.
APP_EXPORT QList<LookupValue> documentTypeItems(const Rows &reply, const QString &companyCode);
// The filter a reload leaves: the chosen type's code while the new list still offers it
// (any case), else "<Todos>".
APP_EXPORT QString keptTypeFilter(const QString &filter, const QList<LookupValue> &types);

// The code a chosen type is sent as: blank or "<Todos>" give "", any case of "fatura" or
// "factura" gives "Fac", anything else is sent trimmed as typed.
APP_EXPORT QString documentTypeCode(const QString &text);
// Whether a list row is of the chosen type (every row when no type is chosen).
APP_EXPORT bool documentRowMatchesType(const Row &row, const QString &filter);
// The type's description of a list row, looked up in `types` when the row has none.
APP_EXPORT QString documentTypeDescription(const Row &row, const QList<LookupValue> &types);

// What the list keeps of a reply: each row with its type description, only those of the
// chosen type.
APP_EXPORT Rows keptDocumentRows(const Rows &reply, const QString &filter, const QList<LookupValue> &types);

// The customers of the filter: the reply's in order, with the chosen customer put first when
// the reply does not hold it (a customer picked for a new document may have no open ones).
APP_EXPORT QList<LookupValue> documentEntityItems(const Rows &reply, const QString &chosenCode,
                                                  const QString &chosenLabel);

// Code and name of a row returned by the entity picker; a present but blank "Codigo" counts.
APP_EXPORT std::pair<QString, QString> pickedEntity(const Row &row);
// The entities a new document of the side may name: no supplier on a customer's document, no
// customer on a supplier's. A row that says no type, or both, is kept.
APP_EXPORT Rows entitiesOfSide(const Rows &reply, bool supplierSide);

// The customer's payment days: the first of its day fields that reads as a whole number of 0
// or more (the part before a decimal comma or point); 0 when none does.
APP_EXPORT int entityPaymentDays(const Row &row);
// `date` (yyyy-MM-dd, else `fallback`) plus `days` whole days, counted in UTC so that a
// change of summer time never moves the day; yyyy-MM-dd.
APP_EXPORT QString addDays(const QString &date, int days, const QDate &fallback);
// The default series of a type from its series reply: "B" when there is none.
APP_EXPORT QString seriesFromReply(const Rows &reply);
// The address of a new document: from the first address row, else from the customer's data.
APP_EXPORT QString newDocumentAddress(const Row &customer, const Rows &addresses);
// The name of a new document: the chosen label, or from the customer's data when the label
// is "<Todos>".
APP_EXPORT QString newDocumentName(const QString &chosenLabel, const Row &customer);

// The columns of the documents list; the supplier side names the supplier where the customer
// side names the customer.
APP_EXPORT QList<TableColumn> listColumns(bool supplierSide);
// The text of one cell of the list: its state in words, its amounts as office amounts.
APP_EXPORT QString listCell(const Row &row, const TableColumn &column);
// Whether the list offers "Eliminar" on a row: not on a closed or cancelled document, which
// the back end would refuse.
APP_EXPORT bool deletable(const Row &row);

// What a new document is made of.
struct APP_EXPORT NewDocumentInput
{
    QString entityCode;
    QString name;
    Row customer;
    QString address;
    QString type;
    QString series;
    QString today;
    QString dueDate;
};

// The open row of a new document, its sixteen fields in order.
APP_EXPORT Row newDocumentRow(const NewDocumentInput &input);

} // namespace DocumentModuleRules
