#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QLocale>
#include <QString>

// One language that the application offers; the fixed list of 72 lives here.
struct APP_EXPORT PosSupportedLanguage
{
    QString code;
    QString nativeName;
    QString speechCode;
    bool rightToLeft = false;

    // Locale of the code: a bare language, language + script ("Hans"/"Hant"), "es-419" as
    // Spanish of Mexico, otherwise language + country.
    QLocale locale() const;

    // The 72 languages, in the order the operator sees them.
    static const QList<PosSupportedLanguage> &all();
};
