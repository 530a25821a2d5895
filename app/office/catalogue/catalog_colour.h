#pragma once

#include "platform/app_export.h"

#include <QColor>
#include <QString>

namespace CatalogColour {
// The colour a "Cor" text names: its first three runs of digits as red, green and blue, each
// modulo 256 (a run too long for a number counts as 255); white with fewer than three runs.
// Always opaque.
APP_EXPORT QColor selected(const QString &text);
// "rgb(r, g, b)" of `colour`, each channel 0 to 255.
APP_EXPORT QString rgbText(const QColor &colour);
} // namespace CatalogColour
