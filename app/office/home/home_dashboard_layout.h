#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QColor>
#include <QList>
#include <QString>

// The arithmetic of the home page, apart from its widgets so it can be checked alone.
namespace HomeDashboardLayout {

struct APP_EXPORT Chart
{
    QString code;
    QString title;
    QColor colour;
};

// The three monthly charts, in order.
APP_EXPORT const QList<Chart> &charts();
// Indicator columns for an available width: 5 from 850 px, 3 from 580, 2 from 330, else 1.
APP_EXPORT int cardColumns(int width);
// Charts side by side above 800 px, else one below the other.
APP_EXPORT bool chartsSideBySide(int width);
APP_EXPORT bool isChartRow(const Row &row);
// The rows of one chart, in reply order.
APP_EXPORT Rows chartPoints(const Rows &rows, const QString &code);
// The largest |Valor| among the points (texts that are not numbers count as 0).
APP_EXPORT double chartScale(const Rows &points);
// Bar height in px: |value| × 130 / scale; every bar is 2 px when the scale is 0.
APP_EXPORT double barHeight(double value, double scale);
// "—" without a value; else the number (two decimals when there is a unit) and the unit.
APP_EXPORT QString value(const Row &row);
APP_EXPORT double numericValue(const Row &row);
APP_EXPORT QColor color(const QString &group);

} // namespace HomeDashboardLayout
