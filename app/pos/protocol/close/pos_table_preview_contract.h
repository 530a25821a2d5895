#pragma once

#include "platform/app_export.h"

#include <QString>

// The document type under which a table preview ("VM") is issued.
class APP_EXPORT PosTablePreviewContract
{
public:
    // "VB", "VR", "CF" as they are, "CFE" as "CFe"; FormatError for any other type.
    static QString sourceDocumentType(const QString &companyDocumentType);
};
