#pragma once

#include "platform/app_export.h"

#include <QString>

// The point of sale's payment methods as a document carries them: in the company's language,
// named as the back end names its methods, whoever is at the till. Screens name them in the
// cashier's language from their code instead.
namespace PosPaymentMethodNames {

// "N" gives "Numerário", "M" "Multibanco", "V" "Visa", "C" "Cheque"; another code itself.
APP_EXPORT QString ofDocument(const QString &code);

} // namespace PosPaymentMethodNames
