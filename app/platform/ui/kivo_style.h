#pragma once

#include "platform/app_export.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QAbstractButton;
class QWidget;

// The application's look in one place: colours from the seed, corner radii, spacing and the
// kinds of buttons, labels and boxes. A page calls apply() on its root once; its widgets then
// only say what they are (setKind), never how they look.
namespace KivoStyle {

inline constexpr QRgb seedRgb = 0xFF217185;

// Colours.
APP_EXPORT QColor seed();
APP_EXPORT QColor primary();
APP_EXPORT QColor onPrimary();
APP_EXPORT QColor primaryContainer();
APP_EXPORT QColor onPrimaryContainer();
APP_EXPORT QColor surface();
APP_EXPORT QColor onSurface();
APP_EXPORT QColor onSurfaceVariant();
APP_EXPORT QColor surfaceVariant();
APP_EXPORT QColor outline();
APP_EXPORT QColor outlineVariant();
APP_EXPORT QColor error();
// The dimming drawn over a window behind a dialog.
APP_EXPORT QColor scrim();
APP_EXPORT QPalette palette();

// Corner radii.
inline constexpr int fieldRadius = 8;
inline constexpr int cardRadius = 12;
inline constexpr int dialogRadius = 16;
inline constexpr int buttonRadius = 20;

// Spacing steps.
inline constexpr int spaceXs = 4;
inline constexpr int spaceS = 8;
inline constexpr int spaceM = 12;
inline constexpr int spaceL = 16;
inline constexpr int spaceXl = 24;

// The spacing after each digit of a code field; the field's left padding makes up for the
// one after the last digit, so the digits stay centred.
inline constexpr int codeLetterSpacing = 12;

// Heights.
inline constexpr int buttonHeight = 40;
inline constexpr int largeButtonHeight = 48;
inline constexpr int codeFieldHeight = 56;

enum class Kind {
    filledButton,   // the one main action of a page or dialog
    outlinedButton, // a second action beside it
    textButton,     // a light action: back, refresh, a link
    iconButton,     // an icon alone (delete)
    segment,        // one choice of a segmented row
    codeField,      // a short secret typed in large centred digits (a PIN)
    card,           // a white box with a thin border (a settings section)
    divider,        // a thin line between groups of a card
    title,          // a page title
    heading,        // a section heading
    help,           // a quieter line under a control
    errorText,      // a message in the error colour
    touchDialog,    // a dialog of the point of sale: rows, boxes and buttons a finger can hit
};

// The least height of anything tapped in a touch dialog, and its text size.
inline constexpr int touchHeight = 44;
inline constexpr int touchTextSize = 17;

// Where a segment sits in its row, so the row's ends are rounded.
enum class SegmentEnd { first, middle, last, only };

// Names what `widget` is; the sheet that apply() installs gives it its look.
APP_EXPORT void setKind(QWidget *widget, Kind kind);
APP_EXPORT void setSegmentEnd(QAbstractButton *segment, SegmentEnd end);
// A button of largeButtonHeight: the main action of a page.
APP_EXPORT void setLarge(QAbstractButton *button);

// The one style sheet of a page, with `extra` rules of the page's own appended.
APP_EXPORT QString styleSheet(const QString &extra = QString());
// Gives `root` the palette and the sheet.
APP_EXPORT void apply(QWidget *root, const QString &extra = QString());

} // namespace KivoStyle
