#include "pos/models/configured_locale.h"

#include "pos/functions/i18n/pos_locale_catalog.h"

namespace ConfiguredLocale {

QString normalize(std::optional<QString> code)
{
    return PosLocaleCatalog::normalizeConfiguredCode(code);
}

} // namespace ConfiguredLocale
