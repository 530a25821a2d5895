#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QMetaType>
#include <QString>

#include <functional>

// The document the operator asked to copy.
struct APP_EXPORT CopyDocumentRequest
{
    QString documentType;
    QString series;
    QString number;

    bool operator==(const CopyDocumentRequest &other) const = default;
};

Q_DECLARE_METATYPE(CopyDocumentRequest)

// The document types that may be copied, code to description, in the back end's order.
using CopyDocumentTypes = Row;
// Reads those types when the copy dialog needs them; failures reach the dialog.
using CopyDocumentTypesLoader = std::function<QCoro::Task<CopyDocumentTypes>()>;
