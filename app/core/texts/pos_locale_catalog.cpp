/*
 * Resolves language codes in their various spellings to one entry of a fixed catalogue, with pt-PT
 * as the fallback. The catalogue and its index are built once, on first use, from the supported
 * languages. A lookup normalises the code, tries the index and then asks each option whether it
 * accepts the text. The translation, speech, configuration and lookup codes are all derived from
 * that one resolution, so a change to tryResolve reaches them all.
 */
#include "core/texts/pos_locale_catalog.h"

#include "core/texts/pos_supported_language.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

struct PosLocaleCatalogData
{
    QList<PosLocaleDefinition> options;
    QList<PosLocaleDefinition> visible;
    // Maps a normalised code to a position in options, so options must keep its order once this is
    // filled.
    QHash<QString, qsizetype> byCode;
    qsizetype ptPtIndex = 0;
};

// Serves two purposes: a bare code listed here is hidden from the visible options, and
// normalizeVisibleConfiguredCode replaces it with its regional form. Adding an entry therefore
// also removes that bare option from the visible list.
const QHash<QString, QString> &posLocaleCatalogRegionalDefaults()
{
    static const QHash<QString, QString> defaults = {
        {QStringLiteral("eu"), QStringLiteral("eu-ES")}, {QStringLiteral("ca"), QStringLiteral("ca-ES")},
        {QStringLiteral("nl"), QStringLiteral("nl-NL")}, {QStringLiteral("en"), QStringLiteral("en-GB")},
        {QStringLiteral("fr"), QStringLiteral("fr-FR")}, {QStringLiteral("gl"), QStringLiteral("gl-ES")},
        {QStringLiteral("de"), QStringLiteral("de-DE")}, {QStringLiteral("ga"), QStringLiteral("ga-IE")},
        {QStringLiteral("it"), QStringLiteral("it-IT")}, {QStringLiteral("pt"), QStringLiteral("pt-PT")},
        {QStringLiteral("es"), QStringLiteral("es-ES")},
    };
    return defaults;
}

// Keys use the exact spelling of the option's code, such as "gl-ES"; a code without older forms
// gets an empty list.
QStringList posLocaleCatalogAliases(const QString &code)
{
    // The back end's and the privacy pages' older forms of these codes.
    static const QHash<QString, QStringList> aliases = {
        {QStringLiteral("gl-ES"), {QStringLiteral("es-ga")}},
        {QStringLiteral("ca-ES"), {QStringLiteral("es-ca")}},
        {QStringLiteral("en-GB"), {QStringLiteral("en-uk")}},
        {QStringLiteral("nl-NL"), {QStringLiteral("nl-nk")}},
        {QStringLiteral("ga-IE"), {QStringLiteral("ei-ie")}},
        {QStringLiteral("de-AT"), {QStringLiteral("de-au")}},
        {QStringLiteral("es-419"), {QStringLiteral("es-la"), QStringLiteral("es-latam")}},
    };
    return aliases.value(code);
}

PosLocaleDefinition posLocaleCatalogDefinition(const PosSupportedLanguage &language)
{
    PosLocaleDefinition d;
    d.code = language.code;
    d.speechCode = language.speechCode;
    d.nativeName = language.nativeName;
    d.locale = language.locale();
    d.aliases = posLocaleCatalogAliases(language.code);
    // The second part is either a script or a region: "zh-Hans" gives language zh and script Hans
    // with no country, while "pt-BR" gives pt and country BR.
    const QStringList parts = language.code.split(QLatin1Char('-'));
    d.localeLanguage = parts.first();
    if (parts.size() > 1) {
        const QString second = parts.at(1);
        if (second == QLatin1String("Hans") || second == QLatin1String("Hant")) {
            d.localeScript = second;
        } else if (second == QLatin1String("419")) {
            // 419 is a region number, not a two-letter country, so MX fills the country field.
            d.localeCountry = QStringLiteral("MX");
        } else {
            d.localeCountry = second;
        }
    }
    return d;
}

const PosLocaleCatalogData &posLocaleCatalogData()
{
    static const PosLocaleCatalogData data = [] {
        PosLocaleCatalogData out;
        for (const PosSupportedLanguage &language : PosSupportedLanguage::all()) {
            out.options.append(posLocaleCatalogDefinition(language));
        }
        for (qsizetype i = 0; i < out.options.size(); ++i) {
            const PosLocaleDefinition &option = out.options.at(i);
            // Runs while the catalogue is still being initialised, so normalizeCode must not read
            // the catalogue itself. Keys go through the same function as lookups, which is what
            // makes the two match.
            out.byCode.insert(PosLocaleCatalog::normalizeCode(option.code), i);
            // Compares the code as written: "pt" is a key and is left out, while "pt-PT" is not a
            // key and stays visible.
            if (!posLocaleCatalogRegionalDefaults().contains(option.code)) {
                out.visible.append(option);
            }
        }
        // The key is in lower case because normalizeCode folds it. pt-PT must remain among the
        // supported languages: a missing key gives 0, which would make the first option the
        // fallback.
        out.ptPtIndex = out.byCode.value(QStringLiteral("pt-pt"));
        return out;
    }();
    return data;
}

} // namespace

