// The table selector's readers of the table list and of the open tickets.
#include "fuzz_input.h"

#include "platform/errors/format_error.h"
#include "platform/errors/state_error.h"
#include "pos/sale/selector/classic_terminal_selector_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = FuzzInput::reply(data, size);
    // FormatError and StateError are proper refusals of a bad reply; any other exception ends the
    // run. The two readers have separate try blocks, so a refusal by the first does not keep the
    // second from being tried.
    try {
        const QStringList tables = classicTableNumbers(reply);
        for (qsizetype i = 0; i < tables.size(); ++i) {
            FuzzInput::require(classicCanonicalTable(tables[i]) == tables[i], "a table number is canonical");
            FuzzInput::require(tables[i] != u"0", "table 0 is never listed");
            if (i > 0) {
                const QString &a = tables[i - 1];
                const QString &b = tables[i];
                // Shorter first, then by text, is numeric order for numbers without leading zeros:
                // "9" comes before "10", which a plain text comparison would reverse. The strict
                // comparison also rules out repeats.
                FuzzInput::require(a.size() < b.size() || (a.size() == b.size() && a < b), "ascending, no repeats");
            }
        }
    } catch (const FormatError &) {
    } catch (const StateError &) {
    }
    try {
        const auto statuses = classicOpenTableStatuses(reply, QStringLiteral("FS"));
        for (auto it = statuses.cbegin(); it != statuses.cend(); ++it) {
            FuzzInput::require(classicCanonicalTable(it.key()) == it.key(), "a status key is canonical");
            (void)classicTableTotalText(it->totalCents);
        }
    } catch (const FormatError &) {
    } catch (const StateError &) {
    }
    // An empty result means the text is no card code, which is fine; only a code that was read has
    // its length checked.
    if (const auto code = classicCommandCode(FuzzInput::text(data, size))) {
        FuzzInput::require(code->size() >= 1 && code->size() <= 6, "a card code has 1 to 6 digits");
    }
    return 0;
}
