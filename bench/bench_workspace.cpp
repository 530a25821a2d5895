// The sale workspace's hot paths against the sample back end in-process: an article tap until
// the back end holds its POS.Insert, in turn with its bytes posted bare; a tap until the ticket
// panel shows the re-read; a tap and "Fechar" until their screen is painted, each in turn with
// its requests posted bare; the layout read of 20,000 articles and a category switch over it.
#include "bench_rows.h"
#include "bench_sale.h"
#include "bench_table.h"

#include "await_task.h"
#include "fake_backend.h"
#include "pos_backend_fixture.h"

#include "platform/data/one_shot_body.h"
#include "platform/ui/navigator.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/models/classic_article.h"
#include "pos/models/global_data.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_pos_screen_inputs.h"
#include "pos/sale/classic_ticket_panel_notifier.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/classic_workspace_pages.h"
#include "pos/sale/payment/classic_payment_screen.h"
#include "pos/sale/payment/classic_payment_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

namespace {

constexpr int layoutCategories = 100;
constexpr int layoutArticles = 20000;

// A layout of 20,000 articles in 100 categories, escaped in MobResult as the back end sends it.
QByteArray largeLayout()
{
    QString xml = QStringLiteral("<Familias>");
    const int perCategory = layoutArticles / layoutCategories;
    for (int c = 0; c < layoutCategories; ++c) {
        xml += QStringLiteral("<Codigo_Familia Codigo=\"F%1\" Descricao=\"Família %1\">").arg(c);
        for (int a = 0; a < perCategory; ++a) {
            xml += QStringLiteral("<Produto Codigo_Produto=\"A%1_%2\" Descricao_Produto=\"Artigo %1 %2\" Imagem=\"\"/>")
                       .arg(c)
                       .arg(a);
        }
        xml += QStringLiteral("</Codigo_Familia>");
    }
    xml += QStringLiteral("</Familias>");
    return PosBackendFixture::mobReply(FakeBackend::escape(xml)).body;
}

// One sample back end for the run: company "x" as the sample seeds it; the large layout is
// served in place of the sample's only while `largeLayout` is set.
struct BenchSale
{
    FakeBackend backend;
    QString session;
    bool large = false;
    QByteArray layoutBody = largeLayout();

    BenchSale()
    {
        FakeBackend::trustTestCertificateAuthority();
        session = backend.sampleSession();
        SampleBackend *sample = &backend.useSampleBackend();
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.XML"), [this, sample](const FakeBackend::Request &request) {
            return large ? FakeBackend::Reply{200, layoutBody, "text/xml; charset=utf-8"} : sample->handle(request);
        });
    }

    static BenchSale &instance()
    {
        static BenchSale sale;
        return sale;
    }

    GlobalData data() const { return benchSaleData(backend, session); }

    // A started workspace on the sample layout; none, with the row marked skipped, when it
    // did not start.
    std::unique_ptr<ClassicWorkspace> sampleWorkspace(benchmark::State &state)
    {
        large = false;
        std::unique_ptr<ClassicWorkspace> made = workspace();
        if (!made) {
            state.SkipWithError("the workspace did not start");
        }
        return made;
    }

    std::unique_ptr<ClassicWorkspace> workspace()
    {
        auto made = std::make_unique<ClassicWorkspace>(ClassicWorkspaceInputs{data(), PosTerminal::restaurante, {}, {}, {}, {}});
        made->resize(970, 600);
        made->show();
        ClassicWorkspace *ws = made.get();
        if (!benchSpinUntil([ws] { return !ws->isBusy() && !ws->terminal().categories().isEmpty(); })) {
            return nullptr;
        }
        return made;
    }
};

ClassicArticle benchArticle()
{
    return {QStringLiteral("BEB001"), QStringLiteral("Água 0,5 L"), QStringLiteral("BEB"), std::nullopt};
}

// Waits, outside the timing, until the queue is quiet and the re-read landed.
bool settle(ClassicWorkspace *workspace)
{
    return benchSpinUntil([workspace] { return workspace->ticket().pendingRequests() == 0; })
           && benchSpinUntil([workspace] { return !workspace->isBusy(); });
}

