// Ticket lines as the ticket panel reads them: records of a reply, in line order, folded
// into display lines.
#include "fuzz_input.h"

#include "platform/errors/format_error.h"
#include "pos/models/ticket_lines.h"
#include "pos/protocol/pos_temporary_result.h"
#include "pos/protocol/readers/pos_soap_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const PosTemporaryResult result{QStringLiteral("Read"), readPosSoapRows(FuzzInput::reply(data, size))};
        const QList<LinhaPos> lines = result.lines();
        const QList<LinhaPos> ordered = ordenarLinhasPorNumero(lines);
        FuzzInput::require(ordered.size() == lines.size(), "ordering keeps every line");
        const QList<LinhaUI> shown = agruparLinhas(ordered);
        FuzzInput::require(shown.size() <= ordered.size(), "folding never adds lines");
        for (const LinhaPos &line : ordered) {
            (void)linhaContaParaParcial(line);
        }
    } catch (const FormatError &) {
    }
    return 0;
}
