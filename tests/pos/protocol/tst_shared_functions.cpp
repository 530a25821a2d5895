/*
 * Checks how the SOAP client turns an address into an endpoint, compacts an envelope, posts it and
 * turns the answer into optional text. The string rules are called directly with tables of rows,
 * while the rest goes through soapPost, run to its end by awaitTask against a FakeBackend whose
 * request log is then read. Two results are kept apart: outcome.ok() says the task ended without
 * error, and the optional inside says whether there is text for the caller. The endpoint comes
 * from the uri argument or, when none is given, from settings kept in m_fakes, so a test stores
 * them before it posts.
 */
#include "core/settings/config_service.h"
#include "platform/data/ordered_json.h"
#include "pos/models/global_data.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/shared_functions.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"

#include "deployment.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// Sent as the action of each post; postsTheCompactEnvelopeWithItsHeaders expects its UTF-8 bytes
// unchanged in the SOAPAction header.
const QString mobAction = QString::fromUtf8(Deployment::serviceNamespace) + QStringLiteral("Mob");

// Each oddity feeds a check on the posted body: blanks before the XML declaration, line breaks
// between tags, two spaces inside Nome, an element holding only blanks, and letters outside ASCII
// that show the encoding.
const QString sampleEnvelope = QStringLiteral("  <?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                              "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
                                              "  <soap:Body>\n    <Mob>\n      <Action>POS.Get</Action>\n"
                                              "      <Nome>Café  da Praça</Nome>\n      <Vazio>   </Vazio>\n"
                                              "    </Mob>\n  </soap:Body>\n</soap:Envelope>\n");

// Points the stored device settings at `server` (host:port) over http; the transport still uses https.
void storeSettingsFor(FakePlugins &fakes, const QString &server)
{
    // The JSON text goes straight into the fake store under the key ConfigService uses. Storing
    // again replaces the earlier address, which configuredEndpointIsReadOnEveryCall depends on.
    AppConfig config;
    config.apiConfigurations = {ApiConfiguration{QStringLiteral("api_1"), QStringLiteral("POS"), server, false}};
    fakes.preferences->values.insert(ConfigService::preferencesKey, Json::dump(config.toJson()));
}

// Returns host and port without a scheme, so a caller can put http or https before it or store it
// bare.
QString authority(const FakeBackend &backend)
{
    return QStringLiteral("127.0.0.1:%1").arg(backend.port());
}
} // namespace

class TestSharedFunctions : public QObject
{
    Q_OBJECT

private:
    // One object serves the whole run, so settings stored by one test would still be there for the
    // next without the reset in init().
    FakePlugins m_fakes;

private Q_SLOTS:
    // QTest runs this once, ahead of the first init(). The posts go out over https, so the test
    // authority has to be accepted before any of them.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // QTest calls this before each test function and, for those with a _data partner, before each
    // row, so rows do not depend on their order.
    void init()
    {
        resetPosTestEnvironment(m_fakes);
    }

