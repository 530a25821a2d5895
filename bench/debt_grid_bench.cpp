// The debt-receipt grid with 2,000 debts: the selection built from the rows, the model
// filled and the first screen painted. Goal: under 150 ms, beside the 1,000-row office list.
#include "bench_rows.h"
#include "bench_table.h"
#include "core/numbers/office_number.h"
#include "office/finance/debts/debt_grid_model.h"
#include "office/finance/debts/debt_receipt_state.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QTableView>

namespace {
// Every value derives from the row index, so each run measures identical debts. The dates,
// amounts, signs and classes vary on different cycles, which keeps the rows from being copies of
// one another.
QList<Row> debtBenchRows(int count)
{
    QList<Row> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Amounts run from 500 to 250,499 cents, and one debt in nine is negative: i = 0 gives
        // 500, while i = 4 gives -(500 + 29,324) = -29,824. Widening i first keeps the product
        // from overflowing an int at large counts.
        const qint64 cents = (500 + (qint64(i) * 7331) % 250000) * (i % 9 == 4 ? -1 : 1);
        // mpz_class has no constructor for long long, hence the cast to long; these amounts fit
        // even a 32-bit long.
        const QString amount = OfficeNumber::debtDecimal(mpz_class(static_cast<long>(cents)));
        // The remainder keeps each day within 2026: an offset of 364 is 31 December, and i = 365
        // starts again at 1 January.
        const QString day = QDate(2026, 1, 1).addDays(i % 365).toString(Qt::ISODate);
        rows.append(Row{{QStringLiteral("Documento"), QString::number(i + 1)},
                        {QStringLiteral("Sequencia"), QStringLiteral("0")},
                        {QStringLiteral("Sistema"), i % 50 == 0 ? QStringLiteral("1") : QStringLiteral("0")},
                        {QStringLiteral("Descricao"), QStringLiteral("Fatura FT E/%1").arg(i + 1)},
                        {QStringLiteral("Data_Documento"), day},
                        {QStringLiteral("Data_Vencimento"), day},
                        {QStringLiteral("Valor_Total"), amount},
                        {QStringLiteral("Valor_Divida"), amount},
                        {QStringLiteral("Classe"), QString(QChar(u'A' + i % 4))}});
    }
    return rows;
}

void debtGridFirstPaint(benchmark::State &state)
{
    const QList<Row> rows = debtBenchRows(int(state.range(0)));
    for (auto _ : state) {
        DebtReceiptState debts;
        debts.selection = DebtSelection(rows);
        // Gives amountTexts one entry per debt of the selection, in the same order, so one index
        // serves both lists. The bound is the selection's own size, not that of the rows.
        for (qsizetype i = 0; i < debts.selection.size(); ++i) {
            debts.amountTexts.append(OfficeNumber::debtMoney(debts.selection.amount(i)));
        }
        // The model is handed the address of debts and the view that of the model. Declared in
        // this order, they are destroyed view first and debts last.
        DebtGridModel model(&debts);
        QTableView grid;
        grid.setModel(&model);
        grid.resize(1240, 700);
        grid.show();
        model.reload();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(grid.viewport()->grab());
    }
}
} // namespace

void registerDebtGridBenchmarks()
{
    // Arg(2000) adds its own suffix to a name that already ends in 2000, so the result is reported
    // as debt_grid/first_paint/2000/2000, the name the table row below has to use.
    benchmark::RegisterBenchmark("debt_grid/first_paint/2000", debtGridFirstPaint)->Arg(2000)->Unit(benchmark::kMillisecond);
    BenchTable::add(BenchRow{"debt-receipt grid first paint, 2k debts / office list 1k rows", "debt_grid/first_paint/2000/2000",
                             "office_list/first_paint/1000/1000", std::nullopt, std::nullopt, false, 150.0});
}
