// The pending-close records of the outbox: whatever text a row holds either reads as a record
// or throws the JSON reader's error, and a record that reads is written back to the same
// record.
#include "fuzz_input.h"

#include "pos/protocol/close/pos_close_attempt_record.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PosCloseAttemptRecord record;
    try {
        record = PosCloseAttemptRecord::read(FuzzInput::text(data, size));
    } catch (const nlohmann::json::exception &) {
        return 0;
    }
    FuzzInput::require(PosCloseAttemptRecord::read(record.text()) == record, "a record reads back unchanged");
    return 0;
}
