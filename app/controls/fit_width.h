#pragma once

#include <QtGlobal>

// Width of a form field: the requested width, at most the screen width less the reserve, never below 120.
inline int jqFitWidth(int screenWidth, int width, int horizontalReserve = 170)
{
    return qMax(120, qMin(width, screenWidth - horizontalReserve));
}
