// Office result tables at 1,000, 10,000 and 100,000 rows: first paint, scrolling page by
// page, and sorting by an amount and by a name. Compare sizes with each other, not the
// absolute times.
#include "bench_rows.h"
#include "bench_table.h"
#include "listed_office_module.h"
#include "office/shell/module_row_model.h"
#include "office/shell/module_row_sort_model.h"
#include "office/shell/workspace_modules.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
constexpr int kTotalColumn = 10;
constexpr int kCustomerColumn = 1;

Rows documentRows(int count)
{
    static const QStringList names{QStringLiteral("Ana Silva"), QStringLiteral("Óscar Costa"), QStringLiteral("bruno Sousa"),
                                   QStringLiteral("Zé Martins"), QStringLiteral("Inês Pereira")};
    Rows rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint64 cents = (qint64(i) * 7331) % 2500000 - 10000;
        rows.append(Row{{QStringLiteral("Documento"), QStringLiteral("FT A/%1").arg(i + 1)},
                        {QStringLiteral("Cliente"), names[i % names.size()] + QStringLiteral(" %1").arg(i % 977)},
                        {QStringLiteral("Tipo"), QStringLiteral("FT")},
                        {QStringLiteral("Descricao"), QStringLiteral("Fatura")},
                        {QStringLiteral("Serie"), QStringLiteral("A")},
                        {QStringLiteral("Data"), QStringLiteral("2026-01-02")},
                        {QStringLiteral("Valor_Total"), QString::number(double(cents) / 100.0, 'f', 2)}});
    }
    return rows;
}

struct Table
{
    ListedOfficeModule documents{WorkspaceModules::documents};
    ModuleRowModel model{*documents};
    ModuleRowSortModel sorted;
    QTableView view;

    Table()
    {
        sorted.setSourceModel(&model);
        view.setModel(&sorted);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->setDefaultSectionSize(40);
        view.resize(1240, 700);
        view.show();
    }
    // Lets the view lay itself out (scroll range, header) as it would on screen.
    void settle()
    {
        QCoreApplication::processEvents();
        view.viewport()->grab();
    }
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

void firstPaint(benchmark::State &state)
{
    const Rows rows = documentRows(int(state.range(0)));
    for (auto _ : state) {
        Table table;
        table.model.replaceAll(rows);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(table.view.viewport()->grab());
    }
}

void scrollPageByPage(benchmark::State &state)
{
    Table table;
    table.model.replaceAll(documentRows(int(state.range(0))));
    table.settle();
    QScrollBar *bar = table.view.verticalScrollBar();
    std::vector<double> steps;
    for (auto _ : state) {
        bar->setValue(0);
        for (int page = 0; page < 50 && bar->value() < bar->maximum(); ++page) {
            QElapsedTimer timer;
            timer.start();
            bar->setValue(bar->value() + bar->pageStep());
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize(table.view.viewport()->grab());
            steps.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["p95_step_ms"] = percentile(steps, 0.95);
}

void sortBy(benchmark::State &state, int column)
{
    Table table;
    const Rows rows = documentRows(int(state.range(0)));
    for (auto _ : state) {
        // Each time a new reply: the sort reads its keys, as the first click on a header does.
        state.PauseTiming();
        table.model.replaceAll(rows);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        table.sorted.sort(column, Qt::AscendingOrder);
        table.sorted.sort(-1);
    }
}

void sortByTotal(benchmark::State &state)
{
    sortBy(state, kTotalColumn);
}

void sortByCustomer(benchmark::State &state)
{
    sortBy(state, kCustomerColumn);
}
} // namespace

void registerOfficeListBenchmarks()
{
    // 100 times the rows: a view that only paints what shows stays far below 100 times the time.
    const struct
    {
        const char *label;
        const char *name;
        benchmark::internal::Function *function;
        double maxRatio;
    } rows[] = {
        {"office list first paint, 100k / 1k rows", "office_list/first_paint", firstPaint, 20.0},
        {"office list scroll page by page, 100k / 1k rows", "office_list/scroll_pages", scrollPageByPage, 20.0},
        {"office list sort by total, 100k / 1k rows", "office_list/sort_total", sortByTotal, 250.0},
        {"office list sort by customer, 100k / 1k rows", "office_list/sort_customer", sortByCustomer, 250.0},
    };
    for (const auto &row : rows) {
        const bool sorts = row.function == sortByTotal;
        // The sort of 10,000 rows is the reference of the catalogue's movements tab.
        // A vector, not an initializer_list picked by ?:, whose array would die before the loop.
        const std::vector<int> sizes = sorts ? std::vector<int>{1000, 10000, 100000} : std::vector<int>{1000, 100000};
        for (const int size : sizes) {
            auto *bench = benchmark::RegisterBenchmark((std::string(row.name) + "/" + std::to_string(size)).c_str(),
                                                       row.function)
                              ->Arg(size)
                              ->Unit(benchmark::kMillisecond);
            if (row.function == scrollPageByPage) {
                bench->Iterations(3);
            }
        }
        // The table knows a run by its name without Google Benchmark's settings ("/iterations:3").
        // Sorting 100k rows by their total must also stay short on its own.
        const std::optional<double> maxMilliseconds =
            row.function == sortByTotal ? std::optional<double>(100.0) : std::nullopt;
        BenchTable::add(BenchRow{row.label, std::string(row.name) + "/100000/100000",
                                 std::string(row.name) + "/1000/1000", row.maxRatio, std::nullopt, false,
                                 maxMilliseconds});
    }
}
