// The network path: an office request and two point-of-sale requests over HTTPS loopback,
// each beside a bare QNetworkAccessManager POST of the very bytes and headers it sent, to
// the same server.
#include "bench_rows.h"
#include "bench_table.h"

#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "pos_backend_fixture.h"

#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"
#include "pos/models/global_data.h"
#include "pos/protocol/pos_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

namespace {

// One server for the whole run; its request log is cleared as it grows.
struct BenchNetwork
{
    // Declared first and so destroyed last: the server outlives both clients.
    FakeBackend backend;
    QNetworkAccessManager officeClient;
    // Bare posts have a client of their own, so they never borrow a connection opened by the
    // office client.
    QNetworkAccessManager keptAliveClient;

    BenchNetwork()
    {
        // Comes before any request, since the clients connect to the backend over HTTPS.
        FakeBackend::trustTestCertificateAuthority();
        QList<Row> rows;
        for (int i = 0; i < 20; ++i) {
            const QString n = QString::number(i + 1);
            rows.append(Row{{QStringLiteral("Codigo"), QStringLiteral("C") + n},
                            {QStringLiteral("Nome"), QStringLiteral("Cliente número ") + n},
                            {QStringLiteral("Contribuinte"), QStringLiteral("5012345") + n.rightJustified(2, u'0')},
                            {QStringLiteral("Morada"), QStringLiteral("Rua das Flores, ") + n},
                            {QStringLiteral("Localidade"), QStringLiteral("Lisboa")},
                            {QStringLiteral("Codigo_Postal"), QStringLiteral("1000-001")},
                            {QStringLiteral("Telefone"), QStringLiteral("210000000")},
                            {QStringLiteral("Email"), QStringLiteral("cliente") + n + QStringLiteral("@exemplo.pt")},
                            {QStringLiteral("Saldo"), QStringLiteral("1.234,50")},
                            {QStringLiteral("Ativo"), QStringLiteral("1")}});
        }
        // The handler holds its own copy of the rows, because the local list ends with the
        // constructor while requests arrive later. The office benchmark checks for exactly these
        // 20 rows.
        backend.on(QStringLiteral("JQ"), QString(),
                   [rows](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply(rows); });
        // The ticket's markup is written already escaped, so inside the reply it travels as text
        // and not as elements. It holds five lines of ticket 17.
        QByteArray ticket = "&lt;NewDataSet&gt;";
        for (int i = 1; i <= 5; ++i) {
            const QByteArray n = QByteArray::number(i);
            ticket += "&lt;Table&gt;&lt;Talao&gt;17&lt;/Talao&gt;&lt;Numero_Linha&gt;" + n
                      + "&lt;/Numero_Linha&gt;&lt;Referencia&gt;REF" + n
                      + "&lt;/Referencia&gt;&lt;Descricao&gt;Artigo " + n
                      + "&lt;/Descricao&gt;&lt;Quantidade&gt;1&lt;/Quantidade&gt;&lt;Valor_Linha_Total&gt;1,50"
                        "&lt;/Valor_Linha_Total&gt;&lt;/Table&gt;";
        }
        ticket += "&lt;/NewDataSet&gt;";
        backend.on(QStringLiteral("Mob"), QString(),
                   [ticket](const FakeBackend::Request &) { return PosBackendFixture::mobReply(ticket); });
    }

    // The server and clients are built on first use. The second static exists only so that its
    // initialiser adds the closing routine once. When that routine calls instance() again, both
    // statics are already set, so it gets the same network and adds nothing.
    static BenchNetwork &instance()
    {
        static BenchNetwork network;
        static const bool closing = [] {
            // The kept-alive connections close while the application still exists: closed later,
            // with the clients at the end of the process, their TLS sockets look for an
            // application that is gone and warn of a connection to nothing.
            qAddPostRoutine([] {
                instance().officeClient.clearConnectionCache();
                instance().keptAliveClient.clearConnectionCache();
            });
            return true;
        }();
        Q_UNUSED(closing);
        return network;
    }

