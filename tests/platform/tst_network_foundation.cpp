/*
 * Tests the path from an HTTPS request to a widget against a local backend with scripted replies.
 * A coroutine posts, waits under a deadline and either returns the body or throws; the tests await
 * it directly or let a label load through the task runner. Time-outs, dropped connections and
 * refused certificates must stay distinguishable. The last test deletes the label while its
 * request is pending, so neither callback may run afterwards.
 */
#include "platform/async/deadline.h"
#include "platform/ui/task_runner.h"

#include "await_task.h"
#include "fake_backend.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace std::chrono_literals;

namespace NetworkFoundationTest {
// Built on first use, which falls inside a running test. A global object would be constructed
// before the application exists.
QNetworkAccessManager &network()
{
    static QNetworkAccessManager manager;
    return manager;
}

// The arguments are taken by value because the coroutine is suspended while the reply is pending;
// references to the caller's temporaries would dangle by then.
QCoro::Task<QByteArray> post(QUrl url, QByteArray body, std::chrono::milliseconds deadline)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    request.setRawHeader("SOAPAction", "urn:test/JQ");
    // The reply is released through deleteLater when the coroutine ends, also when it ends by an
    // exception, so it is not destroyed in the middle of its own signal.
    std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(network().post(request, body));
    co_await Async::finishWithin(reply.get(), deadline);
    // Qt reports HTTP error statuses here as well as connection failures, so a 500 reply throws
    // just as a dropped connection does.
    if (reply->error() != QNetworkReply::NoError) {
        throw std::runtime_error(reply->errorString().toStdString());
    }
    co_return reply->readAll();
}

// A screen that loads text into a label; the label must never be touched after deletion.
class LoadingLabel : public QLabel
{
public:
    int applied = 0;
    int failures = 0;
    void load(QUrl url)
    {
        // Both callbacks capture the label by raw pointer. The runner is given the label as its
        // first argument and must drop the callbacks once it is deleted.
        TaskRunner::run<QByteArray>(
            this, post(url, "<q/>", 5s),
            [this](QByteArray body) {
                ++applied;
                setText(QString::fromUtf8(body));
            },
            [this](std::exception_ptr) { ++failures; });
    }
};
} // namespace NetworkFoundationTest
using namespace NetworkFoundationTest;

class TestNetworkFoundation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this once before the first test function, so the trust is in place for every
    // request that follows.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void httpsRequestReturnsScriptedBodyAndIsRecorded()
    {
        FakeBackend backend;
        // The script is chosen by operation and action together, both of which appear in the body
        // posted below.
        backend.on(QStringLiteral("JQ"), QStringLiteral("Company.List"),
                   [](const FakeBackend::Request &) { return FakeBackend::Reply{200, "<ok>é</ok>"}; });
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><JQ>"
                                "<Action>Company.List</Action></JQ></soap:Body></soap:Envelope>";
        const auto outcome = awaitTask(post(backend.url(), body, 5s));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(*outcome.value, QByteArray("<ok>é</ok>"));
        QCOMPARE(backend.requests().size(), 1);
        const auto &seen = backend.requests().constFirst();
        QCOMPARE(seen.body, body);
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.path, QByteArray("/service.asmx"));
        QCOMPARE(seen.header("SOAPAction"), QByteArray("urn:test/JQ"));
        QCOMPARE(seen.operation, QStringLiteral("JQ"));
        QCOMPARE(seen.action, QStringLiteral("Company.List"));
    }

    void replySlowerThanTheDeadlineRaisesTimeOut()
    {
        FakeBackend backend;
        // The reply is set to arrive after 2000, far beyond the 150 ms allowed, so the deadline is
        // sure to run out first.
        backend.setFallback([](const FakeBackend::Request &) { return FakeBackend::Reply{200, "late", "text/xml", 2000}; });
        const auto outcome = awaitTask(post(backend.url(), "<q/>", 150ms));
        QVERIFY(outcome.errorAs<Async::DeadlineExceeded>().has_value());
    }

    void droppedConnectionIsNotATimeOut()
    {
        FakeBackend backend;
        backend.setFallback([](const FakeBackend::Request &) {
            FakeBackend::Reply reply;
            reply.drop = true;
            return reply;
        });
        // The deadline of 5 s is generous on purpose: the drop has to surface as the connection's
        // own error long before it.
        const auto outcome = awaitTask(post(backend.url(), "<q/>", 5s));
        QVERIFY(!outcome.ok());
        QVERIFY(!outcome.errorAs<Async::DeadlineExceeded>().has_value());
    }

    void untrustedCertificateIsRefused()
    {
        // A client that does not trust the test authority must not get through.
        FakeBackend backend;
        backend.setFallback([](const FakeBackend::Request &) { return FakeBackend::Reply{200, "secret"}; });
        // A manager of its own starts with no open connections or TLS sessions, so the handshake
        // really takes place with the strict settings.
        QNetworkAccessManager manager;
        QNetworkRequest request(backend.url());
        QSslConfiguration strict = QSslConfiguration::defaultConfiguration();
        // Replaces the list of accepted authorities with the system's, for this request only; the
        // default configuration is copied and stays as it was.
        strict.setCaCertificates(QSslConfiguration::systemCaCertificates());
        request.setSslConfiguration(strict);
        std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(manager.post(request, QByteArray("x")));
        QVERIFY(KivoTest::waitFor([&] { return reply->isFinished(); }, 5000));
        QCOMPARE(reply->error(), QNetworkReply::SslHandshakeFailedError);
        // The handshake fails before any HTTP is sent, so the backend must not have recorded a
        // request.
        QVERIFY(backend.requests().isEmpty());
    }

    void widgetDeletedWhileItsTaskWaitsIsNeverTouched_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("reply arrives after close") << false;
        QTest::newRow("failure arrives after close") << true;
    }

    void widgetDeletedWhileItsTaskWaitsIsNeverTouched()
    {
        QFETCH(bool, fail);
        FakeBackend backend;
        backend.setFallback([](const FakeBackend::Request &) {
            FakeBackend::Reply reply;
            reply.hold = true;
            return reply;
        });
        auto *label = new LoadingLabel;
        label->load(backend.url());
        // Once the backend holds the request, the task is known to be waiting. Deleting the label
        // earlier could end the test without ever reaching that state.
        QVERIFY(KivoTest::waitFor([&] { return backend.heldCount() == 1; }, 5000));
        delete label;
        // A 500 makes post() throw and aims at the failure callback, while a 200 aims at the one
        // that sets the text. Both would touch the label.
        backend.releaseHeld(fail ? FakeBackend::Reply{500, "boom"} : FakeBackend::Reply{200, "late text"});
        // Let the reply arrive and the task finish; a touch of the deleted label would crash
        // (or be reported by AddressSanitizer).
        QTest::qWait(300);
        QVERIFY(backend.requests().size() == 1);
    }
};

QTEST_MAIN(TestNetworkFoundation)
#include "test_wait.h"
#include "tst_network_foundation.moc"
