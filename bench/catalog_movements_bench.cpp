// The catalogue's stock-movements tab with 10,000 movements: sorting by a number and showing
// the first page, and turning a page, beside the office list's sort of 10,000 rows in the
// same run.
#include "bench_rows.h"
#include "bench_table.h"
#include "office/catalogue/panels/catalog_current_account_panel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>

namespace {
Rows catalogMovementRows(int count)
{
    Rows rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int in = (i * 7919) % 5000;
        rows.append(Row{{QStringLiteral("Empresa"), QStringLiteral("x")},
                        {QStringLiteral("Entidade"), QStringLiteral("F%1").arg(i % 40, 4, 10, QLatin1Char('0'))},
                        {QStringLiteral("Nome"), QStringLiteral("Fornecedor %1").arg(i % 40)},
                        {QStringLiteral("Descricao"), QStringLiteral("Café expresso")},
                        {QStringLiteral("Armazem"), QStringLiteral("1")},
                        {QStringLiteral("Data_Documento"), QStringLiteral("2026-%1-%2T10:30:00")
                                                               .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                                               .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))},
                        {QStringLiteral("Entrada"), QStringLiteral("%1.%2,5").arg(in / 1000).arg(in % 1000, 3, 10, QLatin1Char('0'))},
                        {QStringLiteral("Saida"), QStringLiteral("0,0")},
                        {QStringLiteral("Tipo_Documento"), QStringLiteral("VFA")},
                        {QStringLiteral("Preco_Linha"), QStringLiteral("0,19")},
                        {QStringLiteral("Lote"), QStringLiteral("L%1").arg(i)},
                        {QStringLiteral("Sistema"), QStringLiteral("S")}});
    }
    return rows;
}

// The tab holding `rows` as a reply, on screen.
struct MovementsTab
{
    CatalogCurrentAccountPanel panel{8};

    explicit MovementsTab(const Rows &rows)
    {
        CatalogPanelInputs inputs;
        inputs.reference = QStringLiteral("CAF001");
        inputs.request = [rows](QString, QString, Row) -> QCoro::Task<Rows> { co_return rows; };
        panel.resize(1240, 700);
        panel.show();
        panel.setInputs(inputs);
        QCoreApplication::processEvents();
    }
};

void catalogMovementsSort(benchmark::State &state)
{
    MovementsTab tab(catalogMovementRows(int(state.range(0))));
    if (tab.panel.rows().size() != state.range(0)) {
        state.SkipWithError("the reply was not applied");
        return;
    }
    for (auto _ : state) {
        // Each click turns the order round: every one sorts the whole reply again.
        tab.panel.sortBy(QStringLiteral("Entrada"));
        benchmark::DoNotOptimize(tab.panel.shownRows());
    }
}

void catalogMovementsPage(benchmark::State &state)
{
    MovementsTab tab(catalogMovementRows(int(state.range(0))));
    tab.panel.sortBy(QStringLiteral("Entrada"));
    tab.panel.choosePageSize(50);
    int page = 0;
    for (auto _ : state) {
        page = (page + 1) % tab.panel.pageCount();
        tab.panel.goToPage(page);
        benchmark::DoNotOptimize(tab.panel.grab());
    }
}
} // namespace

void registerCatalogMovementBenchmarks()
{
    benchmark::RegisterBenchmark("catalog_movements/sort", catalogMovementsSort)->Arg(10000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("catalog_movements/page", catalogMovementsPage)->Arg(10000)->Unit(benchmark::kMillisecond);
    // Goals of their own (100 ms to sort, 25 ms for a page: a page turn is a view change, not a
    // sort), with the office list's sort of as many rows beside them.
    BenchTable::add(BenchRow{"catalogue movements: sort 10,000 and show a page, vs office list sort 10k",
                             "catalog_movements/sort/10000", "office_list/sort_total/10000/10000", std::nullopt,
                             std::nullopt, false, 100.0});
    BenchTable::add(BenchRow{"catalogue movements: turn a page of 10,000, vs office list sort 10k",
                             "catalog_movements/page/10000", "office_list/sort_total/10000/10000", std::nullopt,
                             std::nullopt, false, 25.0});
}
