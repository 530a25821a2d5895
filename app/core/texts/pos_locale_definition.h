#pragma once

#include "platform/app_export.h"

#include <QLocale>
#include <QString>
#include <QStringList>

// One language option of the catalogue. `locale` is for the toolkit; the language, script
// and country it was declared with are kept apart because QLocale fills in likely
// subtags ("az" becomes az_Latn_AZ), while resolution works on the declared form.
struct APP_EXPORT PosLocaleDefinition
{
    QString code;
    QString speechCode;
    QString nativeName;
    QLocale locale;
    QStringList aliases;

    QString localeLanguage;
    QString localeScript;
    QString localeCountry;

    // True when the normalised code `normalized` names this option through its speech code,
    // its locale key or one of its aliases.
    bool accepts(const QString &normalized) const;
    // language_Script, language_COUNTRY or language.
    QString localeKey() const;
};
