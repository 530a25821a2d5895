/*
 * Supplies the colours of the theme and assembles them into a QPalette. The accent tones share the
 * seed's hue and differ in HSL lightness, while surfaces, outline and error are fixed values.
 * palette() takes nearly all its roles from these methods, so a changed tone reaches the widgets
 * through it.
 */
#include "screens/signin/kivo_theme.h"

// Tones of the seed's hue: dark tones for text and accents on light surfaces, light tones
// for containers, near-white for surfaces.
namespace {
QColor kivoThemeTone(int lightness)
{
    const QColor seed = KivoTheme::seed();
    // Saturation is capped at 180 of 255; a duller seed keeps its own. Lightness also runs to 255,
    // so 25 is nearly black and 215 pale.
    return QColor::fromHsl(seed.hslHue(), qMin(seed.hslSaturation(), 180), lightness);
}
} // namespace

QColor KivoTheme::primary()
{
    return kivoThemeTone(60);
}

QColor KivoTheme::onPrimary()
{
    return Qt::white;
}

QColor KivoTheme::primaryContainer()
{
    return kivoThemeTone(215);
}

QColor KivoTheme::onPrimaryContainer()
{
    return kivoThemeTone(25);
}

QColor KivoTheme::surface()
{
    return QColor(0xF5, 0xFA, 0xFB);
}

QColor KivoTheme::onSurface()
{
    return QColor(0x17, 0x1D, 0x1E);
}

QColor KivoTheme::surfaceVariant()
{
    return QColor(0xDB, 0xE4, 0xE6);
}

QColor KivoTheme::outline()
{
    return QColor(0x6F, 0x79, 0x7B);
}

QColor KivoTheme::error()
{
    return QColor(0xBA, 0x1A, 0x1A);
}

QPalette KivoTheme::palette()
{
    QPalette p;
    p.setColor(QPalette::Window, surface());
    p.setColor(QPalette::WindowText, onSurface());
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, surfaceVariant());
    p.setColor(QPalette::Text, onSurface());
    p.setColor(QPalette::PlaceholderText, outline());
    p.setColor(QPalette::Button, surfaceVariant());
    p.setColor(QPalette::ButtonText, onSurface());
    p.setColor(QPalette::Highlight, primary());
    p.setColor(QPalette::HighlightedText, onPrimary());
    p.setColor(QPalette::Link, primary());
    // Tooltips swap the surface pair: light text on a dark ground.
    p.setColor(QPalette::ToolTipBase, onSurface());
    p.setColor(QPalette::ToolTipText, surface());
    // Must follow the calls above, which set a role for all colour groups and would overwrite the
    // disabled colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, outline());
    }
    return p;
}
