/*
 * Runs the service client against a fake back end and checks both ends of a call: the bytes that
 * go out and the rows or the error that come back. A typical test registers a handler for the JQ
 * method, points a service at the back end's address, waits for the task and then inspects the
 * recorded requests. The clock is frozen around the tests, so a request id differs from the next
 * by its counter alone. That counter runs on through the whole process, which is why tests compare
 * it with an earlier id and not with a fixed number. The failure tests also check whether a
 * write's id is kept for a retry.
 */
#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_reply_reader.h"
#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_error_text.h"

#include "platform/data/xml_document.h"
#include "platform/seams.h"

#include "await_task.h"
#include "deployment.h"
#include "fake_backend.h"
#include "office_backend_fixture.h"

#include <QMap>
#include <QRegularExpression>
#include <QNetworkAccessManager>
#include <QTest>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {
// The company can be chosen because the refusal tests need a session with a blank one; the rest
// stays fixed, as the byte-exact envelope test spells out the session id.
QuenzorSession sampleSession(const QString &company = QStringLiteral("EMP1"))
{
    QuenzorSession session;
    session.sessionId = QStringLiteral("5f2b8c1e-0d3a-4b7e-9a61-2c4d8e9f0a1b");
    session.company = company;
    session.description = company;
    session.user = QStringLiteral("ana");
    session.language = QStringLiteral("PT");
    return session;
}

// Head and tail are written out here and not taken from the client, so that a change to the
// envelope it writes shows up as a byte difference.
const QByteArray envelopeHead = QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                                           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>");
const QByteArray envelopeTail = "</soap:Body></soap:Envelope>";
// The tests repeat this number as the text "1700000000123456-" in their expected ids, so the two
// must be changed together.
constexpr qint64 serviceFixedMicros = 1700000000123456;

// The counter part of a "microseconds-counter" id; 0 for any other text.
qint64 idCounter(const QString &comId)
{
    // Section 1 is what follows the first hyphen: "1700000000123456-42" gives "42" and so 42. Text
    // without a hyphen gives an empty section, which converts to 0.
    return comId.section(QLatin1Char('-'), 1).toLongLong();
}
} // namespace

