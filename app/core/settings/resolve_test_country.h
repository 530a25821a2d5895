#pragma once

#include "core/settings/app_config_enums.h"
#include "platform/app_export.h"

#include <QString>

#include <optional>

// The demonstration's default test country for a region code: Brazil for "BR" (any case,
// spaces around it), Portugal for anything else or no code at all.
APP_EXPORT TestCountry resolveTestCountry(const std::optional<QString> &countryCode);
