// Fiscal data of a closed document, with field names that vary and nested payloads, and the
// reason a refusal gives in the same kind of reply.
#include "fuzz_input.h"

#include "platform/data/xml_parse_error.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"
#include "pos/protocol/readers/pos_refusal_reason.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = FuzzInput::reply(data, size);
    // Never throws: an unreadable reply simply gives no reason.
    const QString reason = PosRefusalReason::fromReply(reply);
    FuzzInput::require(reason == reason.trimmed(), "a reason is trimmed");
    try {
        const PosFiscalData fiscal = PosFiscalParser::parse(reply);
        (void)fiscal.customerName;
    } catch (const XmlParseError &) {
    }
    return 0;
}