// Notes whether the ticket panel changed, from its start to its end.
class PanelWatch
{
public:
    explicit PanelWatch(ClassicWorkspace *workspace)
        : m_connection(QObject::connect(workspace->screen()->inputs().ticketPanel, &ClassicTicketPanelNotifier::changed,
                                        [this] { m_changed = true; }))
    {
    }
    ~PanelWatch() { QObject::disconnect(m_connection); }
    PanelWatch(const PanelWatch &) = delete;
    PanelWatch &operator=(const PanelWatch &) = delete;

    bool waitForChange()
    {
        return benchSpinUntil([this] { return m_changed; });
    }

private:
    bool m_changed = false;
    QMetaObject::Connection m_connection;
};

// From the moment of sending until the back end holds the request: the back end's own work
// on it would otherwise count in the figure.
class ReceivedClock
{
public:
    explicit ReceivedClock(FakeBackend &backend, QString action = QString())
        : m_connection(QObject::connect(&backend, &FakeBackend::requestReceived, [this, &backend, action] {
            if (m_receivedNs < 0 && (action.isEmpty() || backend.requests().constLast().action == action)) {
                m_receivedNs = m_clock.nsecsElapsed();
            }
        }))
    {
        m_clock.start();
    }
    ~ReceivedClock() { QObject::disconnect(m_connection); }
    ReceivedClock(const ReceivedClock &) = delete;
    ReceivedClock &operator=(const ReceivedClock &) = delete;

    bool waitForRequest() const
    {
        return benchSpinUntil([this] { return m_receivedNs >= 0; });
    }
    double seconds() const { return double(m_receivedNs) / 1e9; }

private:
    QElapsedTimer m_clock;
    qint64 m_receivedNs = -1;
    QMetaObject::Connection m_connection;
};

// A tap on an article until the back end holds its POS.Insert, in turn with the same bytes
// posted bare (on a new client and as a body sent once, as the transport does): the network's
// share. In turns, both see the shared machine alike.
void benchTapToInsert(benchmark::State &state)
{
    BenchSale &sale = BenchSale::instance();
    std::unique_ptr<ClassicWorkspace> workspace = sale.sampleWorkspace(state);
    if (!workspace) {
        return;
    }
    ClassicKeypad keypad;
    sale.backend.clearRequests();
    workspace->ticket().insert(benchArticle(), &keypad, QString());
    if (!benchSpinUntil([&sale] { return !sale.backend.requests().isEmpty(); }) || !settle(workspace.get())) {
        state.SkipWithError("the insert never reached the back end");
        return;
    }
    const FakeBackend::Request sent = sale.backend.requests().constFirst();
    QNetworkRequest request(sale.backend.url(QString::fromUtf8(sent.path)));
    for (const auto &[name, value] : sent.headers) {
        const QByteArray lower = name.toLower();
        if (lower == "soapaction" || lower == "content-type" || lower == "connection") {
            request.setRawHeader(name, value);
        }
    }
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    double last = 0;
    const auto tap = [&sale, &workspace, &keypad, &last] {
        sale.backend.clearRequests();
        PanelWatch reread(workspace.get());
        const ReceivedClock clock(sale.backend, QStringLiteral("POS.Insert"));
        workspace->ticket().insert(benchArticle(), &keypad, QString());
        const bool received = clock.waitForRequest();
        last = clock.seconds();
        // The delayed re-read lands before the next run, so it never competes with it.
        return received && reread.waitForChange() && settle(workspace.get());
    };
    const auto bare = [&sale, &request, &sent, &last] {
        sale.backend.clearRequests();
        const ReceivedClock clock(sale.backend);
        QNetworkAccessManager client;
        std::unique_ptr<QNetworkReply> reply(OneShotBody::post(client, request, sent.body));
        const bool received = clock.waitForRequest();
        last = clock.seconds();
        return received && benchSpinUntil([&reply] { return reply->isFinished(); });
    };
    const auto ownSeconds = [&last] { return last; };
    benchAlternate(state, {{"workspace/tap_to_insert_received", tap, 1, 0, true, {}, ownSeconds},
                           {"workspace/bare_post_to_received", bare, 1, 0, true, {}, ownSeconds}});
}

