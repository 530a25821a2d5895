#pragma once

#include "platform/app_export.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Wrapped text with a fixed line height (a factor of the font's pixel size), centred, as the
// classic screens draw their captions.
struct APP_EXPORT ClassicTextStyle
{
    QFont font;
    QColor colour;
    double lineHeight = 1.12;
    int maxLines = 0;         // 0: as many as fit the text
    bool wrap = true;         // false: one line that may overflow
    bool shadow = false;      // a light shadow one pixel below right
    bool wholeWords = true;   // wrap between words only; a word too wide ends in an ellipsis
    Qt::Alignment alignment = Qt::AlignCenter;
};

namespace ClassicText {
// Draws `text` in `rect`; returns the height used.
APP_EXPORT double draw(QPainter &painter, const QRectF &rect, const QString &text,
                       const ClassicTextStyle &style);
// The height `text` takes at `width`.
APP_EXPORT double measure(double width, const QString &text, const ClassicTextStyle &style);
// The lines `text` is drawn on at `width`.
APP_EXPORT QStringList lines(double width, const QString &text, const ClassicTextStyle &style);
// Whether every line of `text` keeps within `width` and all of them within `height`.
APP_EXPORT bool fits(double width, double height, const QString &text, const ClassicTextStyle &style);
}
