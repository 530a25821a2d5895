// Fiscal data of a closed document, with field names that vary and nested payloads.
#include "fuzz_input.h"

#include "platform/data/xml_parse_error.h"
#include "pos/services/readers/pos_fiscal_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const PosFiscalData fiscal = PosFiscalParser::parse(FuzzInput::reply(data, size));
        (void)fiscal.customerName;
    } catch (const XmlParseError &) {
    }
    return 0;
}
