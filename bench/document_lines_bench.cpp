// The lines table of the document editor built and shown inside the editor's scrolling page:
// a document of 500 lines beside one of 5, in the same run.
#include "bench_rows.h"
#include "bench_table.h"

#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/lines/document_lines_table.h"

#include <QApplication>
#include <QScrollArea>

#include <benchmark/benchmark.h>

namespace {
Rows benchLines(int count)
{
    Rows out;
    out.reserve(count);
    for (int i = 1; i <= count; ++i) {
        out.append(Row{{QStringLiteral("Linha"), QString::number(i)},
                       {QStringLiteral("Numero_Linha_Documento"), QString::number(1000 + i)},
                       {QStringLiteral("Tipo"), QStringLiteral("A")},
                       {QStringLiteral("Referencia"), QStringLiteral("ART%1").arg(i)},
                       {QStringLiteral("Descricao"), QStringLiteral("Artigo número %1").arg(i)},
                       {QStringLiteral("Quantidade"), QString::number(1 + i % 7)},
                       {QStringLiteral("Preco"), QStringLiteral("%1.%2").arg(i % 90 + 1).arg(i % 100, 2, 10, QLatin1Char('0'))},
                       {QStringLiteral("Desconto"), QString::number(i % 3 * 5)},
                       {QStringLiteral("IVA"), QStringLiteral("NOR")},
                       {QStringLiteral("Taxa_IVA"), QStringLiteral("23")}});
    }
    return out;
}

// The document state is filled once and shared by all iterations, so its preparation is not timed.
// It is declared outside the loop and therefore outlives each table that is given its address.
void tableShown(benchmark::State &state, int count)
{
    DocumentFormDialogState document(Row{{QStringLiteral("Documento"), QStringLiteral("31")}}, false, {});
    const Rows lines = benchLines(count);
    // The lines go in through update() before the first table exists, so each table is built over
    // a document that already has them.
    document.update([&lines](DocumentFormValues &values) { values.lines = lines; });
    for (auto _ : state) {
        QScrollArea page;
        // Lets the scroll area size the table to its viewport, so the table is laid out for the
        // page's width instead of keeping its own size.
        page.setWidgetResizable(true);
        page.resize(1240, 800);
        // The scroll area takes ownership of the table, so the bare new needs no delete: the table
        // goes with page at the end of the iteration, and that destruction is timed too.
        page.setWidget(new DocumentLinesTable(&document));
        page.show();
        QCoreApplication::processEvents();
        // Grabbing the viewport paints no more than the visible part of the page. Lines scrolled
        // out of view add to the figure through building and layout, not through painting.
        benchmark::DoNotOptimize(page.viewport()->grab());
    }
}

void lines500(benchmark::State &state)
{
    tableShown(state, 500);
}

void lines5(benchmark::State &state)
{
    tableShown(state, 5);
}
} // namespace

void registerDocumentLinesBenchmarks()
{
    // These names must stay equal to the two in the table row below, which refers to the results
    // by name.
    benchmark::RegisterBenchmark("document_lines/table_500_lines", lines500)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("document_lines/table_5_lines", lines5)->Unit(benchmark::kMillisecond);
    BenchTable::add(BenchRow{"document lines: 500-line table built and shown / 5-line one", "document_lines/table_500_lines",
                             "document_lines/table_5_lines", 10.0, std::nullopt, false, 100.0});
}
