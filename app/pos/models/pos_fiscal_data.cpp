/*
 * Decides whether a closed document already carries a fiscal identity; one usable value among
 * number, ATCUD and QR data is enough.
 */
#include "pos/models/pos_fiscal_data.h"

bool PosFiscalData::isFiscalValue(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty()) {
        return false;
    }
    // Upper case first, so that "atcud: 0" also loses its label and is refused as "0".
    QString s = text->toUpper();
    s.remove(QStringLiteral("ATCUD"));
    s.remove(QLatin1Char(':'));
    s = s.trimmed();
    return !s.isEmpty() && s != QLatin1String("0");
}

bool PosFiscalData::hasFiscalIdentity() const
{
    return (documentNumber && !documentNumber->trimmed().isEmpty()) || isFiscalValue(atcud) || isFiscalValue(qrCode);
}
