#pragma once

// The sample back end's office lists for tests whose sessions are their own: the home
// indicators and charts per company, customers and suppliers, categories, the catalogue and
// documents (one customer with 12,000 of them), read by query text and page (50 a page,
// the catalogue 20, the match count in the first row's Total).

#include "fake_backend.h"

#include "platform/data/row.h"

#include <QHash>
#include <QString>

namespace OfficeListSample {

// `companyBySession` maps a session id to its company code, for the per-company home page.
void install(FakeBackend &backend, QHash<QString, QString> companyBySession);

// The rows one page of `all` answers: `limit` from page × limit, the first carrying Total.
Rows page(const Rows &all, int page, int limit);
// The sample documents (built once); the customer "C0007" holds 12,000 of them.
const Rows &documents();
Rows homeRows(const QString &company);

} // namespace OfficeListSample
