// The customer the sale reads out of entity replies: never a failure, and what it finds
// carries the tax id asked for and a name; a record's e-mail is never blank.
#include "fuzz_input.h"

#include "pos/protocol/entity_tax_id_service.h"
#include "pos/sale/classic_entity_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = FuzzInput::reply(data, size);
    for (const char *vat : {"999999990", "123456789"}) {
        const QString wanted = QString::fromLatin1(vat);
        if (const std::optional<PosEntitySearchResult> found = ClassicEntityReply::findByVat(reply, QStringLiteral("PT"), wanted)) {
            FuzzInput::require(EntityTaxIdService::normalize(QStringLiteral("PT"), found->taxId) == wanted,
                               "the row found has the tax id asked for");
            FuzzInput::require(!found->name.trimmed().isEmpty(), "the row found has a name");
        }
    }
    if (const std::optional<QString> email = ClassicEntityReply::recordEmail(reply)) {
        FuzzInput::require(!email->trimmed().isEmpty(), "an e-mail found is not blank");
    }
    return 0;
}
