#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <functional>

// The caller's request operation: action, query text and fields to the reply's rows.
using DocumentExecute = std::function<QCoro::Task<Rows>(QString action, QString query, Row fields)>;

// The document number of a documents-list row: the first of "Documento", "Numero", "Codigo"
// that is not blank, trimmed; "" when none.
APP_EXPORT QString quenzorDocumentId(const Row &row);

// Deletes the document of `row` through `execute` ("Document.Delete"), sending its change
// stamp when one is known. Completes only when the reply confirms it (a row with the same
// "Documento" and "Eliminado" "1"). A number that is not a positive whole number sends
// nothing and raises "DOCUMENT_DELETE_INVALID"; an unconfirmed reply raises
// "DOCUMENT_DELETE_NOT_CONFIRMED"; the back end's refusals pass through unchanged.
APP_EXPORT QCoro::Task<void> deleteQuenzorDocument(Row row, DocumentExecute execute);

// The fields "Document.Delete" carries for `row`: "Documento", then "Data_Alteracao" when a
// stamp is known (else taken from a "Data" with a time, cut to the second).
APP_EXPORT Row documentDeleteFields(const Row &row);
