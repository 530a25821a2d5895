#pragma once

// What a ticket line is charged: the one arithmetic of the point of sale and of the sample
// back end, so that a part of a line is asked for exactly what its document will say.
// Header only: the sample back end compiles it too.

#include <QtGlobal>

#include <cmath>

namespace PosLineCharge {

// A general percentage on top of a line's own: 10 and 5 give 14.5. Either alone is kept as
// it is, not recomputed.
inline double composedPercent(double own, double general)
{
    if (general == 0) {
        return own;
    }
    if (own == 0) {
        return general;
    }
    return 100.0 - (100.0 - own) * (100.0 - general) / 100.0;
}

// quantity × unit × (1 − percent / 100), rounded once to the cent, halves away from zero.
// Worked in whole thousandths of a unit and millionths of a percent, as the figures are
// written, so that a true half cent (1 × 1,15 at 30 % is 0,805) rounds up and not by the
// binary error of a double.
inline qint64 cents(double quantity, qint64 unitCents, double percent)
{
    const double milli = quantity * 1000.0;
    const double micro = percent * 1e6;
    if (!std::isfinite(milli) || !std::isfinite(micro) || std::abs(milli) > 9e15 || std::abs(micro) > 9e15) {
        return qint64(std::llround(quantity * double(unitCents) * (1.0 - percent / 100.0)));
    }
    constexpr __int128 whole = 100'000'000; // 100 % in millionths of a percent
    const __int128 numerator = __int128(unitCents) * std::llround(milli) * (whole - std::llround(micro));
    const __int128 denominator = __int128(1000) * whole;
    const __int128 half = denominator / 2;
    const __int128 rounded = numerator >= 0 ? (numerator + half) / denominator : -((-numerator + half) / denominator);
    return qint64(rounded);
}

// What `part` of a line of `quantity` charged `lineCents` costs: all of it when the part is
// what is left of the line, so the parts of a split line add up to it; else as a line of its
// own when the line is charged as one (`cents` gives `lineCents` back); else its share of
// `lineCents`, rounded once.
inline qint64 partCents(double part, double quantity, qint64 lineCents, qint64 unitCents, double percent)
{
    if (!(quantity > 0) || part >= quantity - 1e-9) {
        return lineCents;
    }
    if (std::isfinite(percent) && std::abs(double(unitCents) * quantity) < 9e15
        && cents(quantity, unitCents, percent) == lineCents) {
        return cents(part, unitCents, percent);
    }
    return qint64(std::llround(double(lineCents) * part / quantity));
}

} // namespace PosLineCharge
