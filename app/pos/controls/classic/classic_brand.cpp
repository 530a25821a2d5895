/*
 * Looks for a known word anywhere in the trimmed, lower-cased server text; the first match wins,
 * and tolvane is the fallback.
 */
#include "pos/controls/classic/classic_brand.h"

ClassicBrand classicBrandForServer(const QString &serverText)
{
    const QString text = serverText.trimmed().toLower();
    if (text.contains(QStringLiteral("corvalis"))) {
        return ClassicBrand::corvalis;
    }
    if (text.contains(QStringLiteral("velmo"))) {
        return ClassicBrand::brisko;
    }
    return ClassicBrand::tolvane;
}
