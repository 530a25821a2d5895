// A trading day on the cashier's day driver of the tests (the same client code: the sale
// workspace, its queue and its close), with an office write through the office service after
// every fifth sale, against the sample back end in-process: the resident memory after 100
// sales and after the last (nothing may leak per sale), and the wall time per sale, beside one
// sale's requests posted bare after the quiet wait the ticket keeps before its re-read. That
// wait is fixed (ClassicTicket::refreshDelayMs, 450 ms): the code has no knob to shorten it,
// so it stands in both figures; the close's own waits are shortened to 1 ms.
// The sample back end shares the process and its SQLite heap (page caches of every connection,
// growing with the database) is no part of the client: the row's figure is the resident memory
// less SQLite's own heap (sqlite3_memory_used), read after 100 sales, half way and at the end.
// The whole process's figure, SQLite's share and malloc's bytes in use are printed beside it.
// KIVO_BENCH_DAY_SALES sets the sales (default 1,000).
#include "bench_rows.h"
#include "bench_sale.h"
#include "bench_table.h"

#include "await_task.h"
#include "cashier_day.h"
#include "cashier_day_plan.h"
#include "close_sale_backend.h"
#include "sample_sign_in.h"

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_service.h"
#include "platform/data/one_shot_body.h"
#include "pos/sale/classic_ticket.h"
#include "pos/sale/close/classic_close_read_back.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <chrono>
#include <malloc.h>
#include <memory>
#include <sqlite3.h>

namespace {

// VmRSS of /proc/self/status, in kilobytes; 0 when it cannot be read.
qint64 dayResidentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

struct DayMemory
{
    qint64 residentKilobytes = 0;
    qint64 sqliteKilobytes = 0;
    qint64 heapKilobytes = 0;

    qint64 clientKilobytes() const { return residentKilobytes - sqliteKilobytes; }

    static DayMemory read()
    {
        DayMemory memory;
        memory.residentKilobytes = dayResidentKilobytes();
        // The Qt SQLite driver links the system's libsqlite3, so this is the back end's heap.
        memory.sqliteKilobytes = sqlite3_memory_used() / 1024;
        const struct mallinfo2 heap = mallinfo2();
        memory.heapKilobytes = qint64((heap.uordblks + heap.hblkhd) / 1024);
        return memory;
    }

