// The saved sign-in entries of the secure store: an entry reads as a user and password or
// as none, and what reads is stored and read back unchanged.
#include "fuzz_input.h"

#include "core/settings/login_credentials.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto saved = LoginCredentials::decode(FuzzInput::text(data, size));
    if (saved) {
        const auto again = LoginCredentials::decode(LoginCredentials::encode(saved->first, saved->second));
        FuzzInput::require(again == saved, "a saved sign-in reads back unchanged");
    }
    return 0;
}
