/*
 * Names a payment method from its code after trimming and upper-casing it, so " v " gives "Visa"
 * and a blank code counts as "N".
 */
#include "pos/models/pos_payment_method_names.h"

namespace PosPaymentMethodNames {

QString ofDocument(const QString &code)
{
    const QString key = code.trimmed().toUpper();
    if (key.isEmpty() || key == u"N") {
        return QStringLiteral("Numerário");
    }
    if (key == u"M") {
        return QStringLiteral("Multibanco");
    }
    if (key == u"V") {
        return QStringLiteral("Visa");
    }
    if (key == u"C") {
        return QStringLiteral("Cheque");
    }
    // An unlisted code comes back normalised: " x " gives "X".
    return key;
}

} // namespace PosPaymentMethodNames
