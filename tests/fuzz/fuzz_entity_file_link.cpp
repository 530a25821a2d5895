// The link of a customer's file row ("HL"), as the back end sends it: whatever it holds, the
// editor opens nothing or an https address with a host and no user information.
#include "fuzz_input.h"

#include "entities/office/entity_file_rules.h"

#include <QUrl>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::text(data, size);
    const std::optional<QUrl> link = EntityFileRules::fileLink(text);
    if (link) {
        FuzzInput::require(link->isValid(), "an opened link is a valid address");
        FuzzInput::require(link->scheme() == QLatin1String("https"), "an opened link is https");
        FuzzInput::require(!link->host().isEmpty(), "an opened link names a host");
        FuzzInput::require(!link->authority(QUrl::FullyEncoded).contains(QLatin1Char('@')),
                           "an opened link carries no user information");
        // What the browser gets reads back as the same address.
        const QUrl reread(link->toString(QUrl::FullyEncoded), QUrl::StrictMode);
        FuzzInput::require(reread.scheme() == QLatin1String("https") && reread.host() == link->host()
                               && reread.userInfo().isEmpty(),
                           "the link handed out reads back the same");
        FuzzInput::require(!text.trimmed().isEmpty(), "a blank link opens nothing");
    }
    return 0;
}
