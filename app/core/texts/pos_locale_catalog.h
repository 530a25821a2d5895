#pragma once

#include "core/texts/pos_locale_definition.h"
#include "platform/app_export.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// The single authority on languages: the 72 options and how any code reaching the system
// (settings, session, screen or device locale) turns into one of them.
class APP_EXPORT PosLocaleCatalog
{
public:
    static const QList<PosLocaleDefinition> &options();
    // `options` without the 11 bare codes that have a regional default.
    static const QList<PosLocaleDefinition> &visibleOptions();
    // The visible options in the order a reader looks for them: by their own names, accents and
    // case aside ("Deutsch", "English", "Español", "Euskara", "Français"…).
    static const QList<PosLocaleDefinition> &visibleOptionsByName();
    static const PosLocaleDefinition &ptPt();
    // Locales of the options that the toolkit has localised data for, each once.
    static QList<QLocale> supportedLocales();

    static PosLocaleDefinition resolve(const std::optional<QString> &code);
    static std::optional<PosLocaleDefinition> tryResolve(const std::optional<QString> &code);
    static PosLocaleDefinition resolveLocale(const QLocale &locale);
    static std::optional<PosLocaleDefinition> tryResolveLocale(const QLocale &locale);

    static QString translationCode(const QString &code);
    static QString normalizeConfiguredCode(const std::optional<QString> &code);
    static QString normalizeVisibleConfiguredCode(const std::optional<QString> &code);
    static QString normalizeSpeechCode(const std::optional<QString> &code);
    // One of "BR", "ES", "PT", "FR", "IT", "DE", "GB": the back end's document e-mail languages.
    static QString normalizeLookupLanguageCode(const QString &code);

    // Trimmed, "_" as "-", lower-cased.
    static QString normalizeCode(const QString &code);
    // The regional default of a bare code ("pt" -> "pt-PT"), or empty.
    static QString regionalDefault(const QString &bareCode);

    // Language, script and country codes of `locale` as the toolkit reports them (it has
    // already replaced deprecated subtags). QLocale always carries a likely script, so
    // `script` is only the one the locale's BCP 47 name spells out ("zh-Hant-HK");
    // `likelyScript` is the toolkit's script whatever it is.
    struct Parts
    {
        QString language;
        QString script;
        QString likelyScript;
        QString country;
    };
    static Parts partsOf(const QLocale &locale);
    static QString localeKeyOf(const QString &language, const QString &script, const QString &country);
};
