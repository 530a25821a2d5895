// The sale screen's commands over a catalogue of 20,000 more articles, against the sample back
// end in-process: a typed reference until the back end holds its POS.Insert, and a barcode
// from the scanner until the found article's POS.Insert arrives. Each iteration's time is the
// client's share: the time the sample's handlers spent is taken out. And a whole "Quick" sale
// of 10 lines, from the first tap to the document handed to the preview.
#include "bench_rows.h"
#include "bench_sale.h"
#include "bench_table.h"

#include "fake_backend.h"
#include "handlers/pos_sale_command_handlers.h"

#include "pos/controls/classic/classic_keypad.h"
#include "pos/models/classic_article.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_invoice.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_pos_screen_inputs.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/close/classic_close_read_back.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <chrono>
#include <memory>

namespace {

// Also the modulus in seededReference() and seededBarcode(), so the picks stay within the seeded
// range.
constexpr int seededArticles = 20000;

// Company "x" with the 20,000 articles added; every SOAP request's handling time is summed.
struct CommandSale
{
    // Declared before sample, which points at an object obtained from it and is not owned here.
    FakeBackend backend;
    SampleBackend *sample;
    QString session;
    // Handler time since the last reset; the benchmarks zero it just before starting their clock.
    qint64 serverNanoseconds = 0;
    // What the scanner page answers with; set it before the scan command is sent.
    QString scanned;
    // Running totals that are never reset, so callers take a copy first and wait for a higher
    // value.
    int inserts = 0;
    int reads = 0;

    CommandSale()
    {
        FakeBackend::trustTestCertificateAuthority();
        sample = &backend.useSampleBackend();
        session = backend.sampleSession();
        QSqlDatabase db = sample->database();
        seedBenchArticles(db, QStringLiteral("x"), seededArticles);
        // An action missing from this list adds nothing to serverNanoseconds, so its handling
        // would be counted as the client's time.
        for (const char *action : {"POS.Insert", "POS.ReadProduct", "POS.Get", "POS.Lines", "Pos.Vat", "POS.Payment.Clear",
                                   "POS.Payment.Add", "POS.Close", "Pos.IVA"}) {
            backend.on(QStringLiteral("Mob"), QString::fromLatin1(action), [this](const FakeBackend::Request &request) {
                QElapsedTimer handling;
                handling.start();
                FakeBackend::Reply reply = sample->handle(request);
                serverNanoseconds += handling.nsecsElapsed();
                // Counted after the handling and its timing, so whoever sees the new count also
                // finds this request's time in the sum.
                inserts += request.action == u"POS.Insert" ? 1 : 0;
                reads += request.action == u"POS.Get" ? 1 : 0;
                return reply;
            });
        }
    }

    // Built on first use and shared by the three benchmarks, so the articles are seeded once.
    // Tickets and counters carry over from one benchmark to the next.
    static CommandSale &instance()
    {
        static CommandSale sale;
        return sale;
    }

    GlobalData data() const { return benchSaleData(backend, session); }

    int previews = 0;

    // Shows a new workspace and waits until it is idle with a ticket number, which keeps its
    // start-up requests out of the measure. Null after 30 seconds without one.
    std::unique_ptr<ClassicWorkspace> workspace()
    {
        ClassicWorkspacePages pages;
        pages.scannerPage = [this](QWidget *) { return read(scanned); };
        pages.previewPage = [this](QWidget *, PosInvoice, GlobalData) { return preview(&previews); };
        auto made = std::make_unique<ClassicWorkspace>(ClassicWorkspaceInputs{data(), PosTerminal::restaurante, {}, {}, pages, {}});
        made->resize(970, 600);
        made->show();
        ClassicWorkspace *ws = made.get();
        if (!benchSpinUntil([ws] { return !ws->isBusy() && !ws->ticket().talao().isEmpty(); }, 30000)) {
            return nullptr;
        }
        return made;
    }

    // Takes the code by value: the coroutine frame then holds its own copy, whatever happens to
    // `scanned` later.
    static QCoro::Task<std::optional<QString>> read(QString code)
    {
        co_return code;
    }

