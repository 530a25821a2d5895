// What outside bytes may cost the sample back end: nesting, a request in pieces or too large,
// slow or too many clients, the database's mode, idle sessions.
#include "fake_backend.h"
#include "http_request_framing.h"
#include "http_request_head.h"
#include "sample_backend.h"
#include "soap_reply.h"
#include "soap_request.h"

#include "soap_test_rows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Doubles as the ordinary request that shows a back end still serves after it has been strained.
const QByteArray signInOperation =
    "<Access><Username>demo</Username><Password>demo</Password><IP>Mobile</IP><Programa>POS</Programa></Access>";

// `depth` elements, one inside the other, inside the operation; `text` in the innermost.
QByteArray nestedEnvelope(int depth, const QByteArray &text = "x")
{
    QByteArray inner;
    // Each level takes 7 bytes, 3 to open and 4 to close, so 60,000 levels reserve 420,000 bytes
    // and the text in one allocation.
    inner.reserve(depth * 7 + text.size());
    for (int i = 0; i < depth; ++i) {
        inner += "<a>";
    }
    inner += text;
    for (int i = 0; i < depth; ++i) {
        inner += "</a>";
    }
    // JQ and the envelope add levels of their own, so the real nesting is a little more than
    // `depth`. Session stands before the nested part, which makes the latter the last child of JQ.
    return SoapReply::envelope("<JQ><Session>s</Session>" + inner + "</JQ>");
}

// Posts `body` to the fake back end and waits for the whole reply.
std::unique_ptr<QNetworkReply> post(QNetworkAccessManager &client, const FakeBackend &backend, const QByteArray &body)
{
    QNetworkRequest request(backend.url());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml; charset=utf-8"));
    // The reply is handed back while still in flight; the caller runs the event loop until
    // isFinished. It is also a child of `client`, so callers declare the client first and the
    // reply is destroyed before it.
    return std::unique_ptr<QNetworkReply>(client.post(request, body));
}

// A TLS connection to the fake back end that has sent nothing yet.
std::unique_ptr<QSslSocket> idleConnection(const FakeBackend &backend)
{
    auto socket = std::make_unique<QSslSocket>();
    // Returns before the handshake, which goes on in the event loop; a caller that means to write
    // waits for encrypted first.
    socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), backend.port());
    return socket;
}

// The session of company "x" after signing in on the sample back end.
QString sessionOf(SampleBackend &backend)
{
    const SoapReply reply = backend.handle(parsedRequest(SoapReply::envelope(signInOperation)));
    const qsizetype start = reply.body.indexOf("<Sessao>");
    const qsizetype end = reply.body.indexOf("</Sessao>", start);
    // The opening tag is 8 bytes long. With it at 0 and the closing tag at 10, the session is the
    // 2 bytes from 8 on. A missing tag gives an empty string, which callers check for.
    return start < 0 || end < 0 ? QString() : QString::fromUtf8(reply.body.mid(start + 8, end - start - 8));
}

// The smallest request that depends on a session, used to see whether the back end still accepts
// it. The session is escaped because it is placed inside XML.
SoapReply companyList(SampleBackend &backend, const QString &session)
{
    return backend.handle(parsedRequest(SoapReply::envelope(
        "<JQ><Session>" + SoapReply::escape(session) + "</Session><job><xml><Action>Company.List</Action>"
        "<Version>1.0</Version></xml></job></JQ>")));
}

} // namespace