const QList<PosLocaleDefinition> &PosLocaleCatalog::options()
{
    return posLocaleCatalogData().options;
}

const QList<PosLocaleDefinition> &PosLocaleCatalog::visibleOptions()
{
    return posLocaleCatalogData().visible;
}

const QList<PosLocaleDefinition> &PosLocaleCatalog::visibleOptionsByName()
{
    static const QList<PosLocaleDefinition> sorted = [] {
        // The letters without their marks, case folded: "Íslenska" among the I's, not after "Z".
        const auto key = [](const QString &name) {
            QString out;
            // Decomposition splits "Í" into "I" and a combining accent; the accent is dropped as a
            // non-spacing mark, and folding then leaves "islenska".
            for (const QChar c : name.normalized(QString::NormalizationForm_KD)) {
                if (c.category() != QChar::Mark_NonSpacing) {
                    out.append(c);
                }
            }
            return out.toCaseFolded();
        };
        QList<std::pair<QString, PosLocaleDefinition>> keyed;
        for (const PosLocaleDefinition &option : visibleOptions()) {
            // Each key is computed once here instead of on every comparison during the sort.
            keyed.append({key(option.nativeName), option});
        }
        // Stable, so options with equal keys keep their catalogue order.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QList<PosLocaleDefinition> out;
        for (const auto &entry : std::as_const(keyed)) {
            out.append(entry.second);
        }
        return out;
    }();
    return sorted;
}

const PosLocaleDefinition &PosLocaleCatalog::ptPt()
{
    const PosLocaleCatalogData &data = posLocaleCatalogData();
    return data.options.at(data.ptPtIndex);
}

QList<QLocale> PosLocaleCatalog::supportedLocales()
{
    QList<QLocale> out;
    for (const PosLocaleDefinition &option : options()) {
        // A language the toolkit has no data for comes back as the C locale.
        if (option.locale.language() == QLocale::C || option.locale.language() == QLocale::AnyLanguage) {
            continue;
        }
        // Options may share a locale; the first one fixes its place in the list.
        if (!out.contains(option.locale)) {
            out.append(option.locale);
        }
    }
    return out;
}

QString PosLocaleCatalog::normalizeCode(const QString &code)
{
    // Example: " pt_BR " becomes "pt-br". The result is for comparison only, since the catalogue's
    // own codes keep their capitals.
    QString out = code.trimmed();
    out.replace(QLatin1Char('_'), QLatin1Char('-'));
    return out.toLower();
}

QString PosLocaleCatalog::regionalDefault(const QString &bareCode)
{
    // Expects the bare code in lower case: "en" gives "en-GB", while "EN" or "en-GB" gives an
    // empty string.
    return posLocaleCatalogRegionalDefaults().value(bareCode);
}

std::optional<PosLocaleDefinition> PosLocaleCatalog::tryResolve(const std::optional<QString> &code)
{
    // A missing code is treated as a blank one, and both end as no match.
    const QString normalized = normalizeCode(code.value_or(QString()));
    if (normalized.isEmpty()) {
        return std::nullopt;
    }
    const PosLocaleCatalogData &data = posLocaleCatalogData();
    const auto found = data.byCode.constFind(normalized);
    if (found != data.byCode.constEnd()) {
        return data.options.at(found.value());
    }
    // Comes after the index, so an option's own code wins over another option that would also
    // accept the text. Among accepting options the first in catalogue order is taken.
    for (const PosLocaleDefinition &option : data.options) {
        if (option.accepts(normalized)) {
            return option;
        }
    }
    return std::nullopt;
}

PosLocaleDefinition PosLocaleCatalog::resolve(const std::optional<QString> &code)
{
    // Gives an entry for any input; callers that must tell an unknown code from pt-PT need
    // tryResolve.
    return tryResolve(code).value_or(ptPt());
}

PosLocaleCatalog::Parts PosLocaleCatalog::partsOf(const QLocale &locale)
{
    Parts parts;
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) {
        // An empty language is the signal tryResolveLocale uses to give up on a locale without a
        // real language.
        return parts;
    }
    parts.language = QLocale::languageToCode(locale.language());
    if (locale.script() != QLocale::AnyScript) {
        parts.likelyScript = QLocale::scriptToCode(locale.script());
        // QLocale reports a script even when the locale's name has none. For British English
        // likelyScript is "Latn", but the name "en-GB" does not contain it, so script stays empty.
        if (locale.bcp47Name().split(QLatin1Char('-')).contains(parts.likelyScript)) {
            parts.script = parts.likelyScript;
        }
    }
    if (locale.territory() != QLocale::AnyTerritory) {
        parts.country = QLocale::territoryToCode(locale.territory());
    }
    return parts;
}

QString PosLocaleCatalog::localeKeyOf(const QString &language, const QString &script, const QString &country)
{
    // A script takes precedence and the country is then dropped: zh, Hant and TW give "zh_Hant",
    // while pt with country br gives "pt_BR".
    if (!script.isEmpty()) {
        return language + QLatin1Char('_') + script;
    }
    if (!country.isEmpty()) {
        return language + QLatin1Char('_') + country.toUpper();
    }
    return language;
}

