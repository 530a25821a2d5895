#pragma once

// The office lists of the sample back end: the home indicators and charts per company,
// customers, categories, the catalogue and documents (one customer with 12,000 of them),
// read by query text and page (50 a page, the catalogue 20, the match count in the first
// row's Total). Built from fixed rules, so every run shows the same lists.

#include "soap_reply.h"
#include "soap_request.h"

#include <QList>
#include <QString>

namespace OfficeListRows {

// The rows one page of `all` answers: `limit` from page × limit, the first carrying Total.
QList<Fields> page(const QList<Fields> &all, int page, int limit);
const QList<Fields> &entities();
const QList<Fields> &categories();
const QList<Fields> &catalog();
// The customer "C0007" holds the first 12,000.
const QList<Fields> &documents();
QList<Fields> homeRows(const QString &company);
// Whether any of `keys` of `row` contains `query` (any case); a blank query or "%" matches all.
bool matches(const Fields &row, const QStringList &keys, const QString &query);
QString value(const Fields &row, const QString &key);

// The list actions (Home.Read, Entity.Query, Category.Query, Catalog.Query, Document.Query,
// Supplier.Document.Query) and the rows one of them answers for `request` in `company`.
QStringList listActions();
// `storedEntities`: the stored customers an entity query lists before the generated ones.
QList<Fields> listRows(const QString &action, const SoapRequest &request, const QString &company,
                       const QList<Fields> &storedEntities = {});

} // namespace OfficeListRows