void benchTapToPanel(benchmark::State &state)
{
    BenchSale &sale = BenchSale::instance();
    std::unique_ptr<ClassicWorkspace> workspace = sale.sampleWorkspace(state);
    if (!workspace) {
        return;
    }
    ClassicKeypad keypad;
    for (auto _ : state) {
        PanelWatch repainted(workspace.get());
        workspace->ticket().insert(benchArticle(), &keypad, QString());
        const bool ok = repainted.waitForChange();
        if (ok) {
            workspace->screen()->repaint();
        }
        state.PauseTiming();
        if (!ok || !settle(workspace.get())) {
            state.SkipWithError("the ticket panel was never redrawn");
            break;
        }
        sale.backend.clearRequests();
        state.ResumeTiming();
    }
}

// The bytes of `sent` as a request of their own, with the headers the transport sets.
QNetworkRequest bareRequest(const FakeBackend &backend, const FakeBackend::Request &sent)
{
    QNetworkRequest request(backend.url(QString::fromUtf8(sent.path)));
    for (const auto &[name, value] : sent.headers) {
        const QByteArray lower = name.toLower();
        if (lower == "soapaction" || lower == "content-type" || lower == "connection") {
            request.setRawHeader(name, value);
        }
    }
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Posts each request bare, one after the other until its reply ends, each on a new client and
// as a body sent once: what the requests cost without the client around them.
bool postBare(BenchSale &sale, const QList<FakeBackend::Request> &sent)
{
    for (const FakeBackend::Request &one : sent) {
        QNetworkAccessManager client;
        std::unique_ptr<QNetworkReply> reply(OneShotBody::post(client, bareRequest(sale.backend, one), one.body));
        if (!benchSpinUntil([&reply] { return reply->isFinished(); }) || reply->error() != QNetworkReply::NoError) {
            return false;
        }
    }
    sale.backend.clearRequests();
    return true;
}

QString benchActions(const QList<FakeBackend::Request> &sent)
{
    QStringList actions;
    for (const FakeBackend::Request &one : sent) {
        actions.append(one.action);
    }
    return actions.join(QStringLiteral(", "));
}

// A tap until the new line is painted on the ticket panel (the re-read after the quiet wait
// landed and a frame drawn), in turn with the quiet wait and the same requests posted bare.
void benchTapToLinePainted(benchmark::State &state)
{
    BenchSale &sale = BenchSale::instance();
    std::unique_ptr<ClassicWorkspace> workspace = sale.sampleWorkspace(state);
    if (!workspace) {
        return;
    }
    ClassicKeypad keypad;
    QList<FakeBackend::Request> sent;
    const auto tap = [&sale, &workspace, &keypad, &sent] {
        sale.backend.clearRequests();
        PanelWatch reread(workspace.get());
        workspace->ticket().insert(benchArticle(), &keypad, QString());
        if (!reread.waitForChange()) {
            return false;
        }
        const QPixmap frame = workspace->screen()->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        // The tap's own requests: article images the sale screen fetches meanwhile are not.
        sent.clear();
        for (const FakeBackend::Request &one : sale.backend.requests()) {
            if (!one.action.isEmpty()) {
                sent.append(one);
            }
        }
        return true;
    };
    const auto settleTap = [&workspace] { settle(workspace.get()); };
    const auto bare = [&sale, &sent] {
        bool fired = false;
        QTimer::singleShot(ClassicTicket::refreshDelayMs, [&fired] { fired = true; });
        return benchSpinUntil([&fired] { return fired; }) && postBare(sale, sent);
    };
    benchAlternate(state, {{"workspace/tap_to_line_painted", tap, 1, 0, true, settleTap},
                           {"workspace/quiet_wait_and_tap_requests_bare", bare, 1, 0, true, {}}});
    if (!sent.isEmpty()) {
        qInfo("tap -> line painted, requests: %s", qPrintable(benchActions(sent)));
    }
}

// "Fechar" on a ticket with lines until the payment page, pushed on the window's navigator as
// the application does, is painted with its series read; in turn with the requests of the run
// just before posted bare.
void benchCloseToPayment(benchmark::State &state)
{
    BenchSale &sale = BenchSale::instance();
    sale.large = false;
    QWidget window;
    Navigator navigator(&window);
    QPointer<ClassicWorkspace> workspace = new ClassicWorkspace(
        ClassicWorkspaceInputs{sale.data(), PosTerminal::restaurante, {}, {}, defaultClassicWorkspacePages(), {}});
    navigator.resetTo(workspace);
    window.resize(1000, 640);
    window.show();
    ClassicKeypad keypad;
    if (!benchSpinUntil([&workspace] { return !workspace->isBusy() && !workspace->terminal().categories().isEmpty(); })) {
        state.SkipWithError("the workspace did not start");
        return;
    }
    workspace->ticket().insert(benchArticle(), &keypad, QString());
    if (!settle(workspace.data())) {
        state.SkipWithError("the ticket has no line to close");
        return;
    }
    QList<FakeBackend::Request> sent;
    const auto close = [&sale, &window, &navigator, &workspace, &keypad, &sent] {
        sale.backend.clearRequests();
        workspace->screen()->inputs().onAction(QStringLiteral("Fechar"), &keypad, QString());
        const bool shown = benchSpinUntil([&navigator] {
            auto *page = qobject_cast<ClassicPaymentScreen *>(navigator.topRoute());
            return page && page->isVisible() && !page->state()->document().seriesLoading();
        });
        if (!shown) {
            return false;
        }
        const QPixmap frame = window.grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        // The close's own requests: article images the sale screen fetches meanwhile are not.
        sent.clear();
        for (const FakeBackend::Request &one : sale.backend.requests()) {
            if (!one.action.isEmpty()) {
                sent.append(one);
            }
        }
        return true;
    };
    const auto back = [&navigator, &workspace] {
        navigator.pop(); // "Voltar"
        benchSpinUntil([&workspace] { return !workspace->isClosing() && !workspace->isBusy(); });
        settle(workspace.data());
    };
    const auto bare = [&sale, &sent] { return postBare(sale, sent); };
    benchAlternate(state, {{"workspace/close_to_payment_painted", close, 1, 0, true, back},
                           {"workspace/close_requests_bare", bare, 1, 0, true, {}}});
    if (!sent.isEmpty()) {
        qInfo("Fechar -> payment page painted, requests: %s", qPrintable(benchActions(sent)));
    }
}

// The deliberate wait before the re-read, alone: the floor of the row above.
void benchRefreshDelay(benchmark::State &state)
{
    for (auto _ : state) {
        bool fired = false;
        QTimer::singleShot(ClassicTicket::refreshDelayMs, [&fired] { fired = true; });
        benchSpinUntil([&fired] { return fired; });
    }
}

// A load of the layout in turn with its bare read: the layout request's own bytes posted bare
// and its reply read, without reading the layout, as the point-of-sale transport posts, on a
// client of its own that asks the server to close the connection (the network rows' reference
// does the same).
void benchLoadLayout(benchmark::State &state)
{
    BenchSale &sale = BenchSale::instance();
    sale.large = true;
    sale.backend.clearRequests();
    std::optional<QList<FakeBackend::Request>> sent;
    {
        ClassicPosRepository repository(sale.data());
        if (awaitTask(repository.loadLayout()).ok()) {
            sent = sale.backend.requestsFor(QStringLiteral("POS.XML"));
        }
    }
    if (!sent || sent->isEmpty()) {
        state.SkipWithError("the layout request was not sent");
        return;
    }
    const FakeBackend::Request layoutRequest = sent->first();
    QNetworkRequest request(sale.backend.url(QString::fromUtf8(layoutRequest.path)));
    for (const auto &[name, value] : layoutRequest.headers) {
        const QByteArray lower = name.toLower();
        if (lower == "soapaction" || lower == "content-type" || lower == "connection") {
            request.setRawHeader(name, value);
        }
    }
    const auto load = [&sale] {
        ClassicPosRepository repository(sale.data());
        return awaitTask(repository.loadLayout()).ok() && repository.categories().size() >= layoutCategories;
    };
    const auto bareRead = [&sale, &request, &layoutRequest] {
        QNetworkAccessManager client;
        std::unique_ptr<QNetworkReply> reply(client.post(request, layoutRequest.body));
        benchSpinUntil([&reply] { return reply->isFinished(); });
        return reply->error() == QNetworkReply::NoError && reply->readAll().size() >= sale.layoutBody.size() / 2;
    };
    const auto forget = [&sale] { sale.backend.clearRequests(); };
    benchAlternate(state, {{"workspace/load_layout_20000", load, 1, sale.layoutBody.size(), true, forget},
                           {"workspace/layout_bare_read", bareRead, 1, 0, true, forget}});
}

void benchCategorySwitch(benchmark::State &state)
{
    BenchSale &sale = BenchSale::instance();
    sale.large = true;
    std::unique_ptr<ClassicWorkspace> workspace = sale.workspace();
    if (!workspace || workspace->terminal().categories().size() < layoutCategories) {
        state.SkipWithError("the workspace did not start on the large layout");
        return;
    }
    int next = 0;
    for (auto _ : state) {
        workspace->chooseCategory(workspace->terminal().categories().at(++next % layoutCategories).code);
        workspace->screen()->repaint();
    }
}

// A redraw of the same category: what a switch costs beyond choosing the articles.
void benchRedraw(benchmark::State &state)
{
    BenchSale &sale = BenchSale::instance();
    sale.large = true;
    std::unique_ptr<ClassicWorkspace> workspace = sale.workspace();
    if (!workspace) {
        state.SkipWithError("the workspace did not start");
        return;
    }
    const QString code = workspace->terminal().categories().first().code;
    for (auto _ : state) {
        workspace->chooseCategory(code);
        workspace->screen()->repaint();
    }
}

} // namespace

