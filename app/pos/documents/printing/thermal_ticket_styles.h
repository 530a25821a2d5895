#pragma once

#include "pos/documents/printing/esc_pos_style.h"

// The styles of the receipt tickets. Every one but plain selects CP1252, the table the
// text is encoded in, and every one names its font: a style without one would print in
// whichever font the line before it left.
namespace ThermalTicketStyles {

inline EscPosStyle styled(EscPosAlign align, bool bold = false, EscPosFont font = EscPosFont::a, int height = 1)
{
    return EscPosStyle{align, bold, font, height, QStringLiteral("CP1252")};
}

inline EscPosStyle plain() { return EscPosStyle{EscPosAlign::left, false, EscPosFont::a, 1, std::nullopt}; }
inline EscPosStyle title() { return styled(EscPosAlign::center, true); }
inline EscPosStyle centred() { return styled(EscPosAlign::center); }
inline EscPosStyle smallCentred() { return styled(EscPosAlign::center, false, EscPosFont::b); }
inline EscPosStyle body() { return styled(EscPosAlign::left); }
inline EscPosStyle heading() { return styled(EscPosAlign::left, true); }
inline EscPosStyle right() { return styled(EscPosAlign::right); }
inline EscPosStyle boldRight() { return styled(EscPosAlign::right, true); }
inline EscPosStyle small() { return styled(EscPosAlign::left, false, EscPosFont::b); }
inline EscPosStyle smallHeading() { return styled(EscPosAlign::left, true, EscPosFont::b); }
inline EscPosStyle bigLeft() { return styled(EscPosAlign::left, true, EscPosFont::a, 2); }
inline EscPosStyle bigRight() { return styled(EscPosAlign::right, true, EscPosFont::a, 2); }

} // namespace ThermalTicketStyles