    void normalizeApiUri_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: nothing
        QTest::newRow("no scheme") << "host.example/kivo" << "";
        // A dot is legal in a scheme, so a URL parser can take "host.example" before the colon as
        // the scheme and "8080/kivo" as the path. The row makes sure that reading is not accepted.
        QTest::newRow("no scheme with port") << "host.example:8080/kivo" << "";
        QTest::newRow("file transfer") << "ftp://host.example/kivo" << "";
        QTest::newRow("user information") << "https://user@host.example/kivo" << "";
        QTest::newRow("no host") << "https:///service.asmx" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("http with empty path") << "http://host.example" << "https://host.example/service.asmx";
        // Covers three rules at once: outer blanks are dropped, the scheme is matched whatever its
        // case, and an explicit port survives the change from http to https.
        QTest::newRow("port kept") << " HTTP://host.example:8080 " << "https://host.example:8080/service.asmx";
        QTest::newRow("word and slash") << "https://host.example/kivo/" << "https://host.example/kivo/service.asmx";
        // The ending is recognised whatever its case and kept as written, so no second
        // "/service.asmx" is added.
        QTest::newRow("ending in mixed case") << "http://host.example/kivo/Service.ASMX"
                                              << "https://host.example/kivo/Service.ASMX";
        // Only one trailing slash goes before the ending is added: "/kivo//" becomes "/kivo/",
        // then "/kivo//service.asmx".
        QTest::newRow("double slash loses one") << "https://host.example/kivo//"
                                                << "https://host.example/kivo//service.asmx";
        // The ending belongs to the path, so it is put in front of "?x=1#top" and not at the end
        // of the text.
        QTest::newRow("query and fragment stay") << "https://host.example/kivo?x=1#top"
                                                 << "https://host.example/kivo/service.asmx?x=1#top";
    }

    void normalizeApiUri()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QUrl> url = SharedFunctions::normalizeApiUri(text);
        if (expected.isEmpty()) {
            // The message may be built even when the check passes and url is empty, hence the test
            // before url is dereferenced.
            QVERIFY2(!url.has_value(), qPrintable(url ? url->toString() : QString()));
        } else {
            // QVERIFY returns from the test on failure, so the dereference below is reached only
            // with a value.
            QVERIFY(url.has_value());
            QCOMPARE(url->toString(), expected);
        }
    }

    void compactXml_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("expected");
        QTest::newRow("between elements") << "<a>\n  <b>x</b>\r\n\t<c/>\n</a>" << "<a><b>x</b><c/></a>";
        // Content made only of blanks lies between a ">" and a "<" and is dropped too, so such a
        // value reaches the service as empty.
        QTest::newRow("element of spaces only") << "<a>   </a>" << "<a></a>";
        // Blanks around the whole document go, but those touching text inside an element stay, at
        // its edges as well as between words.
        QTest::newRow("text keeps its blanks") << " <a> two  words </a> " << "<a> two  words </a>";
        QTest::newRow("nothing to drop") << "<a><b>x &gt; y</b></a>" << "<a><b>x &gt; y</b></a>";
        // The blanks dropped are wider than XML's own four: no-break space, line separator and
        // ideographic space count as well.
        QTest::newRow("unicode blanks") << QStringLiteral("<a>\u00a0\u2028<b/>\u3000</a>") << "<a><b/></a>";
        // The rule works on characters, not on parsed elements. The blanks after the bare ">" in
        // "y >" go because "<" follows them, while those before "x" stay because text follows.
        QTest::newRow("blanks before text stay") << "<a>  x</a>\n<b>y >  <c/></b>" << "<a>  x</a><b>y ><c/></b>";
    }

    void compactXml()
    {
        QFETCH(QString, xml);
        QFETCH(QString, expected);
        QCOMPARE(SharedFunctions::compactXml(xml), expected);
    }

    void withoutAnEndpointNothingIsSent_data()
    {
        QTest::addColumn<QString>("storedSettings"); // empty: none stored
        QTest::addColumn<QString>("uri");            // empty: none given
        QTest::newRow("no uri and no settings") << "" << "";
        // "[1]" is well-formed JSON but an array, not an object with settings. The outcome must be
        // nothing, not an error thrown out of the task.
        QTest::newRow("no uri and unusable settings") << "[1]" << "";
        QTest::newRow("uri that cannot be an endpoint") << "" << "ftp://127.0.0.1/x";
    }

    void withoutAnEndpointNothingIsSent()
    {
        QFETCH(QString, storedSettings);
        QFETCH(QString, uri);
        FakeBackend backend;
        if (!storedSettings.isEmpty()) {
            m_fakes.preferences->values.insert(ConfigService::preferencesKey, storedSettings);
        }
        // An empty cell becomes nullopt, not an empty QUrl, so the call takes the path of a caller
        // who gave no address and the stored settings are consulted.
        const std::optional<QUrl> given = uri.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(uri));
        const auto outcome = awaitTask(SharedFunctions::soapPost(mobAction, sampleEnvelope, given));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QVERIFY(!outcome.value->has_value());
        // Keeps the event loop turning for 50 ms, so a request still on its way would be logged
        // before the log is read.
        QTest::qWait(50);
        QVERIFY(backend.requests().isEmpty());
    }

    void postsTheCompactEnvelopeWithItsHeaders()
    {
        FakeBackend backend;
        // The two keys match what the envelope carries: the Mob element and the text of its Action
        // element.
        backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Get"),
                   [](const FakeBackend::Request &) { return FakeBackend::soap("<MobResult>ok</MobResult>"); });
        // Given without scheme ending: the endpoint rule completes it.
        const QUrl uri(QStringLiteral("http://%1/").arg(authority(backend)));
        const auto outcome = awaitTask(SharedFunctions::soapPost(mobAction, sampleEnvelope, uri));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QVERIFY(outcome.value->has_value());
        QVERIFY(outcome.value->value().contains(QStringLiteral("<MobResult>ok</MobResult>")));

        QCOMPARE(backend.requests().size(), 1);
        const FakeBackend::Request &seen = backend.requests().constFirst();
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.path, QByteArray("/service.asmx"));
        QCOMPARE(seen.header("SOAPAction"), mobAction.toUtf8());
        QCOMPARE(seen.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        // Lower-cased because the value's case does not matter. "close" asks the server to end the
        // connection after the reply instead of keeping it for another post.
        QCOMPARE(seen.header("Connection").toLower(), QByteArray("close"));
        // The declaration now starts at the first byte, as XML requires. Nome keeps its two spaces
        // and Vazio is empty, and the comparison below is on UTF-8 bytes.
        const QString compact = QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
            "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><Mob><Action>POS.Get</Action>"
            "<Nome>Café  da Praça</Nome><Vazio></Vazio></Mob></soap:Body></soap:Envelope>");
        QCOMPARE(seen.body, compact.toUtf8());
    }

    void configuredEndpointIsReadOnEveryCall()
    {
        // Two servers show that the address is looked up per call: had the first one been
        // remembered, the counts at the end would be 2 and 0 instead of 1 and 1.
        FakeBackend first;
        FakeBackend second;
        for (FakeBackend *backend : {&first, &second}) {
            backend->setFallback([](const FakeBackend::Request &) { return FakeBackend::soap("<r>1</r>"); });
        }
        storeSettingsFor(m_fakes, authority(first));
        QVERIFY(awaitTask(SharedFunctions::soapPost(mobAction, sampleEnvelope)).value->has_value());
        storeSettingsFor(m_fakes, authority(second));
        QVERIFY(awaitTask(SharedFunctions::soapPost(mobAction, sampleEnvelope)).value->has_value());
        QCOMPARE(first.requests().size(), 1);
        QCOMPARE(second.requests().size(), 1);
    }

    void escapedEndpointsReachTheirServer_data()
    {
        QTest::addColumn<QString>("given"); // path and query after the authority
        QTest::addColumn<QByteArray>("expectedPath");
        QTest::addColumn<bool>("throughSessionRecord");
        QTest::newRow("space in the path, as uri") << "/Quenzor%20Kivo/" << QByteArray("/Quenzor%20Kivo/service.asmx")
                                                   << false;
        QTest::newRow("space in the path, through apiUrl")
            << "/Quenzor%20Kivo/" << QByteArray("/Quenzor%20Kivo/service.asmx") << true;
        // The slash before "?" gives way to "/service.asmx", and %20 in the query must reach the
        // server still escaped.
        QTest::newRow("space in the query, as uri") << "/kivo/?q=a%20b" << QByteArray("/kivo/service.asmx?q=a%20b")
                                                    << false;
        QTest::newRow("space in the query, through apiUrl")
            << "/kivo/?q=a%20b" << QByteArray("/kivo/service.asmx?q=a%20b") << true;
    }

    // An escaped character must survive every turn of the address into text: decoded, the
    // address no longer reads and the request went nowhere, or to the configured server.
    void escapedEndpointsReachTheirServer()
    {
        QFETCH(QString, given);
        QFETCH(QByteArray, expectedPath);
        QFETCH(bool, throughSessionRecord);
        // The second server is a decoy whose address is in the settings. If the given address were
        // lost on the way, the post would fall back to it and show up in its log.
        FakeBackend wanted;
        FakeBackend configured;
        for (FakeBackend *backend : {&wanted, &configured}) {
            backend->setFallback([](const FakeBackend::Request &) { return FakeBackend::soap("<r>1</r>"); });
        }
        storeSettingsFor(m_fakes, authority(configured));
        // StrictMode makes QUrl reject a malformed address instead of repairing it. The
        // two-argument arg() fills both markers in one pass, so the %20 inside `given` is not
        // mistaken for a marker.
        const QUrl server(QStringLiteral("https://%1%2").arg(authority(wanted), given), QUrl::StrictMode);
        QVERIFY(server.isValid());
        std::optional<QUrl> uri = server;
        if (throughSessionRecord) {
            QuenzorSession session;
            session.sessionId = QStringLiteral("s-1");
            session.company = QStringLiteral("EMP1");
            // Takes the longer way round: the address becomes text in apiUrl, then apiOverride
            // turns it back into a URL. A decoded %20 would show as a space in that text.
            const GlobalData data = posDataFromSession(session, server);
            QVERIFY2(!data.apiUrl.contains(QLatin1Char(' ')), qPrintable(data.apiUrl));
            uri = PosService::apiOverride(data);
            QVERIFY(uri.has_value());
        }
        const auto outcome = awaitTask(SharedFunctions::soapPost(mobAction, sampleEnvelope, uri));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QVERIFY(outcome.value->has_value());
        QCOMPARE(wanted.requests().size(), 1);
        QCOMPARE(wanted.requests().constFirst().path, expectedPath);
        QVERIFY(configured.requests().isEmpty());
    }

    // Each row: what the back end answers, and the text the caller gets (or nothing).
    void replyTextByStatusAndCharset_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("text");
        const QByteArray faultBody = FakeBackend::fault(QStringLiteral("Erro_Stock: sem stock")).body;
        // With an error status, the body counts only if it is a SOAP envelope, so the caller can
        // read the fault. The rows with 404, 502 and 503 below have no envelope and give nothing.
        QTest::newRow("500 with a fault is text") << 500 << faultBody << QByteArray("text/xml; charset=utf-8")
                                                  << true << QString::fromUtf8(faultBody);
        QTest::newRow("404 with an empty body is nothing") << 404 << QByteArray() << QByteArray("text/html")
                                                           << false << "";
        QTest::newRow("503 with blanks only is nothing") << 503 << QByteArray(" \r\n ") << QByteArray("text/plain")
                                                         << false << "";
        // Past the service (a proxy, a gateway), a page says nothing of what the service did.
        QTest::newRow("404 with a body that is no SOAP envelope is nothing")
            << 404 << QByteArray("<e>no</e>") << QByteArray("text/xml") << false << "";
        QTest::newRow("a gateway's 502 page is nothing")
            << 502 << QByteArray("<html><body><h1>502 Bad Gateway</h1></body></html>") << QByteArray("text/html")
            << false << "";
        // Unlike the 404 with an empty body, a 200 counts as answered: the optional holds an empty
        // string, so callers must not treat empty text and nothing as the same.
        QTest::newRow("200 with an empty body is empty text") << 200 << QByteArray() << QByteArray("text/xml")
                                                              << true << "";
        // In ISO-8859-1 the byte E1 is "á" and E7 is "ç", each a single byte.
        QTest::newRow("declared ISO-8859-1") << 200 << QByteArray("<r>Ol\xe1 \xe7</r>")
                                             << QByteArray("text/xml; charset=ISO-8859-1") << true << "<r>Olá ç</r>";
        QTest::newRow("quoted utf-8") << 200 << QByteArray("<r>Olá</r>")
                                      << QByteArray("text/xml; charset=\"UTF-8\"") << true << "<r>Olá</r>";
        // C3 A9 is "é" in UTF-8, but without a declared charset each byte is read as one
        // character, giving "Ã©".
        QTest::newRow("no charset reads as ISO-8859-1") << 200 << QByteArray("<r>\xc3\xa9</r>")
                                                        << QByteArray("text/xml") << true << "<r>Ã©</r>";
        QTest::newRow("unknown charset reads as ISO-8859-1") << 200 << QByteArray("<r>\xe9</r>")
                                                             << QByteArray("text/xml; charset=x-none") << true
                                                             << "<r>é</r>";
        // In UTF-8, E9 opens a three-byte sequence and "<" cannot continue it. The whole reply is
        // refused instead of being passed on with replacement characters.
        QTest::newRow("bytes invalid in utf-8 are nothing") << 200 << QByteArray("<r>\xe9</r>")
                                                            << QByteArray("text/xml; charset=utf-8") << false << "";
    }

    void replyTextByStatusAndCharset()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, answered);
        QFETCH(QString, text);
        FakeBackend backend;
        backend.setFallback([=](const FakeBackend::Request &) { return FakeBackend::Reply{status, body, contentType}; });
        const auto outcome = awaitTask(SharedFunctions::soapPost(mobAction, sampleEnvelope, backend.url()));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        // Compared first, so value() below is called only when there is text.
        QCOMPARE(outcome.value->has_value(), answered);
        if (answered) {
            QCOMPARE(outcome.value->value(), text);
        }
        // Holds for the error statuses too: a 500, 502 or 503 must not lead to a second post.
        QCOMPARE(backend.requests().size(), 1);
    }

    void timeOutAndDroppedConnectionGiveNothing_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::newRow("reply later than the deadline") << false;
        QTest::newRow("connection dropped") << true;
    }

    void timeOutAndDroppedConnectionGiveNothing()
    {
        QFETCH(bool, drop);
        FakeBackend backend;
        backend.setFallback([drop](const FakeBackend::Request &) {
            FakeBackend::Reply reply{200, "<r>late</r>"};
            reply.drop = drop;
            // The delay is far beyond the 200 ms deadline set below, so only the deadline can end
            // the wait in that row. In the dropped row there is no delay.
            reply.delayMs = drop ? 0 : 3000;
            return reply;
        });
        // Has to come before soapPost, so that the call starts with the short deadline.
        SharedFunctions::setDefaultTimeoutForTesting(200ms);
        QElapsedTimer clock;
        clock.start();
        const auto outcome = awaitTask(SharedFunctions::soapPost(mobAction, sampleEnvelope, backend.url()));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QVERIFY(!outcome.value->has_value());
        // The bound lies below the 3000 ms reply delay, proving the call did not wait for the
        // reply, and well above 200 ms to leave room for a slow machine.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    }

    // A connection dropped before any reply byte must not make the client post again:
    // the request may already have taken effect on the back end.
    void droppedConnectionIsNotPostedAgain()
    {
        FakeBackend backend;
        backend.setFallback([](const FakeBackend::Request &) {
            FakeBackend::Reply reply;
            reply.drop = true;
            return reply;
        });
        const auto outcome = awaitTask(SharedFunctions::soapPost(mobAction, sampleEnvelope, backend.url()));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QVERIFY(!outcome.value->has_value());
        // The outcome alone would not reveal a repeat, so the event loop runs another 300 ms to
        // let one arrive before requests are counted.
        QTest::qWait(300);
        QCOMPARE(backend.requests().size(), 1);
    }

    void refusedConnectionGivesNothing()
    {
        quint16 port = 0;
        {
            FakeBackend closed;
            port = closed.port();
        }
        const QUrl uri(QStringLiteral("https://127.0.0.1:%1/service.asmx").arg(port));
        const auto outcome = awaitTask(SharedFunctions::soapPost(mobAction, sampleEnvelope, uri));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QVERIFY(!outcome.value->has_value());
    }
};

QTEST_GUILESS_MAIN(TestSharedFunctions)
#include "tst_shared_functions.moc"
