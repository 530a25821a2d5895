#include "platform/ui/kivo_theme.h"

#include "platform/ui/kivo_style.h"

// The colours live in the shared style module; the theme names them for the sign-in side.
QColor KivoTheme::primary()
{
    return KivoStyle::primary();
}

QColor KivoTheme::onPrimary()
{
    return KivoStyle::onPrimary();
}

QColor KivoTheme::primaryContainer()
{
    return KivoStyle::primaryContainer();
}

QColor KivoTheme::onPrimaryContainer()
{
    return KivoStyle::onPrimaryContainer();
}

QColor KivoTheme::surface()
{
    return KivoStyle::surface();
}

QColor KivoTheme::onSurface()
{
    return KivoStyle::onSurface();
}

QColor KivoTheme::surfaceVariant()
{
    return KivoStyle::surfaceVariant();
}

QColor KivoTheme::outline()
{
    return KivoStyle::outline();
}

QColor KivoTheme::error()
{
    return KivoStyle::error();
}

QPalette KivoTheme::palette()
{
    return KivoStyle::palette();
}
