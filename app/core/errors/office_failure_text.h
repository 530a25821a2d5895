#pragma once

#include "platform/app_export.h"

#include <QString>

#include <exception>
#include <optional>

// The failure lines of the office's and the service desk's screens. Their captions are
// Portuguese whatever language the session or the till chose, so their failures are worded in
// the same texts (officeTexts): one language per screen.
namespace OfficeFailureText {
// FailureText::describe in the screens' language.
APP_EXPORT QString describe(const std::exception_ptr &failure);
// QuenzorErrorText::localize in the screens' language.
APP_EXPORT QString localize(const QString &message, const std::optional<QString> &code = std::nullopt,
                            bool fromServer = false);
// A print that could not be opened: `prefix`, written in the screens' language, then why.
APP_EXPORT QString printFailed(const QString &prefix, const std::exception_ptr &failure);
} // namespace OfficeFailureText
