// The current account's grid at 1,000 and 10,000 movements: first paint and scrolling page
// by page, with "Subtotal" and the line actions pinned and the action cells drawn. Only what
// shows is painted, so ten times the lines stays far below ten times the time.
#include "bench_rows.h"
#include "bench_table.h"
#include "listed_office_module.h"
#include "office/finance/account/account_actions_delegate.h"
#include "office/finance/account/current_account_grid.h"
#include "office/finance/account/current_account_rows.h"
#include "office/shell/module_row_model.h"
#include "office/shell/workspace_modules.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <algorithm>
#include <string>
#include <vector>

namespace {
// The rows depend only on `count` and the index, so runs are comparable and the first 1,000 rows
// are the same at both sizes before currentAccountRows() processes them.
Rows accountBenchRows(int count)
{
    Rows rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Spreads the amounts from 5.00 to 2504.99: i = 1 gives 7831 cents, or 78.31, and i = 35
        // wraps round to 7085, or 70.85.
        const qint64 cents = 500 + (qint64(i) * 7331) % 250000;
        const bool credit = i % 4 == 2;
        // The cents are padded to two digits, so 500 becomes "5.00" and not "5.0".
        const QString amount = QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
        rows.append(Row{{QStringLiteral("Documento"), QString::number(i + 1)},
                        {QStringLiteral("Data_Movimento"), QStringLiteral("2026-01-02")},
                        {QStringLiteral("Data"), QStringLiteral("2026-01-02")},
                        {QStringLiteral("Descricao"), QStringLiteral("Fatura FT E/%1").arg(i + 1)},
                        {QStringLiteral("Valor_Debito"), credit ? QStringLiteral("0.00") : amount},
                        {QStringLiteral("Valor_Credito"), credit ? amount : QStringLiteral("0.00")},
                        {QStringLiteral("Anulado"), i % 12 == 7 ? QStringLiteral("1") : QStringLiteral("0")},
                        {QStringLiteral("Sistema"), i == 0 ? QStringLiteral("1") : QStringLiteral("0")},
                        {QStringLiteral("Abatido"), i % 3 == 0 ? QStringLiteral("1") : QStringLiteral("0")}});
    }
    return currentAccountRows(rows);
}

// The member order matters: the model is built on the module and the grid's callback reads the
// model, so both exist before the grid and, destroyed in reverse, outlive it.
struct AccountBenchGrid
{
    ListedOfficeModule account{WorkspaceModules::currentAccount};
    ModuleRowModel model{*account, CurrentAccountGrid::columns()};
    CurrentAccountGrid grid{[this](const QModelIndex &index) {
        AccountActionCell cell;
        cell.row = model.recordAt(index.row());
        cell.printOpen = true;
        return cell;
    }};

    AccountBenchGrid()
    {
        grid.setModel(&model);
        // One size for both row counts, so the same area is painted and only the number of rows
        // behind it differs.
        grid.resize(1240, 700);
        grid.show();
    }
    // Gets layout and first painting done before scrolling is timed. The pinned view has a
    // viewport of its own and is grabbed separately.
    void settle()
    {
        QCoreApplication::processEvents();
        grid.viewport()->grab();
        grid.pinnedView()->viewport()->grab();
    }
};

// Takes the nearest rank from a sorted copy: for 150 values and p = 0.95, 0.95 * 149 + 0.5 is
// 142.05, so index 142. Empty input is caught first because size() - 1 would wrap round.
double accountBenchPercentile(std::vector<double> values, double p)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5))];
}

// The rows are made outside the loop, but each iteration builds, fills, paints and destroys a new
// grid, and all of that counts.
void accountFirstPaint(benchmark::State &state)
{
    const Rows rows = accountBenchRows(int(state.range(0)));
    for (auto _ : state) {
        AccountBenchGrid table;
        table.model.replaceAll(rows);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(table.grid.viewport()->grab());
        benchmark::DoNotOptimize(table.grid.pinnedView()->viewport()->grab());
    }
}

// Reuses one filled grid. The benchmark's own time covers a whole pass from the top, while the
// counter gives the 95th percentile of single page steps over all passes.
void accountScrollPages(benchmark::State &state)
{
    AccountBenchGrid table;
    table.model.replaceAll(accountBenchRows(int(state.range(0))));
    table.settle();
    QScrollBar *bar = table.grid.verticalScrollBar();
    std::vector<double> steps;
    for (auto _ : state) {
        bar->setValue(0);
        // Ends early when the bar reaches its end, so a short table gives fewer than 50 steps and
        // no step is timed that cannot move.
        for (int page = 0; page < 50 && bar->value() < bar->maximum(); ++page) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(bar->value() + bar->pageStep());
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(table.grid.viewport()->grab());
            benchmark::DoNotOptimize(table.grid.pinnedView()->viewport()->grab());
            // Nanoseconds to milliseconds, matching the counter's name.
            steps.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["p95_step_ms"] = accountBenchPercentile(steps, 0.95);
}
} // namespace

void registerAccountGridBenchmarks()
{
    // Keeps each run name in one place, used both for registering the runs and for finding them
    // again in the table.
    const struct
    {
        const char *label;
        const char *name;
        benchmark::internal::Function *function;
    } rows[] = {
        {"current account first paint, 10k / 1k movements", "account_grid/first_paint", accountFirstPaint},
        {"current account scroll page by page, 10k / 1k movements", "account_grid/scroll_pages", accountScrollPages},
    };
    for (const auto &row : rows) {
        for (const int size : {1000, 10000}) {
            // The size is in the name already and Arg() appends it once more, so the run is called
            // "account_grid/first_paint/10000/10000", the form the table row below uses.
            auto *bench = benchmark::RegisterBenchmark((std::string(row.name) + "/" + std::to_string(size)).c_str(),
                                                       row.function)
                              ->Arg(size)
                              ->Unit(benchmark::kMillisecond);
            if (row.function == accountScrollPages) {
                // Fixes the number of passes, so the percentile rests on at most 150 steps.
                bench->Iterations(3);
            }
        }
        // The table knows a run by its name without Google Benchmark's settings ("/iterations:3").
        BenchTable::add(BenchRow{row.label, std::string(row.name) + "/10000/10000",
                                 std::string(row.name) + "/1000/1000", 5.0, std::nullopt, false});
    }
}