    // The bytes and headers of the last request, to post again bare.
    QNetworkRequest lastRequest(QByteArray &body) const
    {
        // The log must hold at least one request. Callers therefore send one through the real
        // client first, and call this before anything clears the log.
        const FakeBackend::Request &sent = backend.requests().constLast();
        body = sent.body;
        QNetworkRequest request(backend.url(QString::fromUtf8(sent.path)));
        // Only the three headers that shape the request are copied; QNetworkAccessManager supplies
        // the likes of Host and Content-Length itself. Names are compared in lower case because
        // HTTP header names ignore case. Carrying over "connection" makes the bare post close or
        // keep its connection as the original did.
        for (const auto &[name, value] : sent.headers) {
            const QByteArray lower = name.toLower();
            if (lower == "soapaction" || lower == "content-type" || lower == "connection") {
                request.setRawHeader(name, value);
            }
        }
        return request;
    }
};

// Posts and waits in a local event loop, so the caller sees a plain blocking call. Success needs
// both no network error and a body that is not empty. The reply is deleted on return, before the
// caller can destroy the client.
bool benchPost(QNetworkAccessManager &client, const QNetworkRequest &request, const QByteArray &body)
{
    std::unique_ptr<QNetworkReply> reply(client.post(request, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Without this check, a reply that had already finished would leave the loop waiting for a
    // signal that had gone by.
    if (!reply->isFinished()) {
        loop.exec();
    }
    return reply->error() == QNetworkReply::NoError && !reply->readAll().isEmpty();
}

QuenzorSession benchOfficeSession()
{
    QuenzorSession session;
    session.sessionId = QStringLiteral("5f2b8c1e-0d3a-4b7e-9a61-2c4d8e9f0a1b");
    session.company = QStringLiteral("EMP1");
    session.user = QStringLiteral("ana");
    session.language = QStringLiteral("PT");
    return session;
}

GlobalData benchPosSession()
{
    GlobalData data;
    data.empresa = QStringLiteral("EMP1");
    data.sessao = QStringLiteral("0f8fa1c2-9d3e-4b7a-8c6d-112233445566");
    data.lingua = QStringLiteral("PT");
    data.utilizador = QStringLiteral("ana");
    // The point-of-sale calls are handed no client or server, only this session, so the address
    // here is what leads them to the local backend. Calling this also starts the server if nothing
    // has used it yet.
    data.apiUrl = BenchNetwork::instance().backend.url().toString();
    return data;
}

// The office request in turns with its reference, the same bytes posted bare on the same
// kind of kept-alive client, as the office client posts them.
void benchOfficeRequestInTurns(benchmark::State &state)
{
    BenchNetwork &network = BenchNetwork::instance();
    QuenzorService service(&network.officeClient, network.backend.url());
    // This untimed request checks that the path works, opens the connection, and leaves in the log
    // the request that the bare post will repeat.
    if (!awaitTask(service.execute(benchOfficeSession(), QStringLiteral("Entity.Query"), QStringLiteral("Cliente")))
             .ok()) {
        state.SkipWithError("the office request failed");
        return;
    }
    QByteArray body;
    const QNetworkRequest request = network.lastRequest(body);
    const auto throughClient = [&service] {
        const auto outcome = awaitTask(service.execute(benchOfficeSession(), QStringLiteral("Entity.Query"),
                                                       QStringLiteral("Cliente")));
        // The exact row count ties the timing to a complete read of the reply; a shorter result
        // counts as a failure.
        return outcome.ok() && outcome.value->size() == 20;
    };
    // Capturing by reference is enough, since the turns are run before this function returns.
    const auto barePost = [&network, &request, &body] { return benchPost(network.keptAliveClient, request, body); };
    // Clearing the log does not disturb the bare post, whose request and body were copied out of
    // it beforehand.
    const auto forget = [&network] { network.backend.clearRequests(); };
    benchAlternate(state, {{"network/office_execute_20_rows", throughClient, 1, 0, true, forget},
                           {"network/office_bare_post", barePost, 1, 0, true, forget}});
}

QCoro::Task<std::optional<QString>> benchPosInsert()
{
    // The task is passed on without being awaited, so the caller decides when to wait. Each call
    // makes a new task, which lets one function pointer serve for the first request and all the
    // timed ones.
    return PosService::insertPOS(QStringLiteral("I"), benchPosSession(), QStringLiteral("5"), QStringLiteral("00"), 1,
                                 QStringLiteral("REF1"), QStringLiteral("1.0"));
}

QCoro::Task<std::optional<QString>> benchPosGetMesaTalao()
{
    return PosService::getMesaTalao(benchPosSession(), QStringLiteral("5"), false);
}

using BenchPosRequest = QCoro::Task<std::optional<QString>> (*)();

// The request through the point-of-sale client in turns with its reference, so that both see
// the machine alike: the same bytes posted bare, on a client of its own that asks the server to
// close the connection, as the point-of-sale transport does.
void benchPosRequestInTurns(benchmark::State &state, BenchPosRequest request, const std::string &name)
{
    BenchNetwork &network = BenchNetwork::instance();
    // As with the office request, one untimed call comes first to prove the path and to put the
    // request to be copied in the log.
    if (!awaitTask(request()).ok()) {
        state.SkipWithError("the point-of-sale request failed");
        return;
    }
    QByteArray body;
    const QNetworkRequest bare = network.lastRequest(body);
    const auto throughClient = [request] {
        const auto outcome = awaitTask(request());
        // Two levels are checked: the task must have ended well, and the optional inside it must
        // hold a reply.
        return outcome.ok() && outcome.value->has_value();
    };
    const auto barePost = [&bare, &body] {
        // The client is created inside the measured call, so opening a connection, TLS handshake
        // included, is part of every bare post.
        QNetworkAccessManager client;
        return benchPost(client, bare, body);
    };
    const auto forget = [&network] { network.backend.clearRequests(); };
    // For the name network/pos_insertPOS the two series are that name and
    // network/pos_insertPOS_bare_post. The table rows refer to these, not to the registered name
    // ending in _and_bare_post.
    benchAlternate(state, {{name, throughClient, 1, 0, true, forget}, {name + "_bare_post", barePost, 1, 0, true, forget}});
}

// The point-of-sale request's bytes posted on one kept-alive client, without "Connection:
// close", to show what opening a client per request costs.
void benchPosKeptAlivePost(benchmark::State &state)
{
    BenchNetwork &network = BenchNetwork::instance();
    if (!awaitTask(benchPosGetMesaTalao()).ok()) {
        state.SkipWithError("the point-of-sale request failed");
        return;
    }
    QByteArray body;
    QNetworkRequest bare = network.lastRequest(body);
    // Replaces the copied "Connection" value; otherwise the server would still be asked to close
    // after each post and nothing would be reused.
    bare.setRawHeader("Connection", "keep-alive");
    for (auto _ : state) {
        const bool ok = benchPost(network.keptAliveClient, bare, body);
        if (!ok) {
            state.SkipWithError("the bare POST failed");
            break;
        }
        network.backend.clearRequests();
    }
}

} // namespace

void registerNetworkBenchmarks()
{
    // Most of a request is spent waiting on sockets, which CPU time leaves out, so these
    // benchmarks go by wall-clock time. The count is fixed at 30 iterations instead of being
    // chosen by the library.
    benchmark::RegisterBenchmark("network/office_execute_20_rows_and_bare_post", benchOfficeRequestInTurns)
        ->UseRealTime()
        ->Iterations(30);
    benchmark::RegisterBenchmark("network/pos_insertPOS_and_bare_post",
                                 [](benchmark::State &state) {
                                     benchPosRequestInTurns(state, benchPosInsert, "network/pos_insertPOS");
                                 })
        ->UseRealTime()
        ->Iterations(30);
    benchmark::RegisterBenchmark("network/pos_getMesaTalao_and_bare_post",
                                 [](benchmark::State &state) {
                                     benchPosRequestInTurns(state, benchPosGetMesaTalao, "network/pos_getMesaTalao");
                                 })
        ->UseRealTime()
        ->Iterations(30);
    // No iteration count is set here, so Google Benchmark picks one itself.
    benchmark::RegisterBenchmark("network/pos_bare_post_kept_alive", benchPosKeptAlivePost)->UseRealTime();
    BenchTable::add({"office request (execute, 20 rows)", "network/office_execute_20_rows", "network/office_bare_post",
                     1.2, std::nullopt});
    BenchTable::add({"pos insertPOS", "network/pos_insertPOS", "network/pos_insertPOS_bare_post", 1.2, std::nullopt});
    BenchTable::add({"pos getMesaTalao", "network/pos_getMesaTalao", "network/pos_getMesaTalao_bare_post", 1.2,
                     std::nullopt});
    // Takes the bare post already measured beside getMesaTalao as its first side. Both sides send
    // the same kind of request, so the difference lies in how the connection is handled.
    BenchTable::add({"bare POST: client per request vs kept alive", "network/pos_getMesaTalao_bare_post",
                     "network/pos_bare_post_kept_alive", std::nullopt, std::nullopt});
}
