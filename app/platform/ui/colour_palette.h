#pragma once

#include "platform/app_export.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The colour palette offered by the office editors: white, black and the 500 shades of the
// Material Design colours, in the order the palette dialogs show them.
namespace ColourPalette {

struct Entry
{
    QString name; // lower case, words separated by one blank ("light blue")
    QRgb rgb;
};

APP_EXPORT const QList<Entry> &entries();
// The entry named `name` (lower case); none when the palette has no such colour.
APP_EXPORT std::optional<QColor> byName(const QString &name);

} // namespace ColourPalette
