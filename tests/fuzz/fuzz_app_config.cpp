// The stored device settings: whatever the store holds reads as settings or as none, and
// settings that read are stored and read back unchanged.
#include "fuzz_input.h"

#include "core/settings/config_service.h"
#include "platform/data/ordered_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<AppConfig> config = ConfigService::decode(FuzzInput::text(data, size));
    if (config) {
        const QString stored = Json::dump(config->toJson());
        const std::optional<AppConfig> again = ConfigService::decode(stored);
        FuzzInput::require(again.has_value(), "stored settings read back");
        FuzzInput::require(Json::dump(again->toJson()) == stored, "stored settings read back unchanged");
    }
    return 0;
}
