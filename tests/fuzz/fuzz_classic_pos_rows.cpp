// The classic sale workspace's reader and the ticket picks made from its rows.
#include "fuzz_input.h"

#include "platform/errors/format_error.h"
#include "platform/errors/state_error.h"
#include "pos/protocol/classic_pos_repository.h"

// Reads a reply into rows and makes the two ticket picks from them, the open ticket and the
// candidates for joining tables. FormatError and StateError are accepted answers to a bad reply;
// another exception type would escape and end the run as a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const Rows rows = ClassicPosRepository::rows(FuzzInput::reply(data, size));
        for (const Row &row : rows) {
            FuzzInput::require(!row.isEmpty(), "a record has fields");
        }
        if (const auto ticket = ClassicPosRepository::openTicket(rows, QStringLiteral("1"), QStringLiteral("FS"))) {
            FuzzInput::require(!ticket->value(QStringLiteral("Talao")).isEmpty(), "an open ticket has a number");
        }
        const Rows others = ClassicPosRepository::joinTableCandidates(rows, QStringLiteral("FS"), QString());
        // The pick may drop rows but must not add or repeat them beyond the number it was given.
        FuzzInput::require(others.size() <= rows.size(), "no more candidates than rows");
    } catch (const FormatError &) {
    } catch (const StateError &) {
    }
    return 0;
}
