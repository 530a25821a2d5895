#pragma once

#include "platform/app_export.h"

#include <QString>
#include <QUrl>

#include <optional>

// One article tile of the layout.
struct APP_EXPORT ClassicArticle
{
    QString code; // the article reference
    QString description;
    QString categoryCode;
    std::optional<QUrl> imageUri; // always https when present

    bool operator==(const ClassicArticle &other) const = default;
};
// Moved bitwise when the layout's list of articles grows.
Q_DECLARE_TYPEINFO(ClassicArticle, Q_RELOCATABLE_TYPE);
