#pragma once

#include "pos/documents/printing/esc_pos_style.h"

// The styles of the receipt tickets. Every one but plain selects CP1252, the table the
// text is encoded in.
namespace ThermalTicketStyles {

inline EscPosStyle styled(EscPosAlign align, bool bold = false, std::optional<EscPosFont> font = std::nullopt,
                          int height = 1)
{
    return EscPosStyle{align, bold, font, height, QStringLiteral("CP1252")};
}

inline EscPosStyle plain() { return EscPosStyle{}; }
inline EscPosStyle title() { return styled(EscPosAlign::center, true); }
inline EscPosStyle centred() { return styled(EscPosAlign::center); }
inline EscPosStyle smallCentred() { return styled(EscPosAlign::center, false, EscPosFont::b); }
inline EscPosStyle body() { return styled(EscPosAlign::left); }
inline EscPosStyle heading() { return styled(EscPosAlign::left, true); }
inline EscPosStyle right() { return styled(EscPosAlign::right); }
inline EscPosStyle boldRight() { return styled(EscPosAlign::right, true); }
inline EscPosStyle small() { return styled(EscPosAlign::left, false, EscPosFont::b); }
inline EscPosStyle smallHeading() { return styled(EscPosAlign::left, true, EscPosFont::b); }
inline EscPosStyle bigLeft() { return styled(EscPosAlign::left, true, std::nullopt, 2); }
inline EscPosStyle bigRight() { return styled(EscPosAlign::right, true, std::nullopt, 2); }

} // namespace ThermalTicketStyles
