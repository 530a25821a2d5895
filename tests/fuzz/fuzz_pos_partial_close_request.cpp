// The request a pending partial close keeps in the outbox: it reads as a whole
// request or as none, and what reads is written and read back unchanged.
#include "fuzz_input.h"

#include "pos/models/pos_partial_close_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<PosPartialCloseRequest> request = PosPartialCloseRequest::fromJson(FuzzInput::text(data, size));
    if (request) {
        FuzzInput::require(PosPartialCloseRequest::fromJson(request->toJson()) == request,
                           "a pending close request reads back unchanged");
    }
    return 0;
}
