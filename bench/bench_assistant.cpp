// Streamed assistant answers over HTTPS loopback: the client's reading of 10,000 and 100,000
// lines beside a bare read of the very same stream, and the larger size beside the smaller.
#include "bench_rows.h"
#include "bench_table.h"

#include "await_task.h"
#include "fake_backend.h"

#include "assistant/client/jq_ai_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <map>
#include <memory>

namespace {

// One server for the whole run; a streamed answer of each size, built once.
struct BenchAssistant
{
    FakeBackend backend;
    QNetworkAccessManager bareClient;
    std::map<int, SoapReply> replies;
    int lines = 0;

    BenchAssistant()
    {
        FakeBackend::trustTestCertificateAuthority();
        JqAiService::setEndpointsForTesting(backend.url(QString()), backend.url());
        backend.onPath(QStringLiteral("/"), [this](const SoapRequest &) { return replies.at(lines); });
        // The kept-alive connection closes while the application still exists (see the network
        // rows' fixture).
        qAddPostRoutine([] { instance().bareClient.clearConnectionCache(); });
    }

    static BenchAssistant &instance()
    {
        static BenchAssistant assistant;
        return assistant;
    }

    // Progress lines, then the final one, in chunks of about 64 KiB as a server would flush them.
    void prepare(int count)
    {
        lines = count;
        if (replies.count(count)) {
            return;
        }
        SoapReply reply{200, {}, "application/x-ndjson"};
        QByteArray chunk;
        for (int i = 0; i < count; ++i) {
            chunk += "data: {\"fim\":0,\"resposta\":\"A ler a linha " + QByteArray::number(i) + " dos dados\"}\n";
            if (chunk.size() >= 64 * 1024) {
                reply.chunks.append({0, std::exchange(chunk, QByteArray())});
            }
        }
        chunk += "data: {\"resposta\":\"Resposta final\",\"took_ms\":\"12\",\"request_id\":\"r\"}\ndata: [DONE]\n";
        reply.chunks.append({0, chunk});
        replies.emplace(count, reply);
    }
};

QuenzorSession benchAssistantSession()
{
    QuenzorSession session;
    session.sessionId = QStringLiteral("5f2b8c1e-0d3a-4b7e-9a61-2c4d8e9f0a1b");
    session.company = QStringLiteral("EMP1");
    session.user = QStringLiteral("ana");
    session.language = QStringLiteral("PT");
    return session;
}

template <int count>
void benchAssistantAsk(benchmark::State &state)
{
    BenchAssistant &bench = BenchAssistant::instance();
    bench.prepare(count);
    JqAiService service(bench.backend.url());
    for (auto _ : state) {
        int statuses = 0;
        const auto outcome = awaitTask(service.ask(benchAssistantSession(), QStringLiteral("Vendas?"), JqAiChoice{},
                                                   [&statuses](const QString &) { ++statuses; }));
        if (!outcome.ok() || outcome.value->answer != u"Resposta final" || statuses != count) {
            state.SkipWithError("the streamed answer was not read whole");
            break;
        }
        bench.backend.clearRequests();
    }
}

// The same request and stream, every byte read as it arrives and nothing done with it.
template <int count>
void benchAssistantBareRead(benchmark::State &state)
{
    BenchAssistant &bench = BenchAssistant::instance();
    bench.prepare(count);
    QNetworkRequest request(bench.backend.url(QString()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("x-ai-stream", "1");
    const QByteArray body = "{\"prompt\":\"Vendas?\"}";
    for (auto _ : state) {
        std::unique_ptr<QNetworkReply> reply(bench.bareClient.post(request, body));
        qsizetype read = 0;
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(),
                         [&read, &reply] { read += reply->readAll().size(); });
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished()) {
            loop.exec();
        }
        read += reply->readAll().size();
        if (reply->error() != QNetworkReply::NoError || read == 0) {
            state.SkipWithError("the bare read failed");
            break;
        }
        bench.backend.clearRequests();
    }
}

} // namespace

void registerAssistantBenchmarks()
{
    benchmark::RegisterBenchmark("assistant/ask_10000_lines", benchAssistantAsk<10000>)->UseRealTime();
    benchmark::RegisterBenchmark("assistant/bare_read_10000_lines", benchAssistantBareRead<10000>)->UseRealTime();
    benchmark::RegisterBenchmark("assistant/ask_100000_lines", benchAssistantAsk<100000>)->UseRealTime();
    benchmark::RegisterBenchmark("assistant/bare_read_100000_lines", benchAssistantBareRead<100000>)->UseRealTime();
    BenchTable::add({"assistant: streamed answer, 10,000 lines", "assistant/ask_10000_lines",
                     "assistant/bare_read_10000_lines", std::nullopt, std::nullopt, false, std::nullopt, 100.0});
    // Linear: ten times the lines may take ten times as long (and a tenth more for noise).
    BenchTable::add({"assistant: streamed answer, 100,000 vs 10,000 lines", "assistant/ask_100000_lines",
                     "assistant/ask_10000_lines", 11.0, std::nullopt});
    BenchTable::add({"assistant: streamed answer, 100,000 lines", "assistant/ask_100000_lines",
                     "assistant/bare_read_100000_lines", std::nullopt, std::nullopt});
}
