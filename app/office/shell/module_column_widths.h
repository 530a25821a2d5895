#pragma once

#include "platform/app_export.h"

#include <QList>

// What one column of an office list asks for when its widths are laid out.
struct APP_EXPORT ColumnNeed
{
    int base = 0;         // its own width: a fixed width, or flex × 180 px
    int content = 0;      // the widest of its header and loaded cells, padding included
    int flex = 0;         // 0: a fixed column; else its share of the room left
};

// Column widths of an office list for `available` px (never less than 1040): a fixed column
// is as wide as what it holds (its base when nothing was measured); a flexible one is as wide
// as its widest text, between 100 px and the larger of its base and 480 px; room left over
// goes to the flexible columns by share (to every column when none is flexible). When the
// columns need more, they keep their widths and the table scrolls sideways.
APP_EXPORT QList<int> moduleColumnWidths(const QList<ColumnNeed> &columns, int available);
