// Opening the catalogue item editor (construction and first layout) beside showing a bare
// widget of the same size, in the same run.
#include "bench_rows.h"
#include "bench_table.h"

#include "office/catalogue/catalog_form_dialog.h"

#include <QCoreApplication>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace {
// Both benchmarks resize to this constant, so their figures cover the same number of pixels and
// differ only by what the editor adds.
const QSize catalogBenchSize(1280, 800);

Row catalogBenchRow()
{
    return Row{{QStringLiteral("Referencia"), QStringLiteral("MER003")},
               {QStringLiteral("Descricao"), QStringLiteral("Azeite virgem extra 0,75 L")},
               {QStringLiteral("Categoria"), QStringLiteral("MER")},
               {QStringLiteral("Preco_Venda"), QStringLiteral("8.99")},
               {QStringLiteral("Unidade"), QStringLiteral("L")},
               {QStringLiteral("Cor"), QStringLiteral("rgb(128, 128, 0)")}};
}

// The row is made once outside the loop. The editor is a local of the loop body, so its
// construction, first layout, painting and destruction are all timed in each iteration.
void openCatalogEditor(benchmark::State &state)
{
    const Row row = catalogBenchRow();
    for (auto _ : state) {
        WorkspaceEditorCallbacks callbacks;
        // The lookup coroutine finishes at once with no rows, so no iteration waits for a reply
        // and the figure holds only the editor's own work.
        callbacks.lookup = [](QString, QString) -> QCoro::Task<Rows> { co_return Rows(); };
        callbacks.close = [] {};
        CatalogFormDialog editor(row, false, std::move(callbacks));
        editor.resize(catalogBenchSize);
        editor.show();
        // Handles the events that show() left pending, so the grab below finds a widget that has
        // already been through them.
        QCoreApplication::processEvents();
        // grab() renders the whole widget into a pixmap, which brings the painting into the
        // figure; DoNotOptimize keeps the result in use.
        benchmark::DoNotOptimize(editor.grab());
    }
}

void showBareWidget(benchmark::State &state)
{
    for (auto _ : state) {
        QWidget widget;
        widget.resize(catalogBenchSize);
        widget.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(widget.grab());
    }
}
} // namespace

void registerCatalogEditorBenchmarks()
{
    benchmark::RegisterBenchmark("catalog_editor/open", openCatalogEditor)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("catalog_editor/bare_widget", showBareWidget)->Unit(benchmark::kMillisecond);
    BenchTable::add(BenchRow{"catalogue item editor: opened and laid out / bare widget of the same size",
                             "catalog_editor/open", "catalog_editor/bare_widget", std::nullopt, std::nullopt, false,
                             150.0});
}
