// A trading day on the cashier's day driver of the tests (the same client code: the sale
// workspace, its queue and its close), with an office write through the office service after
// every fifth sale, against the sample back end in-process: the resident memory after 100
// sales and after the last (nothing may leak per sale), and the wall time per sale, beside one
// sale's requests posted bare after the quiet wait the ticket keeps before its re-read. That
// wait is fixed (ClassicTicket::refreshDelayMs, 450 ms): the code has no knob to shorten it,
// so it stands in both figures; the close's own waits are shortened to 1 ms.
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
#include <memory>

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
        qint64 early = 0;
        QElapsedTimer clock;
        int writes = 0;
        for (int i = 0; i < day.size(); ++i) {
            if (i == 100) {
                early = dayResidentKilobytes();
                clock.start(); // the first hundred warm the caches and the heap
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
        const qint64 late = dayResidentKilobytes();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9 / double(sales - 100));
        state.counters["rss_early_kb"] = double(early);
        state.counters["rss_late_kb"] = double(late);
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
    // Goal: the resident memory grows at most 5 % from the 100th sale to the last.
    BenchRow row{"day of 1,000 sales and 200 office writes: per sale", "day/sale", "day/bare_sale_requests",
                 std::nullopt, std::nullopt};
    row.maxResidentGrowthPercent = 5.0;
    BenchTable::add(row);
}
