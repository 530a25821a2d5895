// A close is settled only by an answer its reader recognises: an acknowledged partial close by
// its acknowledgement, a whole close by the service's own reply, never by a gateway's page. A
// close this computer cannot keep a record of goes only once the cashier agreed, one at a time.
#include "pos/models/pos_whole_close_request.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/protocol/close/pos_close_record_unavailable_exception.h"
#include "pos/protocol/close/pos_close_uncertain_exception.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/shared_functions.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

GlobalData settlingData(const FakeBackend &backend)
{
    GlobalData data;
    data.empresa = QStringLiteral("EMP1");
    data.sessao = QStringLiteral("0f8fa1c2-9d3e-4b7a-8c6d-112233445566");
    data.apiUrl = backend.url().toString();
    return data;
}

// A partial close of `ticket` to the session's back end, acknowledged by any OK naming its id.
QCoro::Task<QString> settlingPartial(GlobalData data, QString ticket)
{
    PosCloseAttemptStore::Attempt attempt;
    attempt.buildBody = [data, ticket](const QString &requestId) {
        PosElements elements;
        elements.append({QStringLiteral("Action"), QStringLiteral("POS.PartialClose")});
        elements.append({QStringLiteral("Version"), QStringLiteral("1.0")});
        elements.append({QStringLiteral("Query"), ticket});
        elements.append({QStringLiteral("Talao"), ticket});
        elements.append({QStringLiteral("Linhas"), QStringLiteral("1:1")});
        return PosService::fullEnvelope(data.sessao, requestId, elements);
    };
    attempt.isValid = [](const QString &reply, const QString &requestId) {
        return reply.contains(QStringLiteral("<Status>OK</Status>"))
            && reply.contains(QStringLiteral("<ComId>") + requestId + QStringLiteral("</ComId>"));
    };
    attempt.snapshot = QStringLiteral("first line");
    attempt.session = data;
    attempt.newComId = [data]() { return PosService::newComId(data); };
    attempt.ticket = ticket;
    const std::optional<QUrl> endpoint = PosService::apiOverride(data);
    attempt.sender = [endpoint](QString body) {
        return SharedFunctions::soapPost(PosService::soapAction(), std::move(body), endpoint);
    };
    PosCloseAttemptStore store;
    co_return co_await store.send(std::move(attempt));
}

QCoro::Task<QString> settlingWholeId(GlobalData data, QString ticket, QString content)
{
    PosCloseAttemptStore::WholeClose close;
    close.session = data;
    close.ticket = ticket;
    close.content = content;
    close.request = QStringLiteral("{\"table\":\"5\"}");
    close.newComId = [data]() { return PosService::newComId(data); };
    PosCloseAttemptStore store;
    co_return co_await store.wholeCloseId(std::move(close));
}

// While it lives, the outbox's folder is a plain file, as on a full or read-only disk.
class SettlingBlockedOutbox
{
public:
    SettlingBlockedOutbox()
        : m_saved(WriteOutbox::filePath())
    {
        QFile blocker(m_dir.filePath(QStringLiteral("data")));
        blocker.open(QIODevice::WriteOnly);
        blocker.write("not a folder");
        WriteOutbox::closeForTesting();
        WriteOutbox::useFileForTesting(m_dir.filePath(QStringLiteral("data/outbox.sqlite")));
    }
    ~SettlingBlockedOutbox()
    {
        WriteOutbox::closeForTesting();
        WriteOutbox::useFileForTesting(m_saved);
    }
    SettlingBlockedOutbox(const SettlingBlockedOutbox &) = delete;
    SettlingBlockedOutbox &operator=(const SettlingBlockedOutbox &) = delete;

private:
    QTemporaryDir m_dir;
    QString m_saved;
};

} // namespace

