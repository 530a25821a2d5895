/*
 * Delegates to the locale catalogue, so stored codes follow the catalogue's own lookup rules.
 */
#include "core/settings/configured_locale.h"

#include "core/texts/pos_locale_catalog.h"

namespace ConfiguredLocale {

QString normalize(std::optional<QString> code)
{
    return PosLocaleCatalog::normalizeConfiguredCode(code);
}

} // namespace ConfiguredLocale
