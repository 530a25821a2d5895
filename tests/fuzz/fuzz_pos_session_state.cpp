// Whether a reply says the session has ended, read from every payload form: it must neither
// throw nor crash, whatever the transport hands over.
#include "fuzz_input.h"

#include "pos/functions/pos_session_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)PosSessionState::saysExpired(FuzzInput::reply(data, size));
    return 0;
}
