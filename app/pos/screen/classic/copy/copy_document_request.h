#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QString>

#include <functional>
#include <utility>

// The document the operator asked to copy.
struct APP_EXPORT CopyDocumentRequest
{
    QString documentType;
    QString series;
    QString number;

    bool operator==(const CopyDocumentRequest &other) const = default;
};

Q_DECLARE_METATYPE(CopyDocumentRequest)

// The document types that may be copied, code and description, in the back end's order.
using CopyDocumentTypes = QList<std::pair<QString, QString>>;
// Reads those types when the copy dialog needs them; failures reach the dialog.
using CopyDocumentTypesLoader = std::function<QCoro::Task<CopyDocumentTypes>()>;
