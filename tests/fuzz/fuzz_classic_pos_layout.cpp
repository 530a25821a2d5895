// The article layout of the classic sale workspace.
#include "fuzz_input.h"

#include "platform/errors/format_error.h"
#include "platform/errors/state_error.h"
#include "pos/services/classic_pos_repository.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        for (const XmlTree::Node &family : ClassicPosRepository::parseLayout(FuzzInput::reply(data, size))) {
            FuzzInput::require(family.name() == QLatin1String("Codigo_Familia"), "only families are returned");
            for (const XmlTree::Node &child : family.children()) {
                (void)child.attribute(QStringLiteral("Codigo"));
                (void)child.trimmedText();
            }
        }
    } catch (const FormatError &) {
    } catch (const StateError &) {
    }
    return 0;
}
