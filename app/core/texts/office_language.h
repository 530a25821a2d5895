#pragma once

#include "platform/app_export.h"

#include <QLocale>
#include <QString>

// The language the office and the service desk are in: the signed-in company's session
// language, settled when the workspace opens or changes company. Kept apart from the language
// chosen at the point of sale, which the till may change while the office stays as it was.
namespace OfficeLanguage {

// A session's language text ("PT", "BR", "GB", "ga" ...), read as the sign-in reads it.
APP_EXPORT void useSessionLanguage(const QString &sessionLanguage);
// No session: Portuguese (Portugal).
APP_EXPORT void reset();
// The catalogue's code of the language ("pt-PT", "ga-IE").
APP_EXPORT QString code();
APP_EXPORT QLocale locale();

} // namespace OfficeLanguage
