// The tax summary of a document.
#include "fuzz_input.h"

#include "platform/data/xml_parse_error.h"
#include "pos/protocol/readers/pos_iva_parser.h"

// Reads the reply's tax summary rows and requires a value in each; an XmlParseError is an accepted
// refusal, and no rows at all passes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        for (const PosIvaSummary &summary : PosIvaParser::parse(FuzzInput::reply(data, size))) {
            FuzzInput::require(summary.hasAnyValue(), "a summary row has a value");
        }
    } catch (const XmlParseError &) {
    }
    return 0;
}
