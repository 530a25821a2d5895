// The sample back end reading the selection a debt receipt is prepared from (the
// "Selections" field: rows of document, instalment and amount). Either rows, each debt once,
// that read back the same when written again, or a refusal with its sentence.
#include "fuzz_input.h"

#include "handler_context.h"
#include "handlers/debt_selections.h"

#include <QSet>

namespace {
QString selectionsText(const QList<DebtSelections::Row> &rows)
{
    QString out = QStringLiteral("<rows>");
    for (const DebtSelections::Row &row : rows) {
        const qint64 whole = row.cents / 100;
        const qint64 cents = row.cents < 0 ? -(row.cents % 100) : row.cents % 100;
        out += QStringLiteral("<row Documento=\"%1\" Sequencia=\"%2\" Valor=\"%3%4.%5\"/>")
                   .arg(row.document)
                   .arg(row.sequence)
                   .arg(row.cents < 0 ? QStringLiteral("-") : QString())
                   .arg(whole < 0 ? -whole : whole)
                   .arg(cents, 2, 10, QLatin1Char('0'));
    }
    return out + QStringLiteral("</rows>");
}

bool sameRows(const QList<DebtSelections::Row> &a, const QList<DebtSelections::Row> &b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].document != b[i].document || a[i].sequence != b[i].sequence || a[i].cents != b[i].cents) {
            return false;
        }
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QList<DebtSelections::Row> rows;
    try {
        rows = DebtSelections::read(FuzzInput::text(data, size));
    } catch (const HandlerError &refused) {
        FuzzInput::require(!refused.text().trimmed().isEmpty(), "a refusal says why");
        return 0;
    }
    FuzzInput::require(!rows.isEmpty(), "a selection has a row");
    QSet<std::pair<qint64, qint64>> debts;
    for (const DebtSelections::Row &row : rows) {
        FuzzInput::require(row.document >= 0 && row.sequence >= 0, "documents and instalments are whole numbers");
        debts.insert({row.document, row.sequence});
    }
    FuzzInput::require(debts.size() == rows.size(), "each debt once");
    const QList<DebtSelections::Row> again = DebtSelections::read(selectionsText(rows));
    FuzzInput::require(sameRows(rows, again), "a selection written again reads the same");
    return 0;
}
