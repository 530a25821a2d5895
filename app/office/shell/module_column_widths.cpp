/*
 * Works in two passes: the first gives every column the width it asks for and adds up widths and
 * shares, the second hands out the room left over, so the widths then fill the table exactly.
 */
#include "office/shell/module_column_widths.h"

#include <QtGlobal>

namespace {
constexpr int kMinimumTableWidth = 1040;
constexpr int kFlexMinimum = 100;
constexpr int kFlexCap = 480;
constexpr int kFixedMinimum = 40;
} // namespace

QList<int> moduleColumnWidths(const QList<ColumnNeed> &columns, int available)
{
    QList<int> widths;
    widths.reserve(columns.size());
    int total = 0;
    int shares = 0;
    for (const ColumnNeed &column : columns) {
        int width = 0;
        if (column.flex > 0) {
            // The upper bound follows a wide base: a base of 540 lets the text reach 540 px, a
            // base of 180 still allows 480.
            width = qBound(kFlexMinimum, column.content, qMax(column.base, kFlexCap));
            shares += column.flex;
        } else {
            width = column.content > 0 ? qMax(kFixedMinimum, column.content) : column.base;
        }
        widths.append(width);
        total += width;
    }
    int extra = qMax(available, kMinimumTableWidth) - total;
    if (extra <= 0 || widths.isEmpty()) {
        return widths;
    }
    // Room left over: flexible columns by share, the last of them taking the rounding.
    const bool byShare = shares > 0;
    const int parts = byShare ? shares : int(columns.size());
    int last = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (!byShare || columns[i].flex > 0) {
            last = i;
        }
    }
    int given = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const int share = byShare ? columns[i].flex : 1;
        if (share <= 0) {
            continue;
        }
        // Shares 1 and 2 with 340 px left: the first gets 340 * 1 / 3 = 113, the last 340 - 113 =
        // 227.
        const int part = i == last ? extra - given : extra * share / parts;
        widths[i] += part;
        given += part;
    }
    return widths;
}
