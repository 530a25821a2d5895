// kivo_bench: every row beside its reference, measured in the same run, then one table.
// Google Benchmark's own flags apply (--benchmark_filter=network to run some rows).
#include "bench_rows.h"
#include "bench_table.h"

#include "fake_plugins.h"

#include "platform/process_memory.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    ProcessMemory::keepFreedMemoryForReuse();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    FakePlugins plugins;
    plugins.install();

    registerNetworkBenchmarks();
    registerReaderBenchmarks();
    registerEnvelopeBenchmarks();
    registerStartupBenchmarks();
    registerOfficeListBenchmarks();
    registerReceiptBenchmarks();
    registerSaleScreenBenchmarks();
    registerWorkspaceBenchmarks();
    registerEntitySearchBenchmarks();
    registerInvoicePdfBenchmarks();
    registerScannerBenchmarks();
    registerSaleCommandBenchmarks();
    registerOfficeDocumentBenchmarks();
    registerAssistantBenchmarks();
    registerDocumentEditorBenchmarks();
    registerDocumentLinesBenchmarks();
    registerKanbanBenchmarks();
    registerAccountGridBenchmarks();
    registerEntityTabBenchmarks();
    registerDebtGridBenchmarks();
    registerCatalogEditorBenchmarks();
    registerCatalogMovementBenchmarks();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    BenchTableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Goals that do not hold are reported in the table, not as a failure of the program:
    // figures on a shared machine vary from run to run.
    BenchTable::print();
    return 0;
}
