/*
 * Picks a concrete test country from a region code, so the result is never automatic.
 */
#include "core/settings/resolve_test_country.h"

TestCountry resolveTestCountry(const std::optional<QString> &countryCode)
{
    const QString code = countryCode.value_or(QString()).trimmed().toUpper();
    return code == QLatin1String("BR") ? TestCountry::brazil : TestCountry::portugal;
}
