/*
 * Finds a text by trying one source after another until one has the key, then fills in its
 * placeholders. ui, config and value all go through lookup, which works out the language anew on
 * each call from the configured code or, without one, the locale. Both are fixed when the object
 * is made, so a changed choice needs a new PosText, whereas newly loaded translation assets show
 * up in existing ones.
 */
#include "core/texts/pos_text.h"

#include "core/texts/pos_built_in_texts.h"
#include "core/texts/pos_locale_catalog.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_translation_assets.h"

#include <QHash>
#include <QWidget>

namespace {

// The built-in map of a section for a translation code: "pt-BR" reads "pt_BR", else the
// language's own map, else none.
const PosTextMap *posTextLegacyStrings(const PosTextTable &table, const QString &code)
{
    QString exact = code;
    exact.replace(QLatin1Char('-'), QLatin1Char('_'));
    // For "de-CH" this tries "de_CH" and then "de"; a bare "de" is simply tried twice.
    if (const PosTextMap *map = table.map(exact)) {
        return map;
    }
    return table.map(code.section(QLatin1Char('-'), 0, 0));
}

std::optional<QString> posTextFrom(const PosTextMap *map, const QString &key)
{
    // A missing map counts as a missing text, so callers can chain sources without checking for
    // null.
    return map ? map->text(key) : std::nullopt;
}

QString posTextLegacyRequestedCode(const QString &code)
{
    // The built-in label maps use their own keys for these options: "en-GB" is looked up as
    // "en-uk", while an unlisted "pt-BR" is just lower-cased to "pt-br".
    static const QHash<QString, QString> legacy = {
        {QStringLiteral("gl-ES"), QStringLiteral("es-ga")}, {QStringLiteral("ca-ES"), QStringLiteral("es-ca")},
        {QStringLiteral("en-GB"), QStringLiteral("en-uk")}, {QStringLiteral("nl-NL"), QStringLiteral("nl-nk")},
        {QStringLiteral("ga-IE"), QStringLiteral("ei-ie")}, {QStringLiteral("de-AT"), QStringLiteral("de-au")},
    };
    return legacy.value(code, code.toLower());
}

} // namespace

PosText::PosText(QLocale locale, std::optional<QString> configuredCode)
    : m_locale(std::move(locale))
    , m_configuredCode(std::move(configuredCode))
{
}

PosText PosText::of(const QWidget *screen)
{
    return PosText(screen ? screen->locale() : QLocale(), PosLocaleController::configuredCode());
}

PosText PosText::fromCode(const QString &code)
{
    const PosLocaleDefinition option = PosLocaleCatalog::resolve(code);
    return PosText(option.locale, option.code);
}

QString PosText::translationCode() const
{
    // A blank configured code counts as none and leaves the decision to the locale.
    if (m_configuredCode && !m_configuredCode->trimmed().isEmpty()) {
        return PosLocaleCatalog::translationCode(*m_configuredCode);
    }
    const PosLocaleCatalog::Parts parts = PosLocaleCatalog::partsOf(m_locale);
    QString code = parts.language;
    // A script that the locale spells out wins over the country: "zh-Hant-HK" is asked for as
    // "zh-Hant", while Portuguese of Brazil gives "pt-BR".
    if (!parts.script.isEmpty()) {
        code += QLatin1Char('-') + parts.script;
    } else if (!parts.country.isEmpty()) {
        code += QLatin1Char('-') + parts.country;
    }
    return PosLocaleCatalog::translationCode(code);
}

QString PosText::fill(QString text, const Values &values)
{
    // Each pair works on the result of the one before, so an inserted value is itself searched by
    // later pairs: with a = "{b}" and b = "x", "{a}" ends as "x". Placeholders without a pair stay
    // in the text.
    for (const auto &[name, value] : values) {
        const QString replacement = value.isNull() ? QString() : value.toString();
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), replacement);
    }
    return text;
}

QString PosText::ui(const QString &key, const Values &values) const
{
    return fill(lookup(QStringLiteral("ui"), PosBuiltInTexts::ui(), key, QStringLiteral("en")), values);
}

QString PosText::config(const QString &key, const Values &values) const
{
    return fill(lookup(QStringLiteral("config"), PosBuiltInTexts::config(), key, QStringLiteral("en")), values);
}

QString PosText::value(const QString &key) const
{
    // No English step: a language without sign-in texts shows them in Portuguese.
    return lookup(QStringLiteral("login"), PosBuiltInTexts::login(), key, QString());
}

QString PosText::lookup(const QString &section, const PosTextTable &table, const QString &key,
                        const QString &englishCode) const
{
    const QString code = translationCode();
    std::optional<QString> text = PosTranslationAssets::text(code, section, key);
    if (!text) {
        text = posTextFrom(posTextLegacyStrings(table, code), key);
    }
    if (!text && !englishCode.isEmpty()) {
        text = posTextFrom(table.map(englishCode), key);
    }
    if (!text) {
        // An empty `englishCode` marks the sign-in section, which ends in the "pt_PT" map; the
        // others end in "pt".
        text = posTextFrom(table.map(englishCode.isEmpty() ? QStringLiteral("pt_PT") : QStringLiteral("pt")), key);
    }
    // A text that is present but empty ends the search and is shown empty; only an absent one
    // falls through to the key.
    return text.value_or(key);
}

QString PosText::localeLabel(const PosLocaleDefinition &option) const
{
    const PosLocaleCatalog::Parts parts = PosLocaleCatalog::partsOf(m_locale);
    const QString l = parts.language.toLower();
    const QString k = parts.country.isEmpty() ? l : l + QLatin1Char('_') + parts.country.toUpper();
    const QString d = posTextLegacyRequestedCode(option.code);
    // The assets are asked in the language of translationCode() and by the option's own code. The
    // built-in labels go by the locale, first with its country ("pt_BR") and then without ("pt").
    std::optional<QString> q = PosTranslationAssets::languageName(translationCode(), option.code);
    const PosTextTable &labels = PosBuiltInTexts::localeLabels();
    if (!q) {
        q = posTextFrom(labels.map(k), d);
    }
    if (!q) {
        q = posTextFrom(labels.map(l), d);
    }
    // A blank label is treated like none, so the option never appears without a name as long as it
    // has a native one.
    if (q && !q->trimmed().isEmpty()) {
        return *q;
    }
    return option.nativeName;
}
