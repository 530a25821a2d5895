#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

// Flags of the finance lists: "1" or "true" in any case, blanks around allowed; anything else,
// "sim" included, is unset.
APP_EXPORT bool financeFlag(const QString &value);
// A finance row prints when its "Documento" is a positive number and it is no system document.
APP_EXPORT bool financeDocumentCanPrint(const Row &row);
