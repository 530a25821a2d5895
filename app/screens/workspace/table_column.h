#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One column of a module's result table. The cell shows the first of `keys` that is not blank.
struct APP_EXPORT TableColumn
{
    QString label;
    QStringList keys;
    std::optional<int> width; // px; none: flex × 180 px
    int flex = 1;
    bool numeric = false;

    int pixelWidth() const { return width ? *width : flex * 180; }
};

// The column set of a module (2, 5, 6, 7 and 9 have their own; others none).
APP_EXPORT const QList<TableColumn> &moduleColumns(int module);
// The first value among `keys` that is not empty after trimming, trimmed; else empty.
APP_EXPORT QString firstText(const Row &row, const QStringList &keys);
// The text of one cell of `module`'s table.
APP_EXPORT QString tableValue(const Row &row, const TableColumn &column, int module);
// Width of a form field: the requested width, at most the screen width less the reserve, never below 120.
APP_EXPORT int jqFitWidth(int screenWidth, int width, int horizontalReserve = 170);
