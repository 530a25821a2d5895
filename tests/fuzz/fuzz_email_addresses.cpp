// Addresses read from a reply: each one valid, none repeated ignoring case.
#include "fuzz_input.h"

#include "pos/documents/email/pos_email_addresses.h"

#include <QSet>

// Reads the addresses from a reply in one of the payload forms and checks each as it comes,
// remembering those already seen in lower case.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QSet<QString> seen;
    for (const QString &address : PosEmailAddresses::emailsFromXmlResponse(FuzzInput::reply(data, size))) {
        FuzzInput::require(PosEmailAddresses::isValidEmailAddress(address), "every address found is valid");
        FuzzInput::require(address == address.trimmed(), "addresses are trimmed");
        // Only the key is lowered, so "Ana" and "ana" count as one while validity is checked on
        // the address as read.
        const QString key = address.toLower();
        FuzzInput::require(!seen.contains(key), "no address twice");
        seen.insert(key);
    }
    return 0;
}
