// A kept office request read back from the outbox file: any text either reads as a query and
// its fields or as nothing, and one that reads is written back to the same request.
#include "fuzz_input.h"

#include "core/client/write_outbox.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(FuzzInput::text(data, size));
    if (!request) {
        return 0;
    }
    const QString written = OutboxWrite::officeRequest(request->query, request->fields);
    const std::optional<OutboxWrite::OfficeRequest> again = OutboxWrite::readOfficeRequest(written);
    FuzzInput::require(again && again->query == request->query && again->fields.keys() == request->fields.keys(),
                       "a request reads back unchanged");
    FuzzInput::require(OutboxWrite::officeRequest(again->query, again->fields) == written, "a request writes back the same");
    return 0;
}
