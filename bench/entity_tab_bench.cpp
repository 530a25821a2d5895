// The price tab of the customer editor at 2,000 rows, showing and painting, beside a plain
// QTableView over the same rows in the same run.
#include "bench_rows.h"
#include "bench_table.h"
#include "entities/entity_form_tabs.h"
#include "entities/office/entity_form_tab_panel.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// Both benchmarks call this with the same count and so show equal rows. References are padded to
// five digits (i = 42 gives ART00042) and prices cycle from 1.50 to 97.50, starting again at i =
// 97.
Rows entityPriceRows(int count)
{
    Rows rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        rows.append(Row{{QStringLiteral("Referencia"), QStringLiteral("ART%1").arg(i, 5, 10, QLatin1Char('0'))},
                        {QStringLiteral("Descricao"), QStringLiteral("Artigo de exemplo %1").arg(i)},
                        {QStringLiteral("Inicio"), QStringLiteral("1")},
                        {QStringLiteral("Fim"), QStringLiteral("99")},
                        {QStringLiteral("Valor"), QString::number(1 + i % 97) + QStringLiteral(".50")},
                        {QStringLiteral("Desconto"), QString::number(i % 10)},
                        {QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
                        {QStringLiteral("Observacoes"), QStringLiteral("Campanha")},
                        {QStringLiteral("Data"), QStringLiteral("2026-01-02")}});
    }
    return rows;
}

// The rows are built before the loop; the panel is new in each iteration, so its construction and
// destruction count along with filling and painting the tab.
void entityPriceTab(benchmark::State &state)
{
    const Rows rows = entityPriceRows(int(state.range(0)));
    for (auto _ : state) {
        EntityFormTabPanel panel;
        panel.resize(1240, 700);
        panel.show();
        // The 8 has to match the one given to EntityFormTabs::columns in the plain table, or the
        // two benchmarks would show different columns.
        panel.showTab(8, rows, false, std::nullopt);
        QCoreApplication::processEvents();
        panel.grab();
    }
}

// The reference shows the same cell texts without the panel around them: each cell comes from the
// tab's own column definitions, and the window size and the steps of showing and grabbing are the
// same.
void plainPriceTable(benchmark::State &state)
{
    const Rows rows = entityPriceRows(int(state.range(0)));
    const QList<TableColumn> &columns = EntityFormTabs::columns(8);
    for (auto _ : state) {
        // Sizing the model up front means setItem only fills existing cells and never has to add
        // rows or columns.
        QStandardItemModel model(int(rows.size()), int(columns.size()));
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < columns.size(); ++c) {
                // The model takes ownership of each item and frees it when it is destroyed at the
                // end of the iteration.
                model.setItem(r, c, new QStandardItem(columns.at(c).value(rows.at(r))));
            }
        }
        // Declared after the model, so the view is destroyed first and never refers to a model
        // that is gone.
        QTableView view;
        view.setModel(&model);
        view.resize(1240, 700);
        view.show();
        QCoreApplication::processEvents();
        view.grab();
    }
}

} // namespace

void registerEntityTabBenchmarks()
{
    // Arg(2000) sets the row count read through state.range(0) and also adds /2000 to the reported
    // name, which is why both names in the table row end that way.
    benchmark::RegisterBenchmark("entity_tab/prices", entityPriceTab)->Arg(2000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("entity_tab/plain_table", plainPriceTable)->Arg(2000)->Unit(benchmark::kMillisecond);
    BenchRow row{"customer price tab, 2k rows / plain table", "entity_tab/prices/2000", "entity_tab/plain_table/2000",
                 std::nullopt, std::nullopt, false};
    row.maxMilliseconds = 100;
    BenchTable::add(row);
}