class TestQuenzorService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Qt Test calls this before each test function and each of its data rows, so all of them start
    // from the same frozen time.
    void init() { Clock::setForTesting([] { return serviceFixedMicros; }); }
    // Qt Test calls this after a failed check too, so neither the frozen clock nor a shortened
    // deadline reaches the next test.
    void cleanup()
    {
        Clock::setForTesting({});
        QuenzorService::setDeadlineForTesting(std::nullopt);
    }

    void envelopeIsByteExactAndComIdCounts()
    {
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({});
        });
        QuenzorService service(&m_client, backend.url());
        // One entry for each rule on values: outer spaces are trimmed and markup escaped, a value
        // of blanks alone is left out by default, and both kinds of quote are escaped.
        Row fields{{QStringLiteral("Serie"), QStringLiteral(" A<1> ")},
                   {QStringLiteral("Vazio"), QStringLiteral("  ")},
                   {QStringLiteral("Nota"), QStringLiteral("d'\"x\"")}};
        // The action and the query are given with spaces around them to show that both are trimmed
        // before they are written.
        QVERIFY(awaitTask(service.execute(sampleSession(), QStringLiteral(" Document.Query "), QStringLiteral("  a & b "),
                                          2, fields))
                    .ok());
        // The final true asks for empty fields to be included; without it Vazio would be missing
        // here as it is from the first request.
        QVERIFY(awaitTask(service.execute(sampleSession(), QStringLiteral("Document.Query"), QString(), 0, fields, true))
                    .ok());
        QCOMPARE(backend.requests().size(), 2);

        // Ids count for the whole process, so the first one here follows whatever came before.
        const QString firstId = OfficeBackendFixture::comId(backend.requests()[0]);
        QVERIFY2(firstId.startsWith(QStringLiteral("1700000000123456-")), qPrintable(firstId));
        // The counter is read back from the first request, and the second must be one more. The
        // rest of both bodies is compared literally.
        const QByteArray firstCounter = QByteArray::number(idCounter(firstId));
        const QByteArray secondCounter = QByteArray::number(idCounter(firstId) + 1);
        const QByteArray ns = Deployment::serviceNamespace;
        // The text stops inside the ComId attribute so that each expected body can add its own id.
        // The empty xmlns on the xml element takes it and its children out of the service's
        // namespace.
        const QByteArray job = "<JQ xmlns=\"" + ns
            + "\"><Session>5f2b8c1e-0d3a-4b7e-9a61-2c4d8e9f0a1b</Session><job><xml xmlns=\"\" ComId=\"";
        // Action, Version, Query and Page come first in this order, followed by the caller's
        // fields in the order they were given.
        QCOMPARE(backend.requests()[0].body,
                 envelopeHead + job
                     + "1700000000123456-" + firstCounter + "\"><Action>Document.Query</Action><Version>1.0</Version>"
                       "<Query>a &amp; b</Query><Page>2</Page><Serie>A&lt;1&gt;</Serie>"
                       "<Nota>d&apos;&quot;x&quot;</Nota></xml></job></JQ>"
                     + envelopeTail);
        // With includeEmptyFields every entry is written, blank ones as empty elements.
        QCOMPARE(backend.requests()[1].body,
                 envelopeHead + job
                     + "1700000000123456-" + secondCounter + "\"><Action>Document.Query</Action><Version>1.0</Version>"
                       "<Query></Query><Page>0</Page><Serie>A&lt;1&gt;</Serie><Vazio></Vazio>"
                       "<Nota>d&apos;&quot;x&quot;</Nota></xml></job></JQ>"
                     + envelopeTail);
        for (const auto &request : backend.requests()) {
            QCOMPARE(request.path, QByteArray("/service.asmx"));
            // The header names the method JQ; the operation itself, such as Document.Query,
            // travels in the body's Action element.
            QCOMPARE(request.header("SOAPAction"), ns + "JQ");
            QCOMPARE(request.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        }
    }

    void queryWritesNoFieldsAndEveryObjectSharesOneCounter()
    {
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({});
        });
        QuenzorService first(&m_client, backend.url());
        QVERIFY(awaitTask(first.query(sampleSession(), QStringLiteral("Lookup.Country"), QStringLiteral("pt"), 1)).ok());
        const QString body = backend.requests().constFirst().bodyText();
        // The xml element closes right after Page, which shows that query() adds no fields of its
        // own.
        QVERIFY(body.endsWith(QStringLiteral("<Query>pt</Query><Page>1</Page></xml></job></JQ></soap:Body></soap:Envelope>")));

        // A second object in the same microsecond never makes the first one's id: the counter
        // belongs to the process, and action ids (QuenzorActionId) share it.
        QuenzorService second(first.client(), first.endpoint(), true);
        QVERIFY(awaitTask(second.query(sampleSession(), QStringLiteral("Document.Query"), QString())).ok());
        const QString firstId = OfficeBackendFixture::comId(backend.requests().first());
        const QString secondId = OfficeBackendFixture::comId(backend.requests().last());
        QVERIFY2(secondId.startsWith(QStringLiteral("1700000000123456-")), qPrintable(secondId));
        QCOMPARE(idCounter(secondId), idCounter(firstId) + 1);
        const QString actionId = QuenzorActionId::make();
        // If the first request has counter n, the second object's has n + 1, this id n + 2 and the
        // next request n + 3. Making an id without sending anything uses up a number too.
        QCOMPARE(idCounter(actionId), idCounter(secondId) + 1);
        QVERIFY(awaitTask(first.query(sampleSession(), QStringLiteral("Document.Query"), QString())).ok());
        QCOMPARE(idCounter(OfficeBackendFixture::comId(backend.requests().last())), idCounter(actionId) + 1);
        // The request at index 1 came from the second object, and its action has the prefix that
        // supplier mode adds.
        QCOMPARE(backend.requests().at(1).action, QStringLiteral("Supplier.Document.Query"));
    }

    void requestsStartedTogetherCarryCountersInStartOrder()
    {
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({});
        });
        QuenzorService service(&m_client, backend.url());
        auto one = service.query(sampleSession(), QStringLiteral("Document.Query"), QStringLiteral("first"));
        // Begun before the first task is awaited, so the two requests can be under way together.
        auto two = service.query(sampleSession(), QStringLiteral("Document.Query"), QStringLiteral("second"));
        QVERIFY(awaitTask(std::move(one)).ok());
        QVERIFY(awaitTask(std::move(two)).ok());
        QCOMPARE(backend.requests().size(), 2);
        // The requests may arrive in either order, so each counter is found by its query text and
        // not by its place in the list.
        QMap<QString, qint64> counters;
        for (const auto &request : backend.requests()) {
            counters.insert(OfficeBackendFixture::requestFields(request).value(QStringLiteral("Query")),
                            idCounter(OfficeBackendFixture::comId(request)));
        }
        QCOMPARE(counters.value(QStringLiteral("second")), counters.value(QStringLiteral("first")) + 1);
    }

    // A write carries its action's id on every retry, whichever way it is sent; reads and
    // writes given no id count as before.
    void anActionsIdTravelsOnEveryRetry()
    {
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({});
        });
        QuenzorService service(&m_client, backend.url());
        const QString id = QStringLiteral("7d1c2a90-5b1e-4c1f-8f0e-2a7b9c3d4e5f");
        const Row fields{{QStringLiteral("Nome"), QStringLiteral("Ana")}};
        // Two passes stand for a first attempt and its retry: both hand in the same id, and both
        // must send it unchanged.
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(awaitTask(service.execute(sampleSession(), QStringLiteral("Document.Create"), QString(), 0, fields,
                                              false, id))
                        .ok());
        }
        QVERIFY(awaitTask(service.saveEntity(sampleSession(), fields, true, id)).ok());
        QVERIFY(awaitTask(service.kivo(sampleSession(), QStringLiteral("Repair.Save"), fields, id)).ok());
        QVERIFY(awaitTask(service.query(sampleSession(), QStringLiteral("Document.Query"), QString())).ok());
        QVERIFY(awaitTask(service.execute(sampleSession(), QStringLiteral("Document.Query"))).ok());
        // Two creates, one entity save and one repair save carry the given id; the two reads after
        // them were given none.
        QCOMPARE(backend.requests().size(), 6);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(OfficeBackendFixture::comId(backend.requests().at(i)), id);
        }
        const QString read = OfficeBackendFixture::comId(backend.requests().at(4));
        QVERIFY2(read.startsWith(QStringLiteral("1700000000123456-")), qPrintable(read));
        // The reads fall back to the process counter and are neighbours in it, which holds for
        // query() and execute() alike.
        QCOMPARE(idCounter(OfficeBackendFixture::comId(backend.requests().at(5))), idCounter(read) + 1);
    }

    void supplierModePrefixesDocumentActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("sent");
        QTest::newRow("document line") << "Document.Line.Create" << "Supplier.Document.Line.Create";
        QTest::newRow("document types") << "Lookup.DocumentType" << "Supplier.Lookup.DocumentType";
        // This lookup stays as it is although its name also contains Document, so the prefix is
        // not a plain match on that word.
        QTest::newRow("series unchanged") << "Lookup.DocumentSeries" << "Lookup.DocumentSeries";
    }

    void supplierModePrefixesDocumentActions()
    {
        QFETCH(QString, action);
        QFETCH(QString, sent);
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({});
        });
        // The third argument turns on supplier mode. The caller goes on using the plain action
        // name, and the prefix is added when the request is made.
        QuenzorService service(&m_client, backend.url(), true);
        QVERIFY(awaitTask(service.execute(sampleSession(), action)).ok());
        QCOMPARE(backend.requests().constFirst().action, sent);
    }

    void refusedRequestsSendNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("company");
        QTest::addColumn<bool>("sent");
        const QString ok = QStringLiteral("Document.Query");
        // The limit of 150 characters is inclusive: 150 pass and 151 are refused.
        QTest::newRow("150 characters") << ok << QString(150, u'a') << 0 << "E" << true;
        QTest::newRow("151 characters") << ok << QString(151, u'a') << 0 << "E" << false;
        // The length is taken before trimming: one space and 150 letters make 151 and are refused,
        // though the trimmed text would fit.
        QTest::newRow("150 after a space") << ok << (u' ' + QString(150, u'a')) << 0 << "E" << false;
        // An action is made of parts joined by dots. The rows from here to the digit try an
        // underscore, a dot with nothing after it, no text at all and a digit at the start.
        QTest::newRow("underscore") << "Document_Query" << "" << 0 << "E" << false;
        QTest::newRow("trailing dot") << "Document." << "" << 0 << "E" << false;
        QTest::newRow("empty action") << "" << "" << 0 << "E" << false;
        QTest::newRow("digit first") << "1Document" << "" << 0 << "E" << false;
        QTest::newRow("negative page") << ok << "" << -1 << "E" << false;
        // Spaces do not count as a company, so this is refused like an empty one.
        QTest::newRow("blank company") << ok << "" << 0 << "  " << false;
        // Unlike the query, the action is trimmed before it is checked, so spaces around it do no
        // harm.
        QTest::newRow("spaces around action") << "  Document.Query " << "" << 0 << "E" << true;
    }

    void refusedRequestsSendNothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, query);
        QFETCH(int, page);
        QFETCH(QString, company);
        QFETCH(bool, sent);
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({});
        });
        QuenzorService service(&m_client, backend.url());
        const auto outcome = awaitTask(service.execute(sampleSession(company), action, query, page));
        QCOMPARE(backend.requests().size(), sent ? 1 : 0);
        if (sent) {
            QVERIFY2(outcome.ok(), outcome.what().c_str());
            return;
        }
        const auto error = outcome.errorAs<QuenzorException>();
        QVERIFY(error);
        QCOMPARE(error->code, QStringLiteral("INVALID_REQUEST"));
        QCOMPARE(error->rawMessage, QStringLiteral("Pedido Quenzor inválido."));
        // The client refused the request itself, so the error must not pass for the server's
        // answer.
        QVERIFY(!error->fromServer);
        // The same refusal through query().
        const auto viaQuery = awaitTask(service.query(sampleSession(company), action, query, page));
        QVERIFY(viaQuery.errorAs<QuenzorException>());
        // Rows that were sent have returned above, so the back end must still have seen nothing
        // after both calls.
        QCOMPARE(backend.requests().size(), 0);
    }

    void entitySearchNeedsThreeLettersOrDigits_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("sent");
        QTest::newRow("two letters") << "ab" << false;
        QTest::newRow("two letters in spaces") << "  ab  " << false;
        QTest::newRow("punctuation") << "-.-,;" << false;
        // Letters and digits are counted wherever they stand, so the hyphens between them neither
        // count nor break a run.
        QTest::newRow("three letters with hyphens") << "a-b-c" << true;
        // The count goes by Unicode letters: "ção" has three, two of them outside ASCII.
        QTest::newRow("accented letters") << "ção" << true;
        QTest::newRow("digits") << " 1 2 3 " << true;
        // The underscore is not a letter here, which leaves a and b, one short of three.
        QTest::newRow("two letters and symbols") << "a_b!" << false;
    }

    void entitySearchNeedsThreeLettersOrDigits()
    {
        QFETCH(QString, query);
        QFETCH(bool, sent);
        // The public check and the request path must agree, or a screen could offer a search that
        // is then silently not sent.
        QCOMPARE(QuenzorService::hasMinimumEntitySearch(query), sent);
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Entidade"), QStringLiteral("1")}}});
        });
        QuenzorService service(&m_client, backend.url());
        const auto outcome = awaitTask(service.execute(sampleSession(), QStringLiteral("Entity.Query"), query));
        // A search that is too short succeeds with no rows and is not an error, so callers cannot
        // tell it from a search without matches by the outcome alone.
        QVERIFY(outcome.ok());
        QCOMPARE(outcome.value->size(), sent ? 1 : 0);
        QCOMPARE(backend.requests().size(), sent ? 1 : 0);
        // A search that is not sent does not use a request number.
        QCOMPARE(service.requestCounter(), sent ? 1 : 0);
    }

    void failuresMapToCodes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("fromServer");
        // Whether a write that failed so may have been applied, and is kept to send again.
        QTest::addColumn<bool>("kept");

        const QString generic = QStringLiteral("O servidor não aceitou o pedido. Verifique o acesso.");
        const QString noAnswer = QStringLiteral("O serviço não respondeu ao pedido. Tente novamente.");
        const QString connection = QStringLiteral("Sem ligação ao servidor. Verifique a rede e tente novamente.");
        // Takes just the body of a ready-made fault, because the status to answer with is a column
        // of its own. A row with a status other than 500 therefore names it twice.
        auto fault = [](const QString &text, int status = 500) { return FakeBackend::fault(text, status).body; };
        // The wrapper that puts two exception names before the real reason. The rows that use it
        // check that the reason behind it is judged and the wrapper is not shown.
        const QString sqlPrefix = QStringLiteral(
            "System.Web.Services.Protocols.SoapException: Server was unable to process request. ---> "
            "System.Data.SqlClient.SqlException: ");

        QTest::newRow("session invalid") << 500 << fault("SESSION_INVALID") << false << "SESSION_INVALID"
                                         << "SESSION_INVALID" << false << false;
        // The code ends at the colon. The prose and the line after it are dropped, and the code
        // serves as the raw message too.
        QTest::newRow("Erro_ code with prose") << 500 << fault("Erro_Doc_Fechado: O documento já está fechado.\nat x")
                                               << false << "Erro_Doc_Fechado" << "Erro_Doc_Fechado" << false << false;
        // A technical database message is replaced by the general wording. It also says nothing
        // certain about the write, so the id is kept.
        QTest::newRow("invalid column detail")
            << 500 << fault(sqlPrefix + "Invalid column name 'Xpto'.\r\n   at System.Data") << false << "SERVICE_ERROR"
            << generic << false << true;
        // The first line after the wrapper is in plain words, so it is passed on as it is and
        // marked as coming from the server. Such a refusal lets the id go.
        QTest::newRow("plain-words detail") << 500 << fault(sqlPrefix + "O documento já foi anulado.\n   at System")
                                            << false << "SERVICE_ERROR" << "O documento já foi anulado." << true << false;
        // A code is recognised behind the wrapper as well as at the start of a fault.
        QTest::newRow("code in detail") << 500 << fault(sqlPrefix + "Erro_Stock: sem stock") << false << "Erro_Stock"
                                        << "Erro_Stock" << false << false;
        // A fault that gives no reason of the back end's own leaves it unknown what was applied.
        QTest::newRow("ordinary prose") << 500 << fault("Server was unable to process request.") << false
                                        << "SERVICE_ERROR" << generic << false << true;
        // A fault counts as a failure whatever the HTTP status, so a 200 does not turn it into a
        // success.
        QTest::newRow("fault on status 200") << 200 << fault("ACTION_UNKNOWN", 200) << false << "ACTION_UNKNOWN"
                                             << "ACTION_UNKNOWN" << false << false;
        // The fault is found by local name at any depth, here below x and with its text below r. "
        // SESSION_" from the CDATA section and "INVALID " join and are trimmed to SESSION_INVALID.
        QTest::newRow("prefixed fault deep inside")
            << 500
            << FakeBackend::envelope("<x><s:Fault xmlns:s=\"urn:f\"><detail/><r><faultstring><![CDATA[ SESSION_]]>"
                                     "INVALID </faultstring></r></s:Fault></x>")
            << false << "SESSION_INVALID" << "SESSION_INVALID" << false << false;
        // For a 5xx without a readable fault the server was reached but gave no reason, so the
        // code is SERVICE_ERROR. The same kind of body under status 200 is reported as CONNECTION
        // instead.
        QTest::newRow("500 not XML") << 500 << QByteArray("<html>Server Error") << false << "SERVICE_ERROR" << noAnswer
                                     << false << true;
        QTest::newRow("500 XML without fault") << 500 << FakeBackend::envelope("<ok/>") << false << "SERVICE_ERROR"
                                               << noAnswer << false << true;
        QTest::newRow("200 not XML") << 200 << QByteArray("Service Unavailable") << false << "CONNECTION"
                                     << connection << false << true;
        // The byte E9 opens a three-byte sequence in UTF-8 but is followed by a less-than sign, so
        // the body cannot be decoded. It is refused as a whole and not read with a replacement
        // character.
        QTest::newRow("200 not UTF-8") << 200 << FakeBackend::envelope("<Empresa><Nome>\xe9</Nome></Empresa>")
                                       << false << "CONNECTION" << connection << false << true;
        // A document type declaration makes the reply unreadable, even with a harmless entity; the
        // entity is not expanded.
        QTest::newRow("200 with a DTD")
            << 200 << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>") << false
            << "CONNECTION" << connection << false << true;
        // A well-formed page that is not the service's envelope is no answer, never an empty one.
        QTest::newRow("200 a page of another server")
            << 200 << QByteArray("<html><body><p>Bem-vindo ao portal</p></body></html>") << false << "CONNECTION"
            << connection << false << true;
        QTest::newRow("200 a bare record")
            << 200 << QByteArray("<Resultado><Success>1</Success></Resultado>") << false << "CONNECTION" << connection
            << false << true;
        // A 4xx is the back end's answer: it read the request and turned it down, so nothing
        // was applied; said in words, never as "no answer".
        const QString refused = QStringLiteral("O servidor recusou o pedido: não foi gravado. Verifique os dados e tente de novo.");
        // Status 413 has the same code as the other refusals but its own words, since checking the
        // data would not help with a request that is too big.
        QTest::newRow("413 too large") << 413 << QByteArray("request too large") << false << "SERVICE_REFUSED"
                                       << "O pedido é grande demais para o servidor: não foi gravado." << false << false;
        QTest::newRow("400 bad request") << 400 << QByteArray("bad request") << false << "SERVICE_REFUSED" << refused
                                         << false << false;
        QTest::newRow("404 XML without fault") << 404 << FakeBackend::envelope("<ok/>") << false << "SERVICE_REFUSED"
                                               << refused << false << false;
        // A readable fault goes before the general handling of a 4xx, so the user learns that the
        // session ended and not just that the request was refused.
        QTest::newRow("400 with a fault") << 400 << fault("SESSION_INVALID", 400) << false << "SESSION_INVALID"
                                          << "SESSION_INVALID" << false << false;
        // Compared with the 400 above, the body is just as unreadable, but a 5xx does not prove
        // that nothing was applied, so the id is kept.
        QTest::newRow("503 not XML") << 503 << QByteArray("Service Unavailable") << false << "SERVICE_ERROR" << noAnswer
                                     << false << true;
        QTest::newRow("dropped connection") << 200 << QByteArray() << true << "CONNECTION" << connection << false << true;
    }

    void failuresMapToCodes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(QString, code);
        QFETCH(QString, raw);
        QFETCH(bool, fromServer);
        QFETCH(bool, kept);
        FakeBackend backend;
        // Captured by value, so the handler keeps its own status, body and drop flag.
        backend.on(QStringLiteral("JQ"), QString(), [=](const FakeBackend::Request &) {
            FakeBackend::Reply reply{status, body};
            reply.drop = drop;
            return reply;
        });
        QuenzorService service(&m_client, backend.url());
        const auto outcome = awaitTask(service.execute(sampleSession(), QStringLiteral("Document.Query")));
        const auto error = outcome.errorAs<QuenzorException>();
        QVERIFY2(error, outcome.ok() ? "succeeded" : outcome.what().c_str());
        QCOMPARE(error->code, code);
        QCOMPARE(error->rawMessage, raw);
        QCOMPARE(error->fromServer, fromServer);
        // What the operator reads is always the localised text.
        QCOMPARE(error->message(), QuenzorErrorText::localize(raw, code, fromServer));
        // Never re-posted behind the caller's back, not even after a dropped connection.
        QCOMPARE(backend.requests().size(), 1);
        QCOMPARE(QuenzorActionId::mayHaveBeenApplied(*error), kept);
        // A write's held id follows: kept for a retry when it may have been applied, else let go.
        QuenzorActionId id;
        const QString comId = id.take();
        // The failure is settled together with the id that its write carried, and whether the id
        // is still held must match mayHaveBeenApplied().
        id.settle(*error, comId);
        QCOMPARE(id.held(), kept);
    }

    void slowReplyTimesOut()
    {
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            FakeBackend::Reply reply = OfficeBackendFixture::rowsReply({});
            reply.delayMs = 2000;
            return reply;
        });
        // The normal deadline is checked before it is replaced. This relies on cleanup() having
        // removed any value that an earlier test set.
        QCOMPARE(QuenzorService::deadline(), 30000ms);
        // 150 ms against an answer held back for 2000 ms: the deadline is sure to pass first,
        // without a wait of 30 seconds.
        QuenzorService::setDeadlineForTesting(150ms);
        QuenzorService service(&m_client, backend.url());
        const auto outcome = awaitTask(service.execute(sampleSession(), QStringLiteral("Document.Query")));
        const auto error = outcome.errorAs<QuenzorException>();
        QVERIFY(error);
        QCOMPARE(error->code, QStringLiteral("TIMEOUT"));
        QCOMPARE(error->rawMessage,
                 QStringLiteral("O servidor demorou a responder. Verifique a ligação e tente novamente."));
        QVERIFY(!error->fromServer);
    }

    // A large upload gets the time its size needs on a slow line; a small request the same
    // wait for the same slow answer runs out.
    void anUploadsDeadlineGrowsWithItsSize_data()
    {
        QTest::addColumn<int>("fileBytes");
        QTest::addColumn<bool>("answered");
        QTest::newRow("small request") << 100 << false;
        // With the same 150 ms base and the same 800 ms delay as the small request, this one must
        // succeed, so its size has to stretch the deadline past the delay.
        QTest::newRow("3 MB file") << 3 * 1024 * 1024 << true;
    }

    void anUploadsDeadlineGrowsWithItsSize()
    {
        QFETCH(int, fileBytes);
        QFETCH(bool, answered);
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            FakeBackend::Reply reply = OfficeBackendFixture::rowsReply({});
            reply.delayMs = 800;
            return reply;
        });
        QuenzorService::setDeadlineForTesting(150ms);
        QuenzorService service(&m_client, backend.url());
        // The letter A takes one byte in UTF-8 and needs no escaping, so the field adds exactly
        // fileBytes bytes to the body.
        const Row fields{{QStringLiteral("Ficheiro_Conteudo"), QString(fileBytes, QLatin1Char('A'))}};
        const auto outcome = awaitTask(service.execute(sampleSession(), QStringLiteral("Document.File.Create"), QString(), 0, fields));
        QCOMPARE(outcome.ok(), answered);
        if (!answered) {
            QCOMPARE(outcome.errorAs<QuenzorException>()->code, QStringLiteral("TIMEOUT"));
        }
    }

    // A back end that refuses a request for its size while the body is still going up: the
    // client reads its 413 as a refusal, never as "may already be recorded".
    void aRequestTooLargeForTheBackEndIsARefusal_data()
    {
        QTest::addColumn<int>("fileBytes");
        QTest::addColumn<bool>("answered");
        // The back end's bound is 64 KiB. Half of that leaves ample room for the envelope, while
        // 600 KiB is far enough over for the refusal to come during the upload.
        QTest::newRow("within the bound") << 32 * 1024 << true;
        QTest::newRow("over the bound, cut mid-upload") << 600 * 1024 << false;
    }
    void aRequestTooLargeForTheBackEndIsARefusal()
    {
        QFETCH(int, fileBytes);
        QFETCH(bool, answered);
        FakeBackend backend;
        backend.setMaximumRequestBytes(64 * 1024);
        // Counts the requests that get as far as the handler; an oversized one must be turned down
        // before it, leaving 0.
        int reached = 0;
        backend.on(QStringLiteral("JQ"), QString(), [&reached](const FakeBackend::Request &) {
            ++reached;
            return OfficeBackendFixture::rowsReply({});
        });
        QuenzorService service(&m_client, backend.url());
        const Row fields{{QStringLiteral("Ficheiro_Conteudo"), QString(fileBytes, QLatin1Char('A'))}};
        const auto outcome =
            awaitTask(service.execute(sampleSession(), QStringLiteral("Document.File.Create"), QString(), 0, fields));
        QCOMPARE(outcome.ok(), answered);
        QCOMPARE(reached, answered ? 1 : 0);
        if (!answered) {
            const auto error = outcome.errorAs<QuenzorException>();
            QVERIFY(error);
            QCOMPARE(error->rawMessage, QStringLiteral("O pedido é grande demais para o servidor: não foi gravado."));
            // This is what matters for a write: a refusal for size means nothing was recorded, so
            // its id need not be kept for a retry.
            QVERIFY(!QuenzorActionId::mayHaveBeenApplied(outcome.error));
        }
    }

    // An endpoint without TLS ends with the code of a lost connection, so callers need no separate
    // case for it.
    void plainHttpEndpointIsNeverUsed()
    {
        QuenzorService service(&m_client, QUrl(QStringLiteral("http://127.0.0.1:9/service.asmx")));
        const auto outcome = awaitTask(service.execute(sampleSession(), QStringLiteral("Document.Query")));
        const auto error = outcome.errorAs<QuenzorException>();
        QVERIFY(error);
        QCOMPARE(error->code, QStringLiteral("CONNECTION"));
    }

    void endpointReplacementAppliesToLaterRequests()
    {
        FakeBackend first;
        FakeBackend second;
        // Both back ends answer alike, so the recorded requests are what shows where each call
        // went.
        for (FakeBackend *backend : {&first, &second}) {
            backend->on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
                return OfficeBackendFixture::rowsReply({});
            });
        }
        QuenzorService service(&m_client, first.url());
        QVERIFY(awaitTask(service.execute(sampleSession(), QStringLiteral("Document.Query"))).ok());
        // The same service object goes on with the new address; no new one is needed and the first
        // back end gets nothing more.
        service.setEndpoint(second.url());
        QVERIFY(awaitTask(service.execute(sampleSession(), QStringLiteral("Document.Query"))).ok());
        QCOMPARE(first.requests().size(), 1);
        QCOMPARE(second.requests().size(), 1);
        // Changing the endpoint does not restart the counter: if the first back end saw n, the
        // second sees n + 1.
        QCOMPARE(idCounter(OfficeBackendFixture::comId(second.requests().constFirst())),
                 idCounter(OfficeBackendFixture::comId(first.requests().constFirst())) + 1);
    }

    void xmlTextEscapesEveryMarkupCharacter()
    {
        // The input is taken as plain text, so the ampersand of an existing "&amp;" is escaped
        // again to "&amp;amp;". Read back, it gives exactly the characters that went in.
        QCOMPARE(QuenzorService::xmlText(QStringLiteral("a&amp;<b>\"c'")),
                 QStringLiteral("a&amp;amp;&lt;b&gt;&quot;c&apos;"));
    }

    // A GS1 code read by a scanner carries U+001D between its parts: the envelope must stay
    // well-formed, so the separators are left out; tab and line breaks stay.
    void controlCharactersNeverReachTheEnvelope()
    {
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({});
        });
        QuenzorService service(&m_client, backend.url());
        // XML 1.0 does not allow U+001D even as a character reference, so escaping could not keep
        // it. One separator stands in the middle and one at the end, to show that both places are
        // covered.
        const QString gs1 = QStringLiteral("0105601234567890\u001D10LOTE7\u001D");
        // QStringLiteral takes its length from the literal, so the U+0000 at the end of Nota is
        // really part of the value and has to be removed with the U+0001 before it.
        const Row fields{{QStringLiteral("Codigo"), gs1},
                         {QStringLiteral("Nota"), QStringLiteral("a\tb\nc\u0001\u0000")}};
        const auto outcome = awaitTask(service.execute(sampleSession(), QStringLiteral("Catalog.Query"), gs1, 0, fields));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(backend.requests().size(), 1);
        // Parsing the sent body is the main check: a single control character left in it would
        // make it ill-formed.
        const std::optional<XmlDocument> sent = XmlDocument::parse(backend.requests()[0].bodyText());
        QVERIFY2(sent.has_value(), backend.requests()[0].body.constData());
        // Texts are stored by local name, so a repeated name would keep its last text; the three
        // names looked up below are each written once.
        QMap<QString, QString> texts;
        for (int i = 0; i < sent->elements().size(); ++i) {
            texts.insert(sent->elements().at(i).localName, sent->innerText(i));
        }
        // The parts on either side of the separator are joined with nothing between them, and the
        // query is cleaned in the same way as a field value.
        QCOMPARE(texts.value(QStringLiteral("Query")), QStringLiteral("0105601234567890") + QStringLiteral("10LOTE7"));
        QCOMPARE(texts.value(QStringLiteral("Codigo")), texts.value(QStringLiteral("Query")));
        QCOMPARE(texts.value(QStringLiteral("Nota")), QStringLiteral("a\tb\nc"));
    }

    void fieldKeysMustBeElementNames_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("sent");
        QTest::newRow("plain name") << "Nome" << true;
        // Letters outside ASCII are allowed in element names, which field names with accents
        // depend on.
        QTest::newRow("accented letters") << "Descrição" << true;
        QTest::newRow("underscore, digit, hyphen, dot") << "_Linha-1.a" << true;
        // Written as it stands, this key would close Nome and put an extra Admin element into the
        // request.
        QTest::newRow("markup") << "Nome><Admin>1</Admin><x" << false;
        QTest::newRow("less-than") << "a<b" << false;
        QTest::newRow("space") << "Mo rada" << false;
        QTest::newRow("digit first") << "1Nome" << false;
        // A hyphen is allowed inside a name, as the row with _Linha-1.a shows, but not at its
        // start.
        QTest::newRow("hyphen first") << "-Nome" << false;
        // A colon would make the part before it a namespace prefix that nothing in the envelope
        // declares.
        QTest::newRow("prefixed") << "x:Nome" << false;
        QTest::newRow("empty") << "" << false;
    }

    // A key is written as an element name: one that is not a name would change the request's
    // structure, so the request is refused and nothing is sent.
    void fieldKeysMustBeElementNames()
    {
        QFETCH(QString, key);
        QFETCH(bool, sent);
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QString(), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply({});
        });
        QuenzorService service(&m_client, backend.url());
        Row fields{{QStringLiteral("Nome"), QStringLiteral("Ana")}};
        // The key under test joins a valid field, so a refusal shows that one bad key stops the
        // whole request and is not just left out.
        fields.insert(key, QStringLiteral("1"));
        const auto executed = awaitTask(service.execute(sampleSession(), QStringLiteral("Entity.Query"),
                                                        QStringLiteral("Ana"), 0, fields));
        Row record{{QStringLiteral("Entidade"), QStringLiteral("E1")}};
        record.insert(QStringLiteral("Nome"), QStringLiteral("Ana"));
        record.insert(key, QStringLiteral("1"));
        // Saving an entity takes the record by another call than execute(), so the rule on keys is
        // checked on this path too.
        const auto saved = awaitTask(service.saveEntity(sampleSession(), record, false));
        // Two when the key is good, one from execute() and one from saveEntity(); a bad key must
        // stop both.
        QCOMPARE(backend.requests().size(), sent ? 2 : 0);
        for (const auto &error : {executed.errorAs<QuenzorException>(), saved.errorAs<QuenzorException>()}) {
            if (sent) {
                QVERIFY(!error);
                continue;
            }
            QVERIFY(error);
            QCOMPARE(error->code, QStringLiteral("INVALID_REQUEST"));
            QCOMPARE(error->rawMessage, QStringLiteral("Pedido Quenzor inválido."));
        }
    }

private:
    QNetworkAccessManager m_client; // lives for the whole run, like the application's
};

QTEST_MAIN(TestQuenzorService)
#include "tst_quenzor_service.moc"