    void report(benchmark::State &state, const char *when) const
    {
        state.counters[std::string("process_rss_") + when + "_kb"] = double(residentKilobytes);
        state.counters[std::string("sqlite_") + when + "_kb"] = double(sqliteKilobytes);
        state.counters[std::string("malloc_used_") + when + "_kb"] = double(heapKilobytes);
        state.counters[std::string("rss_") + when + "_kb"] = double(clientKilobytes());
    }
};

int daySales()
{
    const int asked = qEnvironmentVariableIntValue("KIVO_BENCH_DAY_SALES");
    return asked > 100 ? asked : 1000;
}

// The requests of the last sale, kept for the reference row.
QList<FakeBackend::Request> &dayLastSaleRequests()
{
    static QList<FakeBackend::Request> sent;
    return sent;
}

// One office write as the office's editors send it: a new customer under its own request id;
// the failure, or nothing.
std::string dayOfficeWrite(QuenzorService &service, const QuenzorSession &session, int n)
{
    Row fields{{QStringLiteral("Tipo_Entidade"), QStringLiteral("C")},
               {QStringLiteral("Nome"), QStringLiteral("Cliente da bancada %1").arg(n)}};
    return awaitTask(service.saveEntity(session, std::move(fields), true, QuenzorActionId::make())).what();
}

void benchDay(benchmark::State &state)
{
    FakeBackend::trustTestCertificateAuthority();
    ClassicCloseTimings timings;
    timings.confirmationWait = std::chrono::milliseconds(1);
    timings.fiscalWait = std::chrono::milliseconds(1);
    ClassicCloseTimings::setForTesting(timings);
    CloseSaleBackend backend;
    QNetworkAccessManager officeClient;
    QuenzorSession office;
    for (const QuenzorSession &session : officeSampleSessions(&officeClient, backend.backend.url())) {
        if (session.company.compare(backend.company, Qt::CaseInsensitive) == 0) {
            office = session;
        }
    }
    QuenzorService service(&officeClient, backend.backend.url());
    const int sales = daySales();
    for (auto _ : state) {
        CashierDay cashier(backend, CashierDay::Options{});
        if (const QString failure = cashier.start(); !failure.isEmpty()) {
            state.SkipWithError(qPrintable(failure));
            break;
        }
        const QList<CashierSale> day = CashierDayPlan::draw(1, cashier.articles(), sales, false);
        DayMemory early;
        DayMemory middle;
        const int halfway = (100 + sales) / 2;
        QElapsedTimer clock;
        int writes = 0;
        for (int i = 0; i < day.size(); ++i) {
            if (i == 100) {
                early = DayMemory::read();
                clock.start(); // the first hundred warm the caches and the heap
            }
            if (i == halfway) {
                middle = DayMemory::read(); // a plateau shows here
            }
            backend.backend.clearRequests();
            if (const QString failure = cashier.runSale(i, day.at(i)); !failure.isEmpty()) {
                state.SkipWithError(qPrintable(QStringLiteral("sale %1: %2").arg(i + 1).arg(failure)));
                break;
            }
            dayLastSaleRequests() = backend.backend.requests();
            cashier.forgetHistory();
            if (i % 5 == 4) {
                if (const std::string failure = dayOfficeWrite(service, office, ++writes); !failure.empty()) {
                    state.SkipWithError(("office write: " + failure).c_str());
                    break;
                }
            }
        }
        const DayMemory late = DayMemory::read();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9 / double(sales - 100));
        early.report(state, "early");
        middle.report(state, "mid");
        late.report(state, "late");
        state.counters["office_writes"] = writes;
    }
    backend.backend.clearRequests();
    ClassicCloseTimings::setForTesting(std::nullopt);
}

// The quiet wait before the re-read, then the last sale's requests posted bare, one after the
// other, each on a new client and as a body sent once.
void benchBareSale(benchmark::State &state)
{
    const QList<FakeBackend::Request> sent = dayLastSaleRequests();
    if (sent.isEmpty()) {
        state.SkipWithError("the day did not run");
        return;
    }
    FakeBackend backend;
    backend.useSampleBackend();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        bool fired = false;
        QTimer::singleShot(ClassicTicket::refreshDelayMs, [&fired] { fired = true; });
        bool ok = benchSpinUntil([&fired] { return fired; });
        for (const FakeBackend::Request &one : sent) {
            QNetworkRequest request(backend.url(QString::fromUtf8(one.path)));
            for (const auto &[name, value] : one.headers) {
                const QByteArray lower = name.toLower();
                if (lower == "soapaction" || lower == "content-type" || lower == "connection") {
                    request.setRawHeader(name, value);
                }
            }
            request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
            QNetworkAccessManager client;
            std::unique_ptr<QNetworkReply> reply(OneShotBody::post(client, request, one.body));
            ok = ok && benchSpinUntil([&reply] { return reply->isFinished(); });
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!ok) {
            state.SkipWithError("a bare request got no reply");
            break;
        }
    }
}

} // namespace

void registerDayBenchmarks()
{
    benchmark::RegisterBenchmark("day/sale", benchDay)->UseManualTime()->Iterations(1);
    benchmark::RegisterBenchmark("day/bare_sale_requests", benchBareSale)->UseManualTime()->Iterations(10);
    // Goal: the client's resident memory grows at most 5 % from the 100th sale to the last.
    BenchRow row{"day of 1,000 sales and 200 office writes: per sale", "day/sale", "day/bare_sale_requests",
                 std::nullopt, std::nullopt};
    row.maxResidentGrowthPercent = 5.0;
    BenchTable::add(row);
}
