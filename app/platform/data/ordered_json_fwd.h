#pragma once

// The JSON type's name alone, for headers: the full library costs seconds in every source that
// parses it, so only the sources that build or read JSON include ordered_json.h.
#include <nlohmann/json_fwd.hpp>

using OrderedJson = nlohmann::ordered_json;
