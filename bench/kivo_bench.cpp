// kivo_bench: every row beside its reference, measured in the same run, then one table.
// Google Benchmark's own flags apply (--benchmark_filter=network to run some rows).
#include "bench_rows.h"
#include "bench_table.h"

#include "fake_plugins.h"

#include "platform/process_memory.h"

#include <QApplication>
#include <QMutex>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>

namespace {
// Qt's complaints about a connection (an object that is not there yet, a signal it lacks):
// each one is a fault of the code measured, so the run fails with them listed.
QStringList &benchConnectionWarnings()
{
    static QStringList all;
    return all;
}

QtMessageHandler benchPreviousHandler = nullptr;

void benchMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && (message.startsWith(QLatin1String("QObject::connect")) || message.startsWith(QLatin1String("QObject::disconnect")))) {
        static QMutex lock;
        const QMutexLocker locked(&lock);
        benchConnectionWarnings().append(message);
    }
    benchPreviousHandler(type, context, message);
}
} // namespace

int main(int argc, char *argv[])
{
    benchPreviousHandler = qInstallMessageHandler(benchMessage);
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
    registerServiceOrderPrintBenchmarks();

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
    if (!benchConnectionWarnings().isEmpty()) {
        std::fprintf(stderr, "\nkivo_bench: %d connection warning(s), a fault of the code measured:\n",
                     int(benchConnectionWarnings().size()));
        for (const QString &warning : std::as_const(benchConnectionWarnings())) {
            std::fprintf(stderr, "  %s\n", qPrintable(warning));
        }
        return 1;
    }
    return 0;
}
