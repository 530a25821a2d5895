/*
 * Maps a configured language code to the spelling of one of the options offered in the settings,
 * so the result is a member of that list. The match ignores case, outer spaces and the choice
 * between underscore and hyphen. A code that is absent, blank or not offered gives European
 * Portuguese.
 */
#include "pos/models/configured_locale.h"

#include <QStringList>

namespace ConfiguredLocale {

// The list is built on the first call and kept. The text returned is the list's own entry, not the
// caller's spelling.
QString normalize(std::optional<QString> code)
{
    // The language options offered in the settings, in catalogue order.
    static const QStringList options = {
        QStringLiteral("az"),    QStringLiteral("sq"),      QStringLiteral("ar"),      QStringLiteral("hy"),
        QStringLiteral("eu"),    QStringLiteral("eu-ES"),   QStringLiteral("be"),      QStringLiteral("bs"),
        QStringLiteral("bg"),    QStringLiteral("ca"),      QStringLiteral("ca-ES"),   QStringLiteral("zh-Hans"),
        QStringLiteral("zh-Hant"), QStringLiteral("hr"),    QStringLiteral("cs"),      QStringLiteral("da"),
        QStringLiteral("nl"),    QStringLiteral("nl-NL"),   QStringLiteral("nl-BE"),   QStringLiteral("en"),
        QStringLiteral("en-GB"), QStringLiteral("en-US"),   QStringLiteral("et"),      QStringLiteral("fo"),
        QStringLiteral("fi"),    QStringLiteral("fr"),      QStringLiteral("fr-FR"),   QStringLiteral("fr-BE"),
        QStringLiteral("fr-CH"), QStringLiteral("fy"),      QStringLiteral("gl"),      QStringLiteral("gl-ES"),
        QStringLiteral("ka"),    QStringLiteral("de"),      QStringLiteral("de-DE"),   QStringLiteral("de-AT"),
        QStringLiteral("de-CH"), QStringLiteral("el"),      QStringLiteral("hu"),      QStringLiteral("is"),
        QStringLiteral("ga"),    QStringLiteral("ga-IE"),   QStringLiteral("it"),      QStringLiteral("it-IT"),
        QStringLiteral("it-CH"), QStringLiteral("ja"),      QStringLiteral("la"),      QStringLiteral("lv"),
        QStringLiteral("lt"),    QStringLiteral("lb"),      QStringLiteral("mk"),      QStringLiteral("mt"),
        QStringLiteral("no"),    QStringLiteral("pl"),      QStringLiteral("pt"),      QStringLiteral("pt-PT"),
        QStringLiteral("pt-BR"), QStringLiteral("ro"),      QStringLiteral("rm"),      QStringLiteral("se"),
        QStringLiteral("ru"),    QStringLiteral("sr"),      QStringLiteral("sk"),      QStringLiteral("sl"),
        QStringLiteral("es"),    QStringLiteral("es-ES"),   QStringLiteral("es-419"),  QStringLiteral("sv"),
        QStringLiteral("tr"),    QStringLiteral("uk"),      QStringLiteral("cy"),      QStringLiteral("yi"),
    };
    // Brings the code to the form compared below: " pt_br " becomes "pt-br", which finds "pt-BR".
    // An absent code becomes empty text, which equals no option.
    const QString wanted = code.value_or(QString()).trimmed().replace(QLatin1Char('_'), QLatin1Char('-')).toLower();
    // Whole codes are compared, with no step from a region to its language: "en-AU" does not find
    // "en" and ends at the fallback.
    for (const QString &option : options) {
        if (option.toLower() == wanted) {
            return option;
        }
    }
    // Must itself stay one of the options above, or callers would receive a code the settings do
    // not offer.
    return QStringLiteral("pt-PT");
}

} // namespace ConfiguredLocale
