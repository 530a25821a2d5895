// The stored addresses of a customer, from a ReadAddress reply.
#include "fuzz_input.h"

#include "pos/sale/delivery/classic_delivery_address.h"

// Reads the addresses out of a reply and checks their number and their text. An empty list passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<ClassicDeliveryAddress> addresses = parseDeliveryAddresses(FuzzInput::reply(data, size));
    FuzzInput::require(addresses.size() <= 15, "at most 15 addresses");
    for (const ClassicDeliveryAddress &address : addresses) {
        FuzzInput::require(!address.address.isEmpty(), "every address has a text");
        // Together with the check above, this rules out an address made of blanks alone.
        FuzzInput::require(address.address == address.address.trimmed(), "addresses are trimmed");
    }
    return 0;
}
