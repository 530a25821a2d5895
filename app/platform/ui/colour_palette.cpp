/*
 * Holds a fixed table of named colours and looks colours up in it by name. The table is built on
 * the first call to entries() and shared by all later ones, so callers get a reference to the same
 * list and byName() searches that list too.
 */
#include "platform/ui/colour_palette.h"

namespace ColourPalette {

const QList<Entry> &entries()
{
    static const QList<Entry> palette = {
        {QStringLiteral("white"), qRgb(255, 255, 255)},      {QStringLiteral("black"), qRgb(0, 0, 0)},
        {QStringLiteral("red"), qRgb(244, 67, 54)},          {QStringLiteral("pink"), qRgb(233, 30, 99)},
        {QStringLiteral("purple"), qRgb(156, 39, 176)},      {QStringLiteral("indigo"), qRgb(63, 81, 181)},
        {QStringLiteral("blue"), qRgb(33, 150, 243)},        {QStringLiteral("light blue"), qRgb(3, 169, 244)},
        {QStringLiteral("cyan"), qRgb(0, 188, 212)},         {QStringLiteral("teal"), qRgb(0, 150, 136)},
        {QStringLiteral("green"), qRgb(76, 175, 80)},        {QStringLiteral("light green"), qRgb(139, 195, 74)},
        {QStringLiteral("lime"), qRgb(205, 220, 57)},        {QStringLiteral("yellow"), qRgb(255, 235, 59)},
        {QStringLiteral("amber"), qRgb(255, 193, 7)},        {QStringLiteral("orange"), qRgb(255, 152, 0)},
        {QStringLiteral("deep orange"), qRgb(255, 87, 34)},  {QStringLiteral("brown"), qRgb(121, 85, 72)},
        {QStringLiteral("blue grey"), qRgb(96, 125, 139)},   {QStringLiteral("grey"), qRgb(158, 158, 158)},
    };
    return palette;
}

// Compares names exactly, case and blanks included: "light blue" gives (3, 169, 244), while "Light
// Blue" gives nullopt. The result is a copy, independent of the table.
std::optional<QColor> byName(const QString &name)
{
    for (const Entry &entry : entries()) {
        if (entry.name == name) {
            return QColor::fromRgb(entry.rgb);
        }
    }
    return std::nullopt;
}

} // namespace ColourPalette
