// The report reader: any text, read as the reply of Pos.Report, and the values its columns
// look up.
#include "fuzz_input.h"

#include "platform/errors/format_error.h"
#include "pos/reports/pos_report_reader.h"

// Reads the text as report rows and tries every field found as a column to look up and as a token
// to normalise. A FormatError is an accepted refusal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::text(data, size);
    try {
        for (const PosReportRow &row : PosReportReader::parseRows(text)) {
            FuzzInput::require(!row.fields.isEmpty(), "a row has fields");
            for (const auto &[name, value] : row.fields) {
                FuzzInput::require(!name.isEmpty() && name == name.trimmed(), "a field has a trimmed name");
                // The name is lower-cased and followed by "Total" as a second candidate; whatever
                // comes back, collapsing it again must change nothing.
                const QString shown = PosReportReader::reportValue(row, {name.toLower(), QStringLiteral("Total")});
                FuzzInput::require(shown == PosReportReader::collapse(shown), "a value is shown collapsed");
                const QString token = PosReportReader::normalizeReportToken(value);
                // An empty token passes, as for a value without letters or digits.
                for (const QChar c : token) {
                    FuzzInput::require((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'), "a token is A-Z, 0-9");
                }
            }
        }
    } catch (const FormatError &) {
    }
    return 0;
}
