#pragma once

// The office documents every office list and editor reads: one table per back end
// (`office_documents`, the internal number `Documento` its key), the rows it answers in the
// office's field names, and its sample data dated relative to the day the database was made.
// The point of sale's issued documents are copied into it as they are issued, so both sides
// share one number space.

#include "soap_reply.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

class HandlerContext;

namespace OfficeDocumentRows {

// The columns of a document row (table alias "d") in the office's field names.
QString selectColumns();

// The table, its indexes, and the trigger and copy that bring the point of sale's documents in.
QStringList schema();

// The day the database was created (its first migration), in local time.
QDate createdOn(const QSqlDatabase &db);

// The sample documents of both companies, every one at a fixed day offset before `createdOn`
// (due dates up to three months after it), so a later creation day gives the same documents
// shifted. Needs the sample customers (names) to be stored already.
void seedDocuments(QSqlDatabase &db, const QDate &createdOn);
// Numbers the seeded documents of `company` in the order they were issued, as a series is
// numbered, and sets each series' next number after them. Groups the point of sale numbers
// (holding a document it issued) are left as they are. Only for seeding a new database.
void numberSeedsInDateOrder(QSqlDatabase &db, const QString &company);

// 1250 -> "12.50".
QString amount(qint64 cents);

// Which documents a list reads: the side ("C" customers, "F" suppliers), the entity (blank,
// "%" or "<Todos>": all), the document type (any case; blank: all) and the text that a visible
// number, entity code or name holds (blank or "%": all).
struct Filter
{
    QString side = QStringLiteral("C");
    QString entity;
    QString text;
    QString type;
};

// One page of the signed-in company's documents, newest first; the first row carries Total.
QList<Fields> page(const HandlerContext &context, const Filter &filter, int page, int limit);

// The header of document `number` of the signed-in company with every stored field the
// editor sent beside the table's own; empty when there is none.
Fields header(const HandlerContext &context, qint64 number);

// The entities of one side with documents neither closed nor annulled, by code, whose code,
// name or tax id holds `text` (blank: all).
QList<Fields> openEntities(const HandlerContext &context, const QString &side, const QString &text);

// Purchase documents of F0001 and two more suppliers (stored first), at fixed day offsets
// before `createdOn`, numbered after the supplier documents already stored.
void seedSupplierPurchases(QSqlDatabase &db, const QDate &createdOn);

// The series of purchases of a type only suppliers issue (a receipt note, a supplier's
// receipt): the type has no series of the company's own.
inline constexpr const char *kPurchaseSeries = "F";
bool purchaseOnlyType(const QString &type);
// Where a purchase of `type` is stored when no series is chosen: the purchases' series of a
// type only suppliers issue, else the type's first active series.
QString purchaseSeries(const HandlerContext &context, const QString &type);

} // namespace OfficeDocumentRows
