// The office side's reply reader: strict UTF-8, then the rows of one record name.
#include "fuzz_input.h"

#include "core/client/quenzor_reply_reader.h"
#include "core/client/quenzor_service.h"
#include "platform/data/xml_document.h"
#include "platform/data/xml_limits.h"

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
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto document = XmlDocument::parseUtf8(bytes);
    // The office's streamed rows: the same replies read, the same rows and the same fault.
    const auto wanted = [](QStringView name) {
        return name == QLatin1String("Empresa") || name == QLatin1String("Row") || name.startsWith(QLatin1String("T"));
    };
    const auto streamed = QuenzorReply::read(bytes, wanted);
    // Only an input past 16 KB can nest fields deep enough for the streamed rows' text bound.
    const bool mayBeBounded = document && !streamed && size > 16 * 1024;
    FuzzInput::require(streamed.has_value() == document.has_value() || mayBeBounded, "streamed rows read the same replies");
    if (!document || !streamed) {
        return 0;
    }
    QStringList names;
    for (const XmlDocument::Element &element : document->elements()) {
        if (wanted(element.localName) && !names.contains(element.localName)) {
            names << element.localName;
        }
    }
    FuzzInput::require(streamed->names == names, "streamed record names come in the document's order");
    for (const QString &name : names) {
        FuzzInput::require(streamed->rows(name) == QuenzorService::rows(*document, name), "streamed rows are the same");
    }
    const int firstFault = document->firstElement(QStringLiteral("Fault"));
    std::optional<QString> fault;
    if (firstFault >= 0) {
        const int faultString = document->firstDescendant(firstFault, QStringLiteral("faultstring"));
        fault = faultString >= 0 ? document->innerText(faultString) : QString();
    }
    FuzzInput::require(streamed->fault == fault, "the streamed fault is the same");
    const auto &elements = document->elements();
    FuzzInput::require(!elements.isEmpty(), "a parsed document has an element");
    for (const QString &name : {QStringLiteral("Table"), QStringLiteral("Row"), QStringLiteral("Empresa")}) {
        for (const Row &row : QuenzorService::rows(*document, name)) {
            FuzzInput::require(!row.isEmpty(), "a row has at least one field");
        }
    }
    if (firstFault >= 0) {
        (void)document->innerText(firstFault);
    }
    return 0;
}
