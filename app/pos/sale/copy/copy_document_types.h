#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/models/global_data.h"
#include "pos/sale/copy/copy_document_request.h"

#include <QCoroTask>
#include <QString>

// The copyable types of "Lookup.DocumentType" rows: "Activo" "1" and "Documento" "0", code
// "Tipo_Documento" (else "Codigo"), description "Descricao"; a repeated code keeps its first
// place and takes the later description.
APP_EXPORT CopyDocumentTypes copyDocumentTypesFromRows(const Rows &rows);

// Whether a copy's number is 1 to 2147483647 written in decimal digits (blanks around allowed).
APP_EXPORT bool isCopyDocumentNumber(const QString &text);

// Reads "Lookup.DocumentType" for `data`'s session; a fault or no reply fails.
APP_EXPORT QCoro::Task<CopyDocumentTypes> loadCopyDocumentTypes(GlobalData data);
// A loader for the copy dialog over `data`'s session.
APP_EXPORT CopyDocumentTypesLoader copyDocumentTypesLoader(GlobalData data);
