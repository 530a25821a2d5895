// The documents module's readings of reply rows: the document types offered and their
// items, the type code and match of list rows, the customers of the filter, payment days,
// due dates and the default series.
#include "fuzz_input.h"

#include "core/client/quenzor_service.h"
#include "office/documents/document_module_rules.h"
#include "platform/data/xml_document.h"

#include <QDate>
#include <QRegularExpression>

#include <algorithm>

// Parses the input as XML, keeps the rows the module would show, and puts those same rows through
// the rules one row at a time and then as a whole list. The type list built first is used again
// when a row's type is described. Input that is not XML ends the run early, since the rules start
// from rows. An XML reply without usable rows still goes on, so the type list, the series and the
// customer list are also checked on an empty list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // fromRawData does not copy: the array points into the fuzzer's buffer, so it must not be kept
    // beyond this call.
    const auto document =
        XmlDocument::parseUtf8(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document) {
        return 0;
    }
    namespace Rules = DocumentModuleRules;
    // Checks the shape only: "2024-02-31" matches, which is why the due date is also parsed as a
    // real day below.
    static const QRegularExpression isoDay(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const Rows rows = Rules::keptDocumentRows(QuenzorService::rows(*document, QStringLiteral("Empresa")), QString(), {});
    const QList<LookupValue> types = Rules::documentTypeItems(rows, QStringLiteral("x"));
    FuzzInput::require(!types.isEmpty() && types.constFirst().code == Rules::all(), "the type list starts with all");
    for (const LookupValue &item : types) {
        FuzzInput::require(!item.code.trimmed().isEmpty() && !item.label.trimmed().isEmpty(),
                           "a type item has a code and a label");
    }
    for (const Row &row : rows) {
        FuzzInput::require(row.contains(QStringLiteral("Descricao_Tipo_Documento")), "a kept row has its type description");
        const QString type = row.firstNonBlank({QStringLiteral("Tipo_Documento"), QStringLiteral("Tipo")});
        const QString code = Rules::documentTypeCode(type);
        FuzzInput::require(code == code.trimmed(), "a type code is trimmed");
        FuzzInput::require(Rules::documentRowMatchesType(row, Rules::all()), "every row is of all types");
        // The type above may come from "Tipo" when "Tipo_Documento" is blank. The match is
        // required only when "Tipo_Documento" itself gives the same, non-empty code.
        if (!code.isEmpty() && Rules::documentTypeCode(row.value(QStringLiteral("Tipo_Documento"))) == code) {
            FuzzInput::require(Rules::documentRowMatchesType(row, type), "a row is of its own type");
        }
        (void)Rules::documentTypeOffered(row, row.value(QStringLiteral("Empresa")));
        (void)Rules::documentTypeDescription(row, types);
        const int days = Rules::entityPaymentDays(row);
        FuzzInput::require(days >= 0, "payment days are never negative");
        // The day passed in is fixed rather than today's, so an input that breaks a rule breaks it
        // again on another day.
        const QString due = Rules::addDays(row.value(QStringLiteral("Data")), days, QDate(2024, 5, 31));
        FuzzInput::require(isoDay.match(due).hasMatch() && QDate::fromString(due, QStringLiteral("yyyy-MM-dd")).isValid(),
                           "a due date is always a yyyy-MM-dd date");
        const auto picked = Rules::pickedEntity(row);
        // Holds for a blank "Codigo" too: once the field is present its value is taken as it
        // stands, and only a row without it may get its code elsewhere.
        FuzzInput::require(!row.contains(QStringLiteral("Codigo")) || picked.first == row.value(QStringLiteral("Codigo")),
                           "a present Codigo is the code");
    }
    const QString series = Rules::seriesFromReply(rows);
    FuzzInput::require(!series.trimmed().isEmpty() && series == series.trimmed(), "a series is never blank (B)");
    // The chosen code need not occur in the rows, and the rows may be empty, yet it must be
    // listed. The name comes from the first row, with the empty list tested first because
    // constFirst needs an element.
    const QList<LookupValue> customers =
        Rules::documentEntityItems(rows, QStringLiteral("C0001"), rows.isEmpty() ? QString() : rows.constFirst().value(QStringLiteral("Nome")));
    FuzzInput::require(std::any_of(customers.cbegin(), customers.cend(),
                                   [](const LookupValue &item) { return item.code == u"C0001"; }),
                       "the chosen customer is always listed");
    return 0;
}
