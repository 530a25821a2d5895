#pragma once

// The office home page of the sample back end: indicators and charts per company, built from
// fixed rules so every run shows the same page. The office lists themselves read the stored
// records (handlers/office_list_handlers.cpp, handlers/office_document_handlers.cpp).

#include "soap_reply.h"

#include <QList>
#include <QString>

namespace OfficeListRows {

// The rows `Home.Read` answers for `company`.
QList<Fields> homeRows(const QString &company);
// The name the generated customer number `i` carries.
QString customerName(int i);

} // namespace OfficeListRows
