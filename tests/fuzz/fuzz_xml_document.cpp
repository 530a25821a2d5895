// The office side's reply reader: strict UTF-8, then the rows of one record name.
#include "fuzz_input.h"

#include "platform/data/xml_document.h"
#include "services/quenzor_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto document =
        XmlDocument::parseUtf8(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document) {
        return 0;
    }
    const auto &elements = document->elements();
    FuzzInput::require(!elements.isEmpty(), "a parsed document has an element");
    for (const QString &name : {QStringLiteral("Table"), QStringLiteral("Row"), QStringLiteral("Empresa")}) {
        for (const Row &row : QuenzorService::rows(*document, name)) {
            FuzzInput::require(!row.isEmpty(), "a row has at least one field");
        }
    }
    const int fault = document->firstElement(QStringLiteral("Fault"));
    if (fault >= 0) {
        (void)document->firstDescendant(fault, QStringLiteral("faultstring"));
        (void)document->innerText(fault);
    }
    return 0;
}
