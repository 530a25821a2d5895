/*
 * Holds the settled session language in one process-wide string shared by the functions that set,
 * clear and read it. While it is empty, code() and locale() resolve to the catalogue's fallback,
 * pt-PT.
 */
#include "core/texts/office_language.h"

#include "core/texts/pos_locale_catalog.h"
#include "core/texts/pos_locale_controller.h"

namespace OfficeLanguage {

namespace {
QString &settled()
{
    static QString code;
    return code;
}
} // namespace

void useSessionLanguage(const QString &sessionLanguage)
{
    settled() = PosLocaleController::accessLanguageCode(sessionLanguage);
}

void reset()
{
    settled().clear();
}

QString code()
{
    return PosLocaleCatalog::resolve(settled().isEmpty() ? std::nullopt : std::optional<QString>(settled())).code;
}

QLocale locale()
{
    return PosLocaleCatalog::resolve(code()).locale;
}

} // namespace OfficeLanguage
