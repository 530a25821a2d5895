#pragma once

// The lists that hang off an office document and are read beside it: its taxes (one VAT
// row per rate worked out from its stored lines, then the other taxes kept for it, such as
// a withholding) and its import and export records.

#include "soap_reply.h"

#include <QSqlDatabase>
#include <QStringList>

class HandlerContext;

namespace OfficeDocumentSections {

QStringList schema();
// Ana Martins's open invoice gets a withholding and an import record in every company, and
// another customer's document an address without a street.
void seed(QSqlDatabase &db);

QList<Fields> taxes(const HandlerContext &context, qint64 number);
QList<Fields> imports(const HandlerContext &context, qint64 number);

} // namespace OfficeDocumentSections
