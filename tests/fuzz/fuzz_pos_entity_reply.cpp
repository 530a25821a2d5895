// The point-of-sale customer replies: rows at any depth and nesting, and the fault and
// error-row judgements made on them.
#include "fuzz_input.h"

#include "entities/pos/pos_entity_reply.h"
#include "platform/data/xml_parse_error.h"

// Judges the reply as a fault or a failure, then reads its rows twice, with the flag of maps set
// and cleared. The two judgements stand outside the try, so they must not throw on any text.
// Reading rows may throw XmlParseError, which counts as a proper refusal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::reply(data, size);
    (void)PosEntityReply::isSoapFault(text);
    (void)PosEntityReply::isFailedReply(text);
    try {
        for (const Row &row : PosEntityReply::maps(text, true)) {
            // The first key present decides, even when its value is empty: a row with an empty
            // Entidade and Codigo "7" fails the check.
            const QString code = row.contains(QStringLiteral("Entidade")) ? row.value(QStringLiteral("Entidade"))
                                 : row.contains(QStringLiteral("Codigo")) ? row.value(QStringLiteral("Codigo"))
                                                                           : row.value(QStringLiteral("Entity"));
            FuzzInput::require(!code.isEmpty(), "an entity row has a code");
        }
        const Rows all = PosEntityReply::maps(text, false);
        if (const std::optional<QString> error = PosEntityReply::errorRowText(all)) {
            FuzzInput::require(!error->isEmpty(), "an error row has a text");
        }
    } catch (const XmlParseError &) {
    }
    return 0;
}
