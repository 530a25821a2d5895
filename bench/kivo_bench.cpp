// kivo_bench: every row beside its reference, measured in the same run, then one table.
// Google Benchmark's own flags apply (--benchmark_filter=network to run some rows).
#include "bench_rows.h"
#include "bench_table.h"

#include "fake_plugins.h"

#include "platform/process_memory.h"

#include <QApplication>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
// Qt's complaints about a connection (an object that is not there yet, a signal it lacks):
// each one is a fault of the code measured, so the run fails with them listed. Some come only
// while the process ends (a client closing its connections after the application is gone), so
// the list is never destroyed and is read once more at exit.
std::mutex benchWarningsLock; // trivially destroyed
qsizetype benchWarningsReported = 0;

QStringList &benchConnectionWarnings()
{
    static auto *all = new QStringList;
    return *all;
}

QtMessageHandler benchPreviousHandler = nullptr;

void benchMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && (message.startsWith(QLatin1String("QObject::connect")) || message.startsWith(QLatin1String("QObject::disconnect")))) {
        const std::lock_guard<std::mutex> locked(benchWarningsLock);
        benchConnectionWarnings().append(message);
    }
    benchPreviousHandler(type, context, message);
}

// Lists the warnings not listed yet; whether there were any.
bool benchReportWarnings(const char *when)
{
    const std::lock_guard<std::mutex> locked(benchWarningsLock);
    const QStringList &all = benchConnectionWarnings();
    if (all.size() == benchWarningsReported) {
        return false;
    }
    std::fprintf(stderr, "\nkivo_bench: %d connection warning(s) %s, a fault of the code measured:\n",
                 int(all.size() - benchWarningsReported), when);
    for (qsizetype i = benchWarningsReported; i < all.size(); ++i) {
        std::fprintf(stderr, "  %s\n", qPrintable(all.at(i)));
    }
    benchWarningsReported = all.size();
    return true;
}

// Registered before any fixture is made, so it runs after every static fixture is destroyed.
void benchWarningsAtExit()
{
    if (benchReportWarnings("after main returned")) {
        std::fflush(stdout);
        std::_Exit(1);
    }
}
} // namespace

int main(int argc, char *argv[])
{
    benchPreviousHandler = qInstallMessageHandler(benchMessage);
    std::atexit(benchWarningsAtExit);
    ProcessMemory::keepFreedMemoryForReuse();
    QStandardPaths::setTestModeEnabled(true);
    {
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
        registerDayBenchmarks();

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
    } // the application's post routines run here
    return benchReportWarnings("in the run") ? 1 : 0;
}
