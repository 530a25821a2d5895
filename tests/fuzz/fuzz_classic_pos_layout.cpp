// The article layout of the classic sale workspace.
#include "fuzz_input.h"

#include "platform/errors/format_error.h"
#include "platform/errors/state_error.h"
#include "pos/protocol/classic_pos_repository.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        for (const ClassicLayoutFamily &family : ClassicPosRepository::parseLayout(FuzzInput::reply(data, size))) {
            // Every value is read back, so that the sanitizers see each one.
            qsizetype characters = family.code.value_or(QString()).size() + family.description.value_or(QString()).size();
            for (const ClassicLayoutProduct &product : family.products) {
                characters += product.code.value_or(QString()).size() + product.description.value_or(QString()).size()
                    + product.image.value_or(QString()).size();
            }
            (void)characters;
        }
    } catch (const FormatError &) {
    } catch (const StateError &) {
    }
    return 0;
}
