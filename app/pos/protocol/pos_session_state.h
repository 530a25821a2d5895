#pragma once

#include "platform/app_export.h"

#include <QString>

// How a back-end reply states that the company session has ended.
namespace PosSessionState {

// True when the text, lower-cased and without accents on vowels, holds one of the expiry
// phrases anywhere.
APP_EXPORT bool hasExpiryPhrase(const QString &text);
// True when the reply says the session has ended: an expiry phrase in its SOAP fault or in a
// status or error field (also of a payload it carries, in any of its forms), or anywhere in a
// reply that is plain text, one bare element or not XML at all. Names, descriptions and notes
// never count.
APP_EXPORT bool saysExpired(const QString &text);

} // namespace PosSessionState
