/*
 * Offers a selection of the KivoStyle colours and its palette as static functions of a class, so
 * that both give the same values.
 */
#pragma once

#include "platform/app_export.h"
#include "platform/ui/kivo_style.h"

#include <QColor>
#include <QPalette>
#include <QString>

// The application's light colour scheme, derived from one seed colour.
class APP_EXPORT KivoTheme
{
public:
    static constexpr QRgb seedRgb = KivoStyle::seedRgb;

    // Built directly from the shared constant, which gives the same colour as KivoStyle::seed().
    static QColor seed() { return QColor::fromRgba(seedRgb); }
    static QColor primary();
    static QColor onPrimary();
    static QColor primaryContainer();
    static QColor onPrimaryContainer();
    static QColor surface();
    static QColor onSurface();
    static QColor surfaceVariant();
    static QColor outline();
    static QColor error();

    static QPalette palette();
};
