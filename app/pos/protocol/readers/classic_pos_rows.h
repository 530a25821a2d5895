#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

// The reader of the classic sale workspace's replies: a record is a "Table" or
// "Empresa" element with at least one leaf child, its fields every child element.
// Throws StateError for a SOAP fault and XmlParseError for malformed text; payloads
// nested too deep are left out without error.
APP_EXPORT Rows classicPosRows(const QString &reply);