std::optional<PosLocaleDefinition> PosLocaleCatalog::tryResolveLocale(const QLocale &locale)
{
    const Parts parts = partsOf(locale);
    if (parts.language.isEmpty()) {
        return std::nullopt;
    }
    // Uses the likely script, not just a spelled-out one, so Chinese for Taiwan can reach
    // "zh-Hant" although its name carries no script. Script is tried first, then country, then the
    // bare language: Brazilian Portuguese tries "pt-Latn", "pt-BR" and "pt" until one resolves.
    const QString script = parts.likelyScript.trimmed();
    if (!script.isEmpty()) {
        if (auto found = tryResolve(parts.language + QLatin1Char('-') + script)) {
            return found;
        }
    }
    const QString country = parts.country.trimmed();
    if (auto found = tryResolve(country.isEmpty() ? parts.language : parts.language + QLatin1Char('-') + country)) {
        return found;
    }
    // The last attempt ignores the country, so a region the catalogue lacks can still find its
    // language.
    return tryResolve(parts.language);
}

PosLocaleDefinition PosLocaleCatalog::resolveLocale(const QLocale &locale)
{
    return tryResolveLocale(locale).value_or(ptPt());
}

QString PosLocaleCatalog::translationCode(const QString &code)
{
    const QString resolved = resolve(code).code;
    static const QStringList whole = {QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant"), QStringLiteral("pt-BR"),
                                      QStringLiteral("es-419")};
    // These codes stay whole because the bare language would merge them with another variant:
    // "pt-BR" is kept, while "pt-PT" becomes "pt" and "en-GB" becomes "en". An unknown code has
    // already resolved to pt-PT and so gives "pt".
    if (whole.contains(resolved)) {
        return resolved;
    }
    return resolved.section(QLatin1Char('-'), 0, 0);
}

QString PosLocaleCatalog::normalizeConfiguredCode(const std::optional<QString> &code)
{
    return resolve(code).code;
}

QString PosLocaleCatalog::normalizeVisibleConfiguredCode(const std::optional<QString> &code)
{
    const QString resolved = normalizeConfiguredCode(code);
    // Turns a bare code hidden from the visible list into its regional form, such as "en" into
    // "en-GB". A code that is already regional has no default and is returned unchanged.
    const QString regional = regionalDefault(resolved);
    return regional.isEmpty() ? resolved : regional;
}

QString PosLocaleCatalog::normalizeSpeechCode(const std::optional<QString> &code)
{
    return resolve(code).speechCode;
}

QString PosLocaleCatalog::normalizeLookupLanguageCode(const QString &code)
{
    QString squeezed;
    for (const QChar c : code.trimmed()) {
        // Removing separators lets one entry cover several spellings: "pt-br", "PT_BR" and "pt br"
        // all become "PTBR".
        if (c != QLatin1Char('-') && c != QLatin1Char('_') && !c.isSpace()) {
            squeezed.append(c);
        }
    }
    squeezed = squeezed.toUpper();
    // Decided before the catalogue is consulted, since "BR" on its own names a country here and
    // not a language.
    if (squeezed == QLatin1String("BR") || squeezed == QLatin1String("PTBR")) {
        return QStringLiteral("BR");
    }
    static const QStringList spanish = {
        QStringLiteral("ES"),   QStringLiteral("ESES"),  QStringLiteral("ESG"),  QStringLiteral("ESC"),
        QStringLiteral("ESEK"), QStringLiteral("ESGA"),  QStringLiteral("ESCA"), QStringLiteral("ES419"),
        QStringLiteral("GLES"), QStringLiteral("CAES"),  QStringLiteral("EUES"),
    };
    if (spanish.contains(squeezed)) {
        return QStringLiteral("ES");
    }
    // Looks up the original text, not the squeezed one, because catalogue codes need their
    // separators. Blank and unknown codes end as "PT".
    const std::optional<PosLocaleDefinition> option = tryResolve(code);
    if (!option) {
        return QStringLiteral("PT");
    }
    // Must precede the cut to the bare language, which would turn pt-BR into "pt" and so into
    // "PT".
    if (option->code == QLatin1String("pt-BR")) {
        return QStringLiteral("BR");
    }
    const QString language = option->code.section(QLatin1Char('-'), 0, 0).toLower();
    if (language == QLatin1String("pt")) {
        return QStringLiteral("PT");
    }
    // Galician, Catalan and Basque share the Spanish code.
    if (language == QLatin1String("es") || language == QLatin1String("gl") || language == QLatin1String("ca")
        || language == QLatin1String("eu")) {
        return QStringLiteral("ES");
    }
    if (language == QLatin1String("fr")) {
        return QStringLiteral("FR");
    }
    if (language == QLatin1String("it")) {
        return QStringLiteral("IT");
    }
    if (language == QLatin1String("de")) {
        return QStringLiteral("DE");
    }
    // Languages the catalogue knows but that have no code of their own above end here: "nl-NL"
    // gives "GB", whereas an unknown code has already left as "PT".
    return QStringLiteral("GB");
}
