#pragma once

#include "platform/app_export.h"
#include "pos/models/app_config_enums.h"

#include <QString>

#include <optional>

// The demonstration sign-in's country for a device region: "BR" (any case, blanks around)
// gives Brazil, anything else, or no region at all, Portugal.
APP_EXPORT TestCountry resolveTestCountry(const std::optional<QString> &countryCode);
