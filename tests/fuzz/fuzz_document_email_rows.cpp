// Reply rows to the addresses of a printed document: each one a single valid address, none
// twice ignoring case.
#include "fuzz_input.h"

#include "core/client/quenzor_service.h"
#include "office/print/document_email_recipients.h"
#include "platform/data/xml_document.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto document =
        XmlDocument::parseUtf8(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document) {
        return 0;
    }
    QSet<QString> seen;
    for (const QString &address : emailsInRows(QuenzorService::rows(*document, QStringLiteral("Empresa")))) {
        FuzzInput::require(isSingleDocumentEmail(address), "every address is a single valid one");
        const QString key = address.toLower();
        FuzzInput::require(!seen.contains(key), "no address twice ignoring case");
        seen.insert(key);
    }
    return 0;
}
