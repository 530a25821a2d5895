#pragma once

// The generated customers of the sample back end's office lists. The lists themselves read the
// stored records (handlers/office_list_handlers.cpp, handlers/office_document_handlers.cpp).

#include "soap_reply.h"

#include <QList>
#include <QString>

namespace OfficeListRows {

// The name the generated customer number `i` carries.
QString customerName(int i);

} // namespace OfficeListRows
