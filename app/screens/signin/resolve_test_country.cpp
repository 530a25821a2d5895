/*
 * Picks the demonstration country by one comparison, a missing code being read as an empty string
 * first.
 */
#include "screens/signin/resolve_test_country.h"

TestCountry resolveTestCountry(const std::optional<QString> &countryCode)
{
    return countryCode.value_or(QString()).trimmed().toUpper() == QLatin1String("BR") ? TestCountry::brazil
                                                                                       : TestCountry::portugal;
}
