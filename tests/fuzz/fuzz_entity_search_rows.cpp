// The entity records of a search reply, wherever the payload stands.
#include "fuzz_input.h"

#include "platform/data/xml_parse_error.h"
#include "pos/protocol/readers/entity_search_rows.h"

// Walks the records found in a reply and reads the text of their direct fields, so that a bad node
// shows up as a crash; a parse error is an accepted outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        for (const XmlTree::Node &record : entitySearchRows(FuzzInput::reply(data, size))) {
            FuzzInput::require(!record.isNull(), "a record is an element");
            for (const XmlTree::Node &field : record.children()) {
                (void)field.trimmedText();
            }
        }
    } catch (const XmlParseError &) {
    }
    return 0;
}
