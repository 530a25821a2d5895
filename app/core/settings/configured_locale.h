#pragma once

#include "platform/app_export.h"

#include <QString>

#include <optional>

namespace ConfiguredLocale {

// The stored form of a configured language code: the offered option it names, "pt-PT"
// for a blank or unknown code.
APP_EXPORT QString normalize(std::optional<QString> code);

} // namespace ConfiguredLocale
