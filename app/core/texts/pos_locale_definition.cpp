/*
 * Matches a code to an option by comparing normalised forms, so the caller must pass one already
 * normalised: "pt-br" can match the speech code "pt-BR", but "pt_BR" matches nothing.
 */
#include "core/texts/pos_locale_definition.h"

#include "core/texts/pos_locale_catalog.h"

bool PosLocaleDefinition::accepts(const QString &normalized) const
{
    // The option's `code` is not compared here.
    if (PosLocaleCatalog::normalizeCode(speechCode) == normalized
        || PosLocaleCatalog::normalizeCode(localeKey()) == normalized) {
        return true;
    }
    for (const QString &alias : aliases) {
        if (PosLocaleCatalog::normalizeCode(alias) == normalized) {
            return true;
        }
    }
    return false;
}

QString PosLocaleDefinition::localeKey() const
{
    return PosLocaleCatalog::localeKeyOf(localeLanguage, localeScript, localeCountry);
}
