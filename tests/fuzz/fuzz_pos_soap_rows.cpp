// The general point-of-sale reply reader and the article search built on it, in every
// payload form.
#include "fuzz_input.h"

#include "platform/errors/format_error.h"
#include "pos/protocol/readers/pos_soap_rows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = FuzzInput::reply(data, size);
    try {
        for (const Row &row : readPosSoapRows(reply)) {
            FuzzInput::require(!row.isEmpty(), "a record has fields");
        }
        for (const ProdutoPos &product : parseProdutosFromXml(reply)) {
            FuzzInput::require(!product.referencia.isEmpty() || !product.descricao.isEmpty(),
                               "a product has a reference or a description");
        }
    } catch (const FormatError &) {
    }
    return 0;
}