    // Counts that the preview was reached and answers false at once, so no window waits for a
    // user.
    static QCoro::Task<bool> preview(int *count)
    {
        ++*count;
        co_return false;
    }
};

// Spreads the picks over the catalogue: i = 1 gives BN07920, i = 3 gives 23757 % 20000 + 1, so
// BN03758. 7919 shares no factor with 20000, so no article repeats within 20,000 consecutive
// values of i. The product must fit an int, which holds for the small counts used here.
QString seededReference(int i)
{
    return QStringLiteral("BN%1").arg(1 + (i * 7919) % seededArticles, 5, 10, QLatin1Char('0'));
}

// Same article number as seededReference(), padded to ten digits: i = 1 gives 2990000007920.
QString seededBarcode(int i)
{
    return QStringLiteral("299%1").arg(1 + (i * 7919) % seededArticles, 10, 10, QLatin1Char('0'));
}

// `command` from the screen until one more POS.Insert was handled; the client's share.
void runCommand(benchmark::State &state, const QString &key, bool barcode)
{
    CommandSale &sale = CommandSale::instance();
    std::unique_ptr<ClassicWorkspace> workspace = sale.workspace();
    if (!workspace) {
        state.SkipWithError("the workspace did not start");
        return;
    }
    ClassicKeypad *keypad = workspace->screen()->keypad();
    int i = 0;
    for (auto _ : state) {
        ++i;
        if (barcode) {
            sale.scanned = seededBarcode(i);
        } else {
            // Typed before the clock starts, so filling the keypad is not measured.
            keypad->setReference(seededReference(i));
        }
        const int before = sale.inserts;
        // Drops the handler time of the previous iteration's re-read, which would otherwise be
        // subtracted from this one.
        sale.serverNanoseconds = 0;
        QElapsedTimer clock;
        clock.start();
        workspace->screen()->inputs().onAction(key, keypad, QString());
        const bool ok = benchSpinUntil([&sale, before] { return sale.inserts > before; });
        // With 12 ms on the clock and 5 ms in the handlers, 7 ms is reported. The clamp below
        // keeps a negative difference from reaching the library.
        const qint64 client = clock.nsecsElapsed() - sale.serverNanoseconds;
        state.SetIterationTime(double(std::max<qint64>(client, 0)) / 1e9);
        if (!ok || workspace->message()) {
            state.SkipWithError("the article was not inserted");
            break;
        }
        // The delayed re-read lands outside the measure.
        const int reads = sale.reads;
        benchSpinUntil([&sale, reads] { return sale.reads > reads; });
    }
}

// The key is the label of the screen's command, and must match it exactly.
void benchReferenceInsert(benchmark::State &state)
{
    runCommand(state, QStringLiteral("Inserir referência"), false);
}

// The command opens the scanner page, which answers with the code runCommand() stored in
// `scanned`.
void benchBarcodeSearch(benchmark::State &state)
{
    runCommand(state, QStringLiteral("Ler código de barras"), true);
}

// Ten taps and "Quick" until the preview is asked for; the close's own waits are shortened to
// 1 ms, so what remains is the client's work, the back end's handlers and the transport.
void benchQuickSale(benchmark::State &state)
{
    CommandSale &sale = CommandSale::instance();
    ClassicCloseTimings timings;
    timings.confirmationWait = std::chrono::milliseconds(1);
    timings.fiscalWait = std::chrono::milliseconds(1);
    // Set before the workspace is made, so the shortened waits are in force for all it does.
    ClassicCloseTimings::setForTesting(timings);
    std::unique_ptr<ClassicWorkspace> workspace = sale.workspace();
    if (!workspace) {
        state.SkipWithError("the workspace did not start");
        return;
    }
    ClassicKeypad *keypad = workspace->screen()->keypad();
    double wallSeconds = 0;
    double serverSeconds = 0;
    // Runs on across iterations: the first sale takes articles 1 to 10 of the sequence, the second
    // 11 to 20, so no line repeats an earlier article.
    int i = 0;
    for (auto _ : state) {
        const int before = sale.previews;
        sale.serverNanoseconds = 0;
        QElapsedTimer clock;
        clock.start();
        // The taps follow one another without waiting for each insert, so the time includes
        // working through the backlog.
        for (int line = 0; line < 10; ++line) {
            ClassicArticle article{seededReference(++i), QString(), QString(), std::nullopt};
            workspace->screen()->inputs().onInsert(article, keypad, QString());
        }
        workspace->screen()->inputs().onAction(QStringLiteral("Quick"), keypad, QString());
        const bool ok = benchSpinUntil([&sale, before] { return sale.previews > before; }, 30000);
        const qint64 wall = clock.nsecsElapsed();
        state.SetIterationTime(double(std::max<qint64>(wall - sale.serverNanoseconds, 0)) / 1e9);
        wallSeconds += double(wall) / 1e9;
        serverSeconds += double(sale.serverNanoseconds) / 1e9;
        if (!ok || workspace->message()) {
            state.SkipWithError("the sale did not close");
            break;
        }
        // The preview is asked for before the close has finished. Waiting here, after the time is
        // taken, keeps its tail out of the next sale.
        benchSpinUntil([&workspace] { return !workspace->isBusy(); });
    }
    // Also reached after a failed sale, so the shortened waits do not leak into later benchmarks.
    ClassicCloseTimings::setForTesting(std::nullopt);
    if (state.iterations() > 0 && wallSeconds > 0) {
        state.counters["wall_ms"] = wallSeconds * 1000.0 / double(state.iterations());
        // Taken over the totals of all iterations: 2 s of wall time with 0.5 s in the handlers
        // gives 0.75. The check above avoids dividing by zero.
        state.counters["client_share"] = (wallSeconds - serverSeconds) / wallSeconds;
    }
}

} // namespace

// Manual time makes the library report what SetIterationTime() was given instead of its own clock.
// The iteration counts are fixed because each pass waits on the event loop and adds lines to the
// shared back end.
void registerSaleCommandBenchmarks()
{
    benchmark::RegisterBenchmark("commands/reference_insert_20000", benchReferenceInsert)
        ->UseManualTime()
        ->Iterations(30);
    benchmark::RegisterBenchmark("commands/barcode_search_20000", benchBarcodeSearch)->UseManualTime()->Iterations(30);
    benchmark::RegisterBenchmark("commands/quick_sale_10_lines", benchQuickSale)->UseManualTime()->Iterations(5);
    // The second and third fields are benchmark names, the measured one and the one it is compared
    // with, and must be spelled as registered. The typed reference is measured here and is the
    // base of the two rows below.
    BenchTable::add({"typed reference -> POS.Insert, client share, 20,000 more articles",
                     "commands/reference_insert_20000", "network/pos_insertPOS_bare_post", std::nullopt, std::nullopt,
                     false, 50.0});
    BenchTable::add({"barcode -> search -> POS.Insert, client share, 20,000 more articles",
                     "commands/barcode_search_20000", "commands/reference_insert_20000", std::nullopt, std::nullopt,
                     false, 50.0});
    BenchTable::add({"Quick sale of 10 lines, client share, tap to preview", "commands/quick_sale_10_lines",
                     "commands/reference_insert_20000", std::nullopt, std::nullopt});
}
