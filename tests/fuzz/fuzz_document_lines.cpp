// The sample back end reading the numbered lines of a document save ("Total_Linhas", then
// each value under "<name>_<n>"). The input is one "name=value" field a line. A line read
// has a positive quantity, a tax between nothing and its base, and its stored values, sent
// again as a single line, give the same amounts.
#include "fuzz_input.h"

#include "handler_context.h"
#include "handlers/office_document_saved_lines.h"

#include <QStringList>

namespace {
// Fuzz bytes become a list of named fields, the fields become a request, and the request goes
// through the saved-line reader, which may refuse it, find no lines or return a list. Each line
// returned is then put back into a request by the same builder and read as a single line, so the
// two readers are held against each other. The builder keeps the fields in the order given and
// keeps repeated names, so the reader also meets duplicates.
SoapRequest documentLinesRequest(const QList<std::pair<QString, QString>> &fields)
{
    SoapRequest request;
    request.job.name = QStringLiteral("xml");
    for (const auto &[name, value] : fields) {
        SoapNode field;
        field.name = name;
        field.text = value;
        request.job.children.append(field);
    }
    return request;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<std::pair<QString, QString>> fields;
    for (const QString &line : FuzzInput::text(data, size).split(QLatin1Char('\n'))) {
        // Only the first equals sign splits, so "Preco=1=2" gives the value "1=2". A line without
        // one (-1) or with nothing before it (0) is dropped, while "Preco=" stays as an empty
        // value.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0) {
            fields.append({line.left(equals), line.mid(equals + 1)});
        }
    }
    const SoapRequest request = documentLinesRequest(fields);
    const HandlerContext context(request, QSqlDatabase(), SessionInfo{});
    // An unset result means no lines were sent at all, which is not the same as a list that was
    // read and is empty.
    std::optional<QList<OfficeDocumentSavedLines::SavedLine>> lines;
    try {
        lines = OfficeDocumentSavedLines::read(context);
    } catch (const HandlerError &refused) {
        FuzzInput::require(!refused.text().trimmed().isEmpty(), "a refusal says why");
        return 0;
    }
    if (!lines) {
        FuzzInput::require(!request.job.has(QStringLiteral("Total_Linhas")), "lines are read whenever a count is sent");
        return 0;
    }
    // toInt gives 0 for text it cannot read, so a count accepted in such a form would have to come
    // with an empty list.
    FuzzInput::require(lines->size() == request.field(QStringLiteral("Total_Linhas")).trimmed().toInt(),
                       "as many lines as counted");
    for (const OfficeDocumentSavedLines::SavedLine &line : *lines) {
        FuzzInput::require(line.baseCents >= 0, "a line's base is never negative");
        FuzzInput::require(line.taxCents >= 0 && line.taxCents <= line.baseCents, "a line's tax is within its base");
        // The names carry no "_<n>" here because a single line is read. The values are those the
        // reader stored, not the text received, so this tests the stored form itself.
        const SoapRequest stored = documentLinesRequest({{QStringLiteral("Referencia"), line.reference},
                                                         {QStringLiteral("Quantidade"), line.quantity},
                                                         {QStringLiteral("Preco"), line.price},
                                                         {QStringLiteral("Desconto"), line.discount},
                                                         {QStringLiteral("Taxa_IVA"), line.rate}});
        const OfficeDocumentSavedLines::SavedLine again =
            OfficeDocumentSavedLines::readSingle(HandlerContext(stored, QSqlDatabase(), SessionInfo{}));
        FuzzInput::require(again.baseCents == line.baseCents && again.taxCents == line.taxCents,
                           "a stored line gives the same amounts again");
        // Equal amounts are not enough: a text rewritten differently at each reading would change
        // with every save.
        FuzzInput::require(again.quantity == line.quantity && again.price == line.price
                               && again.discount == line.discount && again.rate == line.rate,
                           "a stored line's values are stored alike again");
    }
    return 0;
}
