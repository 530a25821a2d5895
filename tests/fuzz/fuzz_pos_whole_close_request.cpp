// What an unanswered whole close keeps in the outbox to be sent again after a restart: it
// reads as a whole request or as none, and what reads is written and read back unchanged.
#include "fuzz_input.h"

#include "pos/models/pos_whole_close_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<PosWholeCloseRequest> request = PosWholeCloseRequest::fromJson(FuzzInput::text(data, size));
    if (request) {
        FuzzInput::require(PosWholeCloseRequest::fromJson(request->toJson()) == request,
                           "an unanswered close request reads back unchanged");
    }
    return 0;
}
