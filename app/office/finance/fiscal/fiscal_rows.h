#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

// Fields of an electronic fiscal document row as the fiscal view reads them.

// The internal number ("Documento", trimmed): the key of selection and printing.
APP_EXPORT QString fiscalDocument(const Row &row);
// A back-end flag: "1" or "true" in any case, blanks around ignored.
APP_EXPORT bool fiscalFlag(const QString &value);
// The document was rejected: the first non-empty of "Erro" and "_Erro_" is a flag.
APP_EXPORT bool fiscalRejected(const Row &row);
// Marked for e-mail: "Email", or "Column1" when it is missing, or "Column26" when both are.
APP_EXPORT bool fiscalMailMarked(const Row &row);