void registerWorkspaceBenchmarks()
{
    benchmark::RegisterBenchmark("workspace/tap_and_bare_post_to_received", benchTapToInsert)
        ->UseRealTime()
        ->Iterations(50);
    benchmark::RegisterBenchmark("workspace/tap_to_panel_repaint", benchTapToPanel)->UseRealTime()->Iterations(5);
    benchmark::RegisterBenchmark("workspace/tap_to_line_painted_and_bare", benchTapToLinePainted)
        ->UseRealTime()
        ->Iterations(10);
    benchmark::RegisterBenchmark("workspace/close_to_payment_painted_and_bare", benchCloseToPayment)
        ->UseRealTime()
        ->Iterations(10);
    benchmark::RegisterBenchmark("workspace/refresh_delay", benchRefreshDelay)->UseRealTime()->Iterations(5);
    benchmark::RegisterBenchmark("workspace/load_layout_and_bare_read", benchLoadLayout)->UseRealTime()->Iterations(20);
    benchmark::RegisterBenchmark("workspace/category_switch_20000", benchCategorySwitch)->UseRealTime();
    benchmark::RegisterBenchmark("workspace/redraw_same_category", benchRedraw)->UseRealTime();
    BenchTable::add({"tap -> POS.Insert received (in-process)", "workspace/tap_to_insert_received",
                     "workspace/bare_post_to_received", std::nullopt, std::nullopt, false, std::nullopt, 5.0});
    BenchTable::add({"tap -> panel repaint after the re-read", "workspace/tap_to_panel_repaint",
                     "workspace/refresh_delay", 1.2, std::nullopt});
    // Goals: what the client adds to its requests (and to the quiet wait before the re-read).
    BenchTable::add({"tap -> line painted on the ticket panel", "workspace/tap_to_line_painted",
                     "workspace/quiet_wait_and_tap_requests_bare", std::nullopt, std::nullopt, false, std::nullopt,
                     50.0});
    BenchTable::add({"Fechar -> payment screen painted", "workspace/close_to_payment_painted",
                     "workspace/close_requests_bare", std::nullopt, std::nullopt, false, std::nullopt, 50.0});
    BenchTable::add({"loadLayout, 20,000 articles", "workspace/load_layout_20000", "workspace/layout_bare_read",
                     3.0, std::nullopt});
    BenchTable::add({"category switch, 20,000-article layout", "workspace/category_switch_20000",
                     "workspace/redraw_same_category", std::nullopt, std::nullopt, false, 50.0});
}
