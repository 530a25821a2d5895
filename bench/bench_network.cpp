// The network path: an office request and two point-of-sale requests over HTTPS loopback,
// each beside a bare QNetworkAccessManager POST of the very bytes and headers it sent, to
// the same server.
#include "bench_rows.h"
#include "bench_table.h"

#include "await_task.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"
#include "pos_backend_fixture.h"

#include "models/quenzor_session.h"
#include "pos/models/global_data.h"
#include "pos/services/pos_service.h"
#include "services/quenzor_service.h"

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
    FakeBackend backend;
    QNetworkAccessManager officeClient;
    QNetworkAccessManager keptAliveClient;

    BenchNetwork()
    {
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
        backend.on(QStringLiteral("JQ"), QString(),
                   [rows](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply(rows); });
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
        const FakeBackend::Request &sent = backend.requests().constLast();
        body = sent.body;
        QNetworkRequest request(backend.url(QString::fromUtf8(sent.path)));
        for (const auto &[name, value] : sent.headers) {
            const QByteArray lower = name.toLower();
            if (lower == "soapaction" || lower == "content-type" || lower == "connection") {
                request.setRawHeader(name, value);
            }
        }
        return request;
    }
};

bool benchPost(QNetworkAccessManager &client, const QNetworkRequest &request, const QByteArray &body)
{
    std::unique_ptr<QNetworkReply> reply(client.post(request, body));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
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
    data.apiUrl = BenchNetwork::instance().backend.url().toString();
    return data;
}

void benchOfficeRequest(benchmark::State &state)
{
    BenchNetwork &network = BenchNetwork::instance();
    QuenzorService service(&network.officeClient, network.backend.url());
    for (auto _ : state) {
        const auto outcome = awaitTask(service.execute(benchOfficeSession(), QStringLiteral("Entity.Query"),
                                                       QStringLiteral("Cliente")));
        if (!outcome.ok() || outcome.value->size() != 20) {
            state.SkipWithError("the office request did not give its 20 rows");
            break;
        }
        network.backend.clearRequests();
    }
}

// Every exchange on one kept-alive client, as the office client does.
void benchOfficeBarePost(benchmark::State &state)
{
    BenchNetwork &network = BenchNetwork::instance();
    QuenzorService service(&network.officeClient, network.backend.url());
    if (!awaitTask(service.execute(benchOfficeSession(), QStringLiteral("Entity.Query"), QStringLiteral("Cliente")))
             .ok()) {
        state.SkipWithError("the office request failed");
        return;
    }
    QByteArray body;
    const QNetworkRequest request = network.lastRequest(body);
    for (auto _ : state) {
        if (!benchPost(network.keptAliveClient, request, body)) {
            state.SkipWithError("the bare POST failed");
            break;
        }
        network.backend.clearRequests();
    }
}

QCoro::Task<std::optional<QString>> benchPosInsert()
{
    return PosService::insertPOS(QStringLiteral("I"), benchPosSession(), QStringLiteral("5"), QStringLiteral("00"), 1,
                                 QStringLiteral("REF1"), QStringLiteral("1.0"));
}

QCoro::Task<std::optional<QString>> benchPosGetMesaTalao()
{
    return PosService::getMesaTalao(benchPosSession(), QStringLiteral("5"), false);
}

template <QCoro::Task<std::optional<QString>> (*request)()>
void benchPosRequest(benchmark::State &state)
{
    BenchNetwork &network = BenchNetwork::instance();
    for (auto _ : state) {
        const auto outcome = awaitTask(request());
        if (!outcome.ok() || !outcome.value->has_value()) {
            state.SkipWithError("the point-of-sale request gave no reply");
            break;
        }
        network.backend.clearRequests();
    }
}

// The point-of-sale transport opens a client per request and asks the server to close the
// connection; the reference does the same with the same bytes. `keptAlive` posts them on
// one client instead, without "Connection: close", to show what that rule costs.
template <QCoro::Task<std::optional<QString>> (*request)(), bool keptAlive>
void benchPosBarePost(benchmark::State &state)
{
    BenchNetwork &network = BenchNetwork::instance();
    if (!awaitTask(request()).ok()) {
        state.SkipWithError("the point-of-sale request failed");
        return;
    }
    QByteArray body;
    QNetworkRequest bare = network.lastRequest(body);
    if (keptAlive) {
        bare.setRawHeader("Connection", "keep-alive");
    }
    for (auto _ : state) {
        bool ok = false;
        if (keptAlive) {
            ok = benchPost(network.keptAliveClient, bare, body);
        } else {
            QNetworkAccessManager client;
            ok = benchPost(client, bare, body);
        }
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
    benchmark::RegisterBenchmark("network/office_execute_20_rows", benchOfficeRequest)->UseRealTime();
    benchmark::RegisterBenchmark("network/office_bare_post", benchOfficeBarePost)->UseRealTime();
    benchmark::RegisterBenchmark("network/pos_insertPOS", benchPosRequest<benchPosInsert>)->UseRealTime();
    benchmark::RegisterBenchmark("network/pos_insertPOS_bare_post", benchPosBarePost<benchPosInsert, false>)
        ->UseRealTime();
    benchmark::RegisterBenchmark("network/pos_getMesaTalao", benchPosRequest<benchPosGetMesaTalao>)->UseRealTime();
    benchmark::RegisterBenchmark("network/pos_getMesaTalao_bare_post", benchPosBarePost<benchPosGetMesaTalao, false>)
        ->UseRealTime();
    benchmark::RegisterBenchmark("network/pos_bare_post_kept_alive", benchPosBarePost<benchPosGetMesaTalao, true>)
        ->UseRealTime();
    BenchTable::add({"office request (execute, 20 rows)", "network/office_execute_20_rows", "network/office_bare_post",
                     1.2, std::nullopt});
    BenchTable::add({"pos insertPOS", "network/pos_insertPOS", "network/pos_insertPOS_bare_post", 1.2, std::nullopt});
    BenchTable::add({"pos getMesaTalao", "network/pos_getMesaTalao", "network/pos_getMesaTalao_bare_post", 1.2,
                     std::nullopt});
    BenchTable::add({"bare POST: client per request vs kept alive", "network/pos_getMesaTalao_bare_post",
                     "network/pos_bare_post_kept_alive", std::nullopt, std::nullopt});
}
