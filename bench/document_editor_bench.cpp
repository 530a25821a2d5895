// The document editor puts a reread document into its values and recomputes its totals: a
// document of 500 lines beside one of 5, in the same run.
#include "bench_rows.h"
#include "bench_table.h"

#include "office/documents/editor/document_form_values.h"

#include <benchmark/benchmark.h>

namespace {
// The header is the same for both document sizes, so the number of lines is the only thing that
// differs between the two figures.
Row header()
{
    return Row{{QStringLiteral("Documento"), QStringLiteral("31")}, {QStringLiteral("Tipo_Documento"), QStringLiteral("FT")},
               {QStringLiteral("Data_Documento"), QStringLiteral("2026-12-15")},
               {QStringLiteral("Valor_Total"), QStringLiteral("0")}};
}

Rows lines(int count)
{
    Rows out;
    out.reserve(count);
    for (int i = 1; i <= count; ++i) {
        out.append(Row{{QStringLiteral("Linha"), QString::number(i)},
                       {QStringLiteral("Numero_Linha_Documento"), QString::number(1000 + i)},
                       {QStringLiteral("Referencia"), QStringLiteral("ART%1").arg(i)},
                       {QStringLiteral("Descricao"), QStringLiteral("Artigo número %1").arg(i)},
                       {QStringLiteral("Quantidade"), QString::number(1 + i % 7)},
                       {QStringLiteral("Preco"), QStringLiteral("%1.%2").arg(i % 90 + 1).arg(i % 100, 2, 10, QLatin1Char('0'))},
                       {QStringLiteral("Desconto"), QString::number(i % 3 * 5)},
                       {QStringLiteral("Codigo_Iva_Empresa"), QStringLiteral("NOR")},
                       {QStringLiteral("Taxa_IVA"), QStringLiteral("23")},
                       {QStringLiteral("Total_Linha"), QStringLiteral("12.30")},
                       {QStringLiteral("Valor_Total"), QStringLiteral("10.00")},
                       {QStringLiteral("Valor_Impostos"), QStringLiteral("2.30")}});
    }
    return out;
}

// Shared body of both benchmarks. The header, the lines and the opened values are prepared before
// the loop, which leaves the copy, the applying and the totalling to be timed.
void applyAndTotal(benchmark::State &state, int count)
{
    const Row row = header();
    const Rows serverLines = lines(count);
    const DocumentFormValues opened = DocumentForm::openValues(row, false, QDate(2026, 12, 15));
    for (auto _ : state) {
        // Each iteration starts from a fresh copy of the opened values. Working on one object
        // throughout would apply the lines to a document that already holds them from the second
        // iteration on.
        DocumentFormValues values = opened;
        DocumentForm::applyServerValues(values, row, serverLines, false);
        // Has to follow applyServerValues: it receives nothing but values, so the reread lines
        // reach it only through what that call stored there.
        DocumentForm::recalculateTotals(values);
        // Reads a field after the recalculation so that the work has a result the compiler must
        // keep.
        benchmark::DoNotOptimize(values.fields.value(QStringLiteral("Total")).size());
    }
}

void document500Lines(benchmark::State &state)
{
    applyAndTotal(state, 500);
}

void document5Lines(benchmark::State &state)
{
    applyAndTotal(state, 5);
}
} // namespace

void registerDocumentEditorBenchmarks()
{
    // The wrappers fix the line count themselves and no Arg is given, so the reported names have
    // no numeric suffix and match the table row exactly.
    benchmark::RegisterBenchmark("document_editor/apply_500_lines", document500Lines)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("document_editor/apply_5_lines", document5Lines)->Unit(benchmark::kMillisecond);
    BenchTable::add(BenchRow{"document editor: 500-line document applied and totalled / 5-line one",
                             "document_editor/apply_500_lines", "document_editor/apply_5_lines", 150.0, std::nullopt,
                             true, 10.0});
}