class TestPosCloseSettling : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { resetPosTestEnvironment(m_fakes); }

    // The first part of a table was acknowledged, and its document may never be read back
    // (fiscal data late, the page left, a restart): the rest of the table closes all the same.
    void theRestClosesAfterAnAcknowledgedPartialClose_data()
    {
        QTest::addColumn<bool>("keptByAnEarlierVersion"); // the row an earlier version kept until the read
        QTest::newRow("acknowledged now") << false;
        QTest::newRow("acknowledgement kept by an earlier version") << true;
    }

    void theRestClosesAfterAnAcknowledgedPartialClose()
    {
        QFETCH(bool, keptByAnEarlierVersion);
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        const GlobalData data = settlingData(backend);
        const WriteOutbox box = PosCloseAttemptStore::outbox(data);
        if (keptByAnEarlierVersion) {
            OutboxWrite row;
            row.record = PosCloseAttemptStore::recordName(QStringLiteral("2001"));
            row.action = PosCloseAttemptStore::partialAction;
            row.comId = QStringLiteral("C1");
            row.request = PosCloseAttemptStore::recordText(QStringLiteral("ab"), QStringLiteral("C1"));
            row.stamp = QStringLiteral("<Status>OK</Status><ComId>C1</ComId>");
            QCOMPARE(box.keep(row), WriteOutbox::Kept::kept);
        } else {
            const auto part = awaitTask(settlingPartial(data, QStringLiteral("2001")));
            QVERIFY2(part.ok(), part.what().c_str());
            QCOMPARE(ledger.state().issuedTickets, 1);
            QVERIFY(box.all().isEmpty()); // settled by its acknowledgement
        }
        const auto whole = awaitTask(settlingWholeId(data, QStringLiteral("2001"), QStringLiteral("rest of 2001")));
        QVERIFY2(whole.ok(), whole.what().c_str());
        const auto again = awaitTask(settlingWholeId(data, QStringLiteral("2001"), QStringLiteral("rest of 2001")));
        QCOMPARE(*again.value, *whole.value);
        QVERIFY(box.all(PosCloseAttemptStore::partialAction).isEmpty());
    }

    // An unanswered partial close still holds the rest of the table back: it may have issued.
    void anUnansweredPartialCloseStillHoldsTheRest()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        ledger.loseNextReplies(1);
        const GlobalData data = settlingData(backend);
        QVERIFY(!awaitTask(settlingPartial(data, QStringLiteral("2001"))).ok());
        const auto whole = awaitTask(settlingWholeId(data, QStringLiteral("2001"), QStringLiteral("rest of 2001")));
        QVERIFY(whole.errorAs<PosCloseUncertainException>().has_value());
    }

    // The data folder cannot hold the outbox: neither close goes before the cashier agreed,
    // nothing is sent, and the sentence says what to do; agreed, one close goes, the next asks.
    void aCloseThatCannotBeKeptWaitsForTheCashier_data()
    {
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole close") << true;
        QTest::newRow("partial close") << false;
    }

    void aCloseThatCannotBeKeptWaitsForTheCashier()
    {
        QFETCH(bool, whole);
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        const GlobalData data = settlingData(backend);
        const SettlingBlockedOutbox blocked;
        const auto attempt = [&] {
            return whole ? awaitTask(settlingWholeId(data, QStringLiteral("1001"), QStringLiteral("close 1001")))
                         : awaitTask(settlingPartial(data, QStringLiteral("1001")));
        };
        const auto refused = attempt();
        QVERIFY(refused.errorAs<PosCloseRecordUnavailableException>().has_value());
        QVERIFY2(QString::fromStdString(refused.what()).contains(QStringLiteral("Liberte espaço no disco ou verifique a "
                                                                                "pasta de dados do programa")),
                 refused.what().c_str());
        QVERIFY(backend.requests().isEmpty());

        PosCloseAttemptStore::sendNextUnrecorded(data, QStringLiteral("1001"));
        const auto agreed = attempt();
        QVERIFY2(agreed.ok(), agreed.what().c_str());
        QVERIFY(!agreed.value->isEmpty());
        QCOMPARE(backend.requests().size(), whole ? 0 : 1);
        QVERIFY(PosCloseAttemptStore::outbox(data).all().isEmpty());

        QVERIFY(attempt().errorAs<PosCloseRecordUnavailableException>().has_value());
    }

    // What a whole close's reply must be to settle it: the service's own SOAP answer, an
    // acknowledgement or a refusal; a gateway's error page says nothing of the close.
    void aWholeCloseSettlesOnlyOnTheServicesAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a proxy's 502 page") << 502 << QByteArray("<html><body><h1>502 Bad Gateway</h1></body></html>") << true;
        QTest::newRow("a proxy's 504 page") << 504 << QByteArray("<html><head><title>504 Gateway Time-out</title></head></html>")
                                            << true;
        QTest::newRow("a 503 in plain text") << 503 << QByteArray("Service Unavailable") << true;
        QTest::newRow("the service's acknowledgement") << 200 << QByteArray() << false;
        QTest::newRow("the service's fault") << 500
                                             << QByteArray("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                                           "<soap:Body><soap:Fault><faultstring>Talão fechado</faultstring>"
                                                           "</soap:Fault></soap:Body></soap:Envelope>")
                                             << false;
    }

    void aWholeCloseSettlesOnlyOnTheServicesAnswer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, kept);
        FakeBackend backend;
        backend.setFallback([status, body](const FakeBackend::Request &request) {
            if (status == 200) {
                return PosBackendFixture::mobReply("<Table><Status>OK</Status><ComId>" + FakeBackend::escape(request.comId)
                                                   + "</ComId></Table>");
            }
            return FakeBackend::Reply{status, body, status == 500 ? "text/xml; charset=utf-8" : "text/html"};
        });
        const GlobalData data = settlingData(backend);
        PosWholeCloseRequest request;
        request.table = QStringLiteral("5");
        request.documentType = QStringLiteral("FS");
        request.amount = QStringLiteral("7.20");
        const auto reply = awaitTask(PosService::closePOS(
            QStringLiteral("0"), QString(), data, QStringLiteral("FS"), QString(), QString(), QString(), QString(),
            QStringLiteral("N"), QString(), QString(), QStringLiteral("A"), QStringLiteral("3001"), request));
        QVERIFY2(reply.ok(), reply.what().c_str());
        QCOMPARE(reply.value->has_value(), !kept);
        QCOMPARE(PosCloseAttemptStore::unansweredWholeCloses(data).size(), kept ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestPosCloseSettling)
#include "tst_pos_close_settling.moc"