// The tests enter at different depths: parsing and framing are checked on bytes alone, the
// database and sessions through SampleBackend::handle without a network, and deadlines, caps and
// recovery over TLS through FakeBackend. Each test builds the objects it needs, so neither order
// nor leftovers matter between them.
class TestBackendLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, so the TLS clients opened later accept the fake back end's
    // certificate.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void nestingIsBounded_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("wellFormed");

        // The rows bracket the limit without pinning it: it may move as long as 200 levels pass
        // and 300 do not, with the envelope's own levels counted in.
        QTest::newRow("an ordinary request") << 3 << true;
        QTest::newRow("deep, within the limit") << 200 << true;
        QTest::newRow("just past the limit") << 300 << false;
        QTest::newRow("60,000 levels") << 60000 << false;
    }

    void nestingIsBounded()
    {
        QFETCH(int, depth);
        QFETCH(bool, wellFormed);
        const SoapRequest request = parsedRequest(nestedEnvelope(depth));
        QCOMPARE(request.wellFormed, wellFormed);
        // Expected for refused requests too: JQ opens before the deep part, so its name is known
        // by the time the limit is hit.
        QCOMPARE(request.operation, QStringLiteral("JQ"));
    }

    // Each element keeps its own text: a deep request does not copy its text into every level.
    void textStaysWithItsElement()
    {
        // Copied into each of 200 levels, these 64 KiB would come to 12.5 MiB.
        const QByteArray text(64 * 1024, 'y');
        const SoapRequest request = parsedRequest(nestedEnvelope(200, text));
        QVERIFY(request.wellFormed);
        const SoapNode *node = &request.job;
        int levels = 0;
        while (!node->children.isEmpty()) {
            // Leaves room for a few stray characters but not for a copy of the 65,536.
            QVERIFY(node->text.size() < 16);
            // The last child, because JQ holds Session before the nested elements; the first child
            // would end the walk there.
            node = &node->children.constLast();
            ++levels;
        }
        QCOMPARE(levels, 200); // the operation, then 199 <a> with a child
        // The text is ASCII, so its length is the same in bytes and in characters.
        QCOMPARE(node->text.size(), text.size());
    }

    void actionEscapedBelowTheOperationIsStillFound()
    {
        // The escaped markup reaches the parser as the text of the xml element, not as a child, so
        // the action has to be looked for inside that text as well.
        const SoapRequest request = parsedRequest(SoapReply::envelope(
            "<JQ><Session>s</Session><job><xml>&lt;Action&gt;Company.List&lt;/Action&gt;</xml></job></JQ>"));
        QVERIFY(request.wellFormed);
        QCOMPARE(request.action, QStringLiteral("Company.List"));
    }

    void aRequestReadsTheSameHoweverItIsCut_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<int>("status"); // 0 when the request is read, -1 while more is awaited
        QTest::addColumn<QString>("action");
        const QByteArray body = SoapReply::envelope(
            "<JQ><Session>s</Session><job><xml><Action>Company.List</Action></xml></job></JQ>");
        // Ends right after the header's name, so that each row supplies its own length and the
        // blank line.
        const QByteArray head = "POST /service.asmx HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: ";
        const QByteArray length = QByteArray::number(body.size());
        const QString action = QStringLiteral("Company.List");
        QTest::newRow("a request") << head + length + "\r\n\r\n" + body << 0 << action;
        // What follows the declared length belongs to no body and must change neither the state
        // nor the action.
        QTest::newRow("bytes after it") << head + length + "\r\n\r\n" + body + "POST /" << 0 << action;
        // An unreadable length counts as no body: the request is whole once its head ends, and the
        // body that follows yields no action.
        QTest::newRow("a length that does not read: no body") << head + "many\r\n\r\n" + body << 0 << QString();
        // Read to its end before the refusal, so a client still sending reads the answer.
        QTest::newRow("a body past the bound") << head + "4097\r\n\r\n" + QByteArray(4097, 'b') << 413 << QString();
        QTest::newRow("a body past the bound, still coming") << head + "4097\r\n\r\n" + body << -1 << QString();
        // Refused with only the short body received: reading to the end has a bound of its own,
        // which 4097 bytes stay under and this length does not.
        QTest::newRow("a body past what is read to its end") << head + "99999999\r\n\r\n" + body << 413 << QString();
        // No blank line ever comes, and the text before the filler already pushes the head past
        // its maximum.
        QTest::newRow("a head that never ends") << head + QByteArray(HttpRequestHead::maximumHeadBytes, 'h') << 400
                                                << QString();
    }
    void aRequestReadsTheSameHoweverItIsCut()
    {
        QFETCH(QByteArray, sent);
        QFETCH(int, status);
        QFETCH(QString, action);
        // The bound is one byte below the 4097 that the refused rows declare.
        HttpRequestFraming whole(4096);
        whole.add(sent);
        const HttpRequestFraming::State expected = status == 0 ? HttpRequestFraming::State::Whole
            : status < 0                                        ? HttpRequestFraming::State::Waiting
                                                                : HttpRequestFraming::State::Refused;
        QCOMPARE(whole.state(), expected);
        // Only a refusal has a status, so the -1 of a waiting row is expected to read as 0.
        QCOMPARE(whole.refusalStatus(), qMax(status, 0));
        QCOMPARE(whole.request().action, action);
        // Steps of 1 cut between every pair of bytes, even inside a line ending; the others let
        // the cuts fall at different places in the head and body.
        for (const qsizetype step : {1, 2, 7, 100}) {
            HttpRequestFraming pieces(4096);
            for (qsizetype at = 0; at < sent.size(); at += step) {
                // Pieces keep coming after the request is whole or refused, so a settled state
                // must survive further bytes. The last piece may be shorter than the step.
                pieces.add(sent.mid(at, step));
            }
            // Compared with the uncut reading rather than the row's values, which covers the body
            // and headers as well.
            QCOMPARE(pieces.state(), whole.state());
            QCOMPARE(pieces.refusalStatus(), whole.refusalStatus());
            QCOMPARE(pieces.request().body, whole.request().body);
            QCOMPARE(pieces.request().headers, whole.request().headers);
            QCOMPARE(pieces.request().action, whole.request().action);
        }
    }

    void deepRequestGetsAFaultAndTheServerGoesOn()
    {
        FakeBackend backend;
        backend.useSampleBackend();
        QNetworkAccessManager client;
        const auto deep = post(client, backend, nestedEnvelope(60000));
        QTRY_VERIFY_WITH_TIMEOUT(deep->isFinished(), 20000);
        // The client gets a proper SOAP fault, not a dropped connection.
        QCOMPARE(deep->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 500);
        QVERIFY(deep->readAll().contains("<faultstring>Erro_Request"));

        // Same back end and same client: the deep request must leave both fit for an ordinary one.
        const auto signIn = post(client, backend, SoapReply::envelope(signInOperation));
        QTRY_VERIFY_WITH_TIMEOUT(signIn->isFinished(), 20000);
        QCOMPARE(signIn->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(signIn->readAll().contains("<Sessao>"));
    }

    void slowClientIsCutWhileOthersAreServed()
    {
        FakeBackend backend;
        backend.useSampleBackend();
        // Long enough for the other client to be served first, yet well inside the 10 seconds
        // allowed below for the cut.
        backend.setReadDeadline(std::chrono::milliseconds(5000));
        const auto slow = idleConnection(backend);
        // The spy may be made after the connection was started, because encrypted is only emitted
        // once wait runs the event loop.
        QVERIFY(QSignalSpy(slow.get(), &QSslSocket::encrypted).wait(10000));
        // Promises 16,000,000 bytes and sends 15, so the back end is left waiting for the rest.
        slow->write("POST /service.asmx HTTP/1.1\r\nContent-Length: 16000000\r\n\r\n<soap:Envelope>");
        QSignalSpy cut(slow.get(), &QSslSocket::disconnected);

        QNetworkAccessManager client;
        const auto served = post(client, backend, SoapReply::envelope(signInOperation));
        QTRY_VERIFY_WITH_TIMEOUT(served->isFinished(), 10000);
        QCOMPARE(served->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // Also guards the wait below, which counts only a disconnect that arrives while it runs;
        // an earlier cut would go unseen there.
        QVERIFY(slow->state() == QAbstractSocket::ConnectedState); // the deadline has not passed yet

        QVERIFY(cut.wait(10000));
        QVERIFY(slow->readAll().isEmpty()); // cut without an answer
        // Zero takes in the served connection too, although `client` is still alive, so the back
        // end has to let go of both.
        QTRY_COMPARE_WITH_TIMEOUT(backend.openConnections(), 0, 5000);
    }

    void connectionsBeyondTheCapAreRefusedPolitely()
    {
        FakeBackend backend;
        backend.useSampleBackend();
        backend.setMaximumConnections(2);
        std::vector<std::unique_ptr<QSslSocket>> idle;
        for (int i = 0; i < 2; ++i) {
            idle.push_back(idleConnection(backend));
            // Each handshake is finished before the next starts, so these two hold the places
            // before the third client arrives.
            QVERIFY(QSignalSpy(idle.back().get(), &QSslSocket::encrypted).wait(10000));
        }
        // Retried, because the client may see its handshake done before the back end has counted
        // the connection.
        QTRY_COMPARE(backend.openConnections(), 2);

        const auto refused = idleConnection(backend);
        QSignalSpy closed(refused.get(), &QSslSocket::disconnected);
        QVERIFY(closed.wait(10000));
        // This client never sent a request: the 503 comes unasked, and the connection is then
        // closed.
        QVERIFY(refused->readAll().startsWith("HTTP/1.1 503 "));

        // Destroying the sockets closes them. The count must be back at zero before the next
        // request, or the cap could refuse that one too.
        idle.clear();
        QTRY_COMPARE(backend.openConnections(), 0);
        QNetworkAccessManager client;
        const auto served = post(client, backend, SoapReply::envelope(signInOperation));
        QTRY_VERIFY_WITH_TIMEOUT(served->isFinished(), 10000);
        QCOMPARE(served->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }

    void databaseIsTheOwnersAlone_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("created") << false;
        QTest::newRow("left readable by an earlier run") << true;
    }

    void databaseIsTheOwnersAlone()
    {
        QFETCH(bool, existing);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("sample.sqlite"));
        if (existing) {
            // Scoped to this block, so the first back end is gone before the second opens the same
            // file.
            SampleBackend first;
            QVERIFY(first.open(path));
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                    | QFileDevice::ReadOther));
        }
        SampleBackend backend;
        QVERIFY2(backend.open(path), qPrintable(backend.errorString()));
        // Signing in stores a session, so the files are checked after a real write and not just
        // after opening.
        QVERIFY(!sessionOf(backend).isEmpty()); // written to, journal and all
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                                | QFileDevice::ReadOther | QFileDevice::WriteOther
                                                | QFileDevice::ExeOther;
        // Goes through the whole folder, so files SQLite keeps beside the database are held to the
        // same rule.
        for (const QString &file : QDir(folder.path()).entryList(QDir::Files)) {
            QCOMPARE(QFileInfo(folder.filePath(file)).permissions() & others, QFileDevice::Permissions());
        }
        // The owner must keep both rights: taking them all away would pass the check above but
        // leave the database unusable.
        QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadOwner | QFileDevice::WriteOwner),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void idleSessionsEnd_data()
    {
        QTest::addColumn<QString>("lastUse"); // SQLite modifier of 'now'
        QTest::addColumn<bool>("valid");

        // 23 and 25 hours bracket a limit of one day; the other two rows lie far to either side.
        QTest::newRow("used a minute ago") << QStringLiteral("-1 minutes") << true;
        QTest::newRow("used 23 hours ago") << QStringLiteral("-23 hours") << true;
        QTest::newRow("unused for 25 hours") << QStringLiteral("-25 hours") << false;
        QTest::newRow("unused for a month") << QStringLiteral("-30 days") << false;
    }

    void idleSessionsEnd()
    {
        QFETCH(QString, lastUse);
        QFETCH(bool, valid);
        QTemporaryDir folder;
        SampleBackend backend;
        QVERIFY(backend.open(folder.filePath(QStringLiteral("sample.sqlite"))));
        const QString session = sessionOf(backend);
        QVERIFY(!session.isEmpty());
        QSqlQuery age(backend.database());
        // With last_used_at cleared, the age can only come from created_at, so the row's modifier
        // alone decides. The values are bound by position: the modifier first, then the session.
        age.prepare(QStringLiteral("UPDATE sessions SET created_at = datetime('now', ?), last_used_at = NULL "
                                   "WHERE id = ?"));
        age.addBindValue(lastUse);
        age.addBindValue(session);
        QVERIFY(age.exec());

        const SoapReply reply = companyList(backend, session);
        QCOMPARE(reply.status, valid ? 200 : 500);
        // The status and the reason are checked together, so a 500 from some other failure does
        // not pass for an ended session.
        QCOMPARE(reply.body.contains("SESSION_INVALID"), !valid);
        if (valid) {
            // Using it counts as activity: a day from now on it is still open.
            QSqlQuery later(backend.database());
            // Creation is moved back 5 days, far past the limit, so only the use recorded by the
            // call above can keep the session open.
            later.prepare(QStringLiteral("UPDATE sessions SET created_at = datetime('now', '-5 days') WHERE id = ?"));
            later.addBindValue(session);
            QVERIFY(later.exec());
            QCOMPARE(companyList(backend, session).status, 200);
        }
    }
};

// Supplies a main with the application object that sockets and timers need. The moc file is
// included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestBackendLimits)
#include "tst_backend_limits.moc"
