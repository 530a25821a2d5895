// The office side's reply reader: strict UTF-8, then the rows of one record name.
#include "fuzz_input.h"

#include "platform/data/xml_document.h"
#include "platform/data/xml_limits.h"
#include "services/quenzor_service.h"

#include <QStringList>

#include <optional>

namespace {

// Everything a reader can see of a document, or nothing when it does not read.
std::optional<QStringList> fuzzXmlDocumentView(const QString &text, qsizetype longRun)
{
    const auto document = XmlDocument::parse(text, longRun);
    if (!document) {
        return std::nullopt;
    }
    QStringList out;
    for (int i = 0; i < document->elements().size(); ++i) {
        const XmlDocument::Element &element = document->elements().at(i);
        out << element.name << element.localName << QString::number(element.parent)
            << QString::number(element.subtreeEnd) << QString::number(element.children.size()) << document->innerText(i);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Decoding every run apart from the XML reader changes nothing.
    const QString input = FuzzInput::text(data, size);
    FuzzInput::require(fuzzXmlDocumentView(input, 1) == fuzzXmlDocumentView(input, XmlLimits::maxChars + 1),
                       "plain runs decoded apart read as the XML reader reads them");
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
