/*
 * Keeps the fixed language table and derives a toolkit locale from a row's code. The first call of
 * all() converts the raw rows into a list that later calls share, while locale() parses `code`
 * afresh each time. It does not read the speech code, so the two may differ: "es-419" is spoken as
 * "es-MX".
 */
#include "core/texts/pos_supported_language.h"

QLocale PosSupportedLanguage::locale() const
{
    // Splitting an empty code still gives one empty part, so first() is valid for any code.
    const QStringList parts = code.split(QLatin1Char('-'));
    const QLocale::Language language = QLocale::codeToLanguage(parts.first());
    // With no second part the toolkit picks the likely script and country itself, as "az" becoming
    // Azerbaijani in Latin script for Azerbaijan.
    if (parts.size() < 2) {
        return QLocale(language);
    }
    const QString second = parts.at(1);
    // Scripts are tested before countries, because read as a country "Hans" and "Hant" would both
    // be unknown and the two Chinese options would end up with the same locale. The comparison is
    // case-sensitive and relies on the spelling used in the table. AnyTerritory leaves the country
    // to the toolkit.
    if (second == QLatin1String("Hans") || second == QLatin1String("Hant")) {
        return QLocale(language, QLocale::codeToScript(second), QLocale::AnyTerritory);
    }
    // 419 is the area code of Latin America and not a single country. Mexico stands for it, in
    // line with the speech code "es-MX" of that row.
    if (second == QLatin1String("419")) {
        return QLocale(QLocale::Spanish, QLocale::Mexico);
    }
    // What remains is language and country, so "pt-BR" gives Portuguese of Brazil. Parts after the
    // second are ignored.
    return QLocale(language, QLocale::codeToTerritory(second));
}

const QList<PosSupportedLanguage> &PosSupportedLanguage::all()
{
    // The list is built once, even if several threads make the first call together, and lives
    // until the program ends, so callers may keep the reference.
    static const QList<PosSupportedLanguage> languages = [] {
        // Plain pointers and a bool let the table be constant data; strings are allocated only in
        // the loop below.
        struct Raw
        {
            const char *code;
            const char *nativeName;
            const char *speechCode;
            bool rightToLeft;
        };
        // Row order is the order callers receive. The speech code is not a unique key: "pt" and
        // "pt-PT" both carry "pt-PT", so only `code` identifies a row. Arabic and Yiddish are the
        // rows marked right to left.
        static const Raw raw[] = {
            {"az", "Azərbaycanca", "az-AZ", false},
            {"sq", "Shqip", "sq-AL", false},
            {"ar", "العربية", "ar-SA", true},
            {"hy", "Հայերեն", "hy-AM", false},
            {"eu", "Euskara", "eu-ES", false},
            {"eu-ES", "Euskara (Espainia)", "eu-ES", false},
            {"be", "Беларуская", "be-BY", false},
            {"bs", "Bosanski", "bs-BA", false},
            {"bg", "Български", "bg-BG", false},
            {"ca", "Català", "ca-ES", false},
            {"ca-ES", "Català (Espanya)", "ca-ES", false},
            {"zh-Hans", "简体中文", "zh-CN", false},
            {"zh-Hant", "繁體中文", "zh-TW", false},
            {"hr", "Hrvatski", "hr-HR", false},
            {"cs", "Čeština", "cs-CZ", false},
            {"da", "Dansk", "da-DK", false},
            {"nl", "Nederlands", "nl-NL", false},
            {"nl-NL", "Nederlands (Nederland)", "nl-NL", false},
            {"nl-BE", "Nederlands (België)", "nl-BE", false},
            {"en", "English", "en-GB", false},
            {"en-GB", "English (United Kingdom)", "en-GB", false},
            {"en-US", "English (United States)", "en-US", false},
            {"et", "Eesti", "et-EE", false},
            {"fo", "Føroyskt", "fo-FO", false},
            {"fi", "Suomi", "fi-FI", false},
            {"fr", "Français", "fr-FR", false},
            {"fr-FR", "Français (France)", "fr-FR", false},
            {"fr-BE", "Français (Belgique)", "fr-BE", false},
            {"fr-CH", "Français (Suisse)", "fr-CH", false},
            {"fy", "Frysk", "fy-NL", false},
            {"gl", "Galego", "gl-ES", false},
            {"gl-ES", "Galego (España)", "gl-ES", false},
            {"ka", "ქართული", "ka-GE", false},
            {"de", "Deutsch", "de-DE", false},
            {"de-DE", "Deutsch (Deutschland)", "de-DE", false},
            {"de-AT", "Deutsch (Österreich)", "de-AT", false},
            {"de-CH", "Deutsch (Schweiz)", "de-CH", false},
            {"el", "Ελληνικά", "el-GR", false},
            {"hu", "Magyar", "hu-HU", false},
            {"is", "Íslenska", "is-IS", false},
            {"ga", "Gaeilge", "ga-IE", false},
            {"ga-IE", "Gaeilge (Éire)", "ga-IE", false},
            {"it", "Italiano", "it-IT", false},
            {"it-IT", "Italiano (Italia)", "it-IT", false},
            {"it-CH", "Italiano (Svizzera)", "it-CH", false},
            {"ja", "日本語", "ja-JP", false},
            {"la", "Latina", "la", false},
            {"lv", "Latviešu", "lv-LV", false},
            {"lt", "Lietuvių", "lt-LT", false},
            {"lb", "Lëtzebuergesch", "lb-LU", false},
            {"mk", "Македонски", "mk-MK", false},
            {"mt", "Malti", "mt-MT", false},
            {"no", "Norsk", "nb-NO", false},
            {"pl", "Polski", "pl-PL", false},
            {"pt", "Português", "pt-PT", false},
            {"pt-PT", "Português (Portugal)", "pt-PT", false},
            {"pt-BR", "Português (Brasil)", "pt-BR", false},
            {"ro", "Română", "ro-RO", false},
            {"rm", "Rumantsch", "rm-CH", false},
            {"se", "Davvisámegiella", "se-NO", false},
            {"ru", "Русский", "ru-RU", false},
            {"sr", "Српски", "sr-RS", false},
            {"sk", "Slovenčina", "sk-SK", false},
            {"sl", "Slovenščina", "sl-SI", false},
            {"es", "Castellano", "es-ES", false},
            {"es-ES", "Castellano (España)", "es-ES", false},
            {"es-419", "Español latinoamericano", "es-MX", false},
            {"sv", "Svenska", "sv-SE", false},
            {"tr", "Türkçe", "tr-TR", false},
            {"uk", "Українська", "uk-UA", false},
            {"cy", "Cymraeg", "cy-GB", false},
            {"yi", "ייִדיש", "yi-IL", true},
        };
        QList<PosSupportedLanguage> out;
        for (const Raw &r : raw) {
            // The values go in by position and the first three are all strings, so a change in the
            // order of the struct's fields would still compile and mix up codes and names. The
            // bytes are UTF-8, which the non-Latin names need.
            out.append({QString::fromUtf8(r.code), QString::fromUtf8(r.nativeName), QString::fromUtf8(r.speechCode),
                        r.rightToLeft});
        }
        return out;
    }();
    return languages;
}
