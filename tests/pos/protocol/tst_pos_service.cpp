/*
 * Checks the read side of PosService: the request id, the exact envelope each read sends, the
 * input rules applied before sending and the choice of endpoint. Most tests are tables in which a
 * row names an operation, posServiceTestRead makes the call and awaitTask hands back the outcome,
 * after which the request recorded by FakeBackend is compared with the row.
 * PosBackendFixture::installReads has to run before a call that expects an answer. The clock, the
 * time zone and the stored preferences are shared by the whole process, so the setup methods fix
 * or reset them around each test.
 */
#include "core/settings/config_service.h"
#include "platform/argument_error.h"
#include "platform/data/ordered_json.h"
#include "platform/errors/format_error.h"
#include "platform/seams.h"
#include "pos/protocol/pos_document_reference.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/shared_functions.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"

#include "deployment.h"

#include <QRegularExpression>
#include <QTest>

#include <cstdlib>
#include <ctime>

using namespace std::chrono_literals;

namespace {
// The last twelve letters and digits of this value, 112233445566, are what request ids built for
// it must start with.
const QString posServiceTestSession = QStringLiteral("0f8fa1c2-9d3e-4b7a-8c6d-112233445566");

// Takes the address as text, not as a backend, so that endpointChoice can pass in blank and
// unusable ones. The language PT is the one expected when a call gives none of its own.
GlobalData posServiceTestData(const QString &apiUrl)
{
    GlobalData data;
    data.empresa = QStringLiteral("EMP1");
    data.sessao = posServiceTestSession;
    data.lingua = QStringLiteral("PT");
    data.utilizador = QStringLiteral("ana");
    data.apiUrl = apiUrl;
    return data;
}

// Runs one read operation by name; `args` are its inputs after the session record.
QCoro::Task<std::optional<QString>> posServiceTestRead(QString operation, GlobalData data, QStringList args)
{
    if (operation == u"getPosConfig") {
        return PosService::getPosConfig(data);
    }
    if (operation == u"getMesasAbertas") {
        return PosService::getMesasAbertas(data);
    }
    // Only the exact word "card" selects the card variant; anything else, including a missing
    // argument, reads a table.
    if (operation == u"getMesaTalao") {
        return PosService::getMesaTalao(data, args.value(0), args.value(1) == u"card");
    }
    // Calls without the version when the row has a single argument, so that the default version is
    // tested as well. Passing args.value(1) regardless would send an empty version in its place.
    if (operation == u"getTalaoCompleto") {
        return args.size() > 1 ? PosService::getTalaoCompleto(data, args.value(0), args.value(1))
                               : PosService::getTalaoCompleto(data, args.value(0));
    }
    if (operation == u"getHistoricoUltimos50") {
        return PosService::getHistoricoUltimos50(data);
    }
    if (operation == u"getMesaLinhas") {
        return PosService::getMesaLinhas(data, args.value(0));
    }
    if (operation == u"getPosTables") {
        return PosService::getPosTables(data);
    }
    if (operation == u"searchProdutos") {
        return PosService::searchProdutos(data, args.value(0), args.value(1));
    }
    if (operation == u"getPosReport") {
        return PosService::getPosReport(data, args.value(0));
    }
    if (operation == u"readEntityDetail") {
        return PosService::readEntityDetail(data, args.value(0));
    }
    if (operation == u"searchParties") {
        return PosService::searchParties(data, args.value(0));
    }
    if (operation == u"readEntityAddresses") {
        return PosService::readEntityAddresses(data, args.value(0));
    }
    if (operation == u"getDocumentEmailPayload") {
        return PosService::getDocumentEmailPayload(data, args.value(0), args.value(1));
    }
    if (operation == u"searchDocumentEmailsByVat") {
        return PosService::searchDocumentEmailsByVat(data, args.value(0));
    }
    if (operation == u"getIvaResumo") {
        return PosService::getIvaResumo(data, args.value(0));
    }
    // Ends the test program, so a row with a misspelt operation fails loudly.
    qFatal("unknown operation");
}

// Writes a configuration with a single server into the fake preferences, in the serialized form
// and under the key that ConfigService uses. It has to happen before the call whose endpoint is to
// come from the settings.
void serviceStoreSettingsFor(FakePlugins &fakes, const QString &server)
{
    AppConfig config;
    config.apiConfigurations = {ApiConfiguration{QStringLiteral("api_1"), QStringLiteral("POS"), server, false}};
    fakes.preferences->values.insert(ConfigService::preferencesKey, Json::dump(config.toJson()));
}
} // namespace

// Each test builds its own FakeBackend, so the request counts below refer to that test alone.
class TestPosService : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

private Q_SLOTS:
    void initTestCase()
    {
        // A fixed zone two hours east of UTC, so the identifier's local time is known.
        qputenv("TZ", "XYZ-02");
        // POSIX gives TZ offsets as hours west of UTC, so "-02" means east. tzset() makes the C
        // library take up the changed variable; this happens before the first test because the
        // expected local times depend on it.
        tzset();
        FakeBackend::trustTestCertificateAuthority();
    }

    void init()
    {
        resetPosTestEnvironment(m_fakes);
        Clock::setForTesting({});
    }

    // Qt Test also runs this after a failed test, so a fixed clock cannot leak into the next one.
    void cleanup() { Clock::setForTesting({}); }

    void newComIdHasSessionPartLocalTimeFractionAndCounter_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("sessionPart");
        // Hyphens are dropped before the last twelve characters are taken.
        QTest::newRow("guid keeps its last 12 letters and digits") << posServiceTestSession << "112233445566";
        // The hyphen, the underscore and the accented letter are all removed, which shows that
        // only ASCII letters and digits count. The four left over, "ab12", are used without
        // padding.
        QTest::newRow("short id is used whole") << "ab-1_2é" << "ab12";
        // With no letter or digit left, a single "0" takes the place of the session part, so it is
        // never empty.
        QTest::newRow("nothing usable") << "{-_-}" << "0";
        QTest::newRow("exactly 12") << "AbCdEf123456" << "AbCdEf123456";
    }

    void newComIdHasSessionPartLocalTimeFractionAndCounter()
    {
        QFETCH(QString, session);
        QFETCH(QString, sessionPart);
        // 2023-11-14 22:13:20.004056 UTC, 2023-11-15 00:13:20 in the test's zone.
        Clock::setForTesting([] { return qint64(1700000000004056); });
        GlobalData data;
        data.sessao = session;
        const QString id = PosService::newComId(data);
        // The clock value is in microseconds: 1700000000 seconds and 4056 microseconds, which
        // gives the six-digit fraction 004056 after the local time 20231115001320. The last three
        // characters are cut off because the counter carries on between calls and its value here
        // depends on which tests ran before.
        QCOMPARE(id.left(id.size() - 3), sessionPart + QStringLiteral("20231115001320004056"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{3}$")).match(id.right(3)).hasMatch());
        // A full session part gives 12 + 14 + 6 + 3 = 35 characters. Shorter session parts give
        // shorter ids, so the length is checked only for this case.
        if (sessionPart.size() == 12) {
            QCOMPARE(id.size(), 35);
        }
    }

    void newComIdCounterWrapsAfter999()
    {
        GlobalData data;
        data.sessao = posServiceTestSession;
        // The counter is shared by all calls in the process, so its starting point is read and not
        // assumed.
        int previous = PosService::newComId(data).right(3).toInt();
        int wraps = 0;
        // A thousand steps pass through every value from 000 to 999 once, so 1001 steps must meet
        // 0 wherever the count began. The step after 999 is expected to be (999 + 1) % 1000 = 0.
        for (int i = 0; i < 1001; ++i) {
            const int next = PosService::newComId(data).right(3).toInt();
            QCOMPARE(next, (previous + 1) % 1000);
            wraps += next == 0 ? 1 : 0;
            previous = next;
        }
        QVERIFY(wraps >= 1);
    }

    // Every read: the exact Action, Version, Query and further elements on the wire.
    void readSendsItsEnvelope_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("further"); // name=value, in order

        QTest::newRow("getPosConfig") << "getPosConfig" << QStringList{} << "POS.Config" << "1.0" << ""
                                      << QStringList{};
        QTest::newRow("getMesasAbertas") << "getMesasAbertas" << QStringList{} << "POS.Get" << "0.1" << "%"
                                         << QStringList{};
        // The table number is normalised and then given a leading minus sign: " 012 " becomes
        // "-12". The card row below differs in its version, 0.3 against 0.1, and shows that zero
        // keeps the sign, as "-0".
        QTest::newRow("getMesaTalao table") << "getMesaTalao" << QStringList{" 012 ", "table"} << "POS.Get" << "0.1"
                                            << "-12" << QStringList{};
        QTest::newRow("getMesaTalao card") << "getMesaTalao" << QStringList{"0", "card"} << "POS.Get" << "0.3" << "-0"
                                           << QStringList{};
        // The ticket number is passed on with its blanks, unlike the inputs of most other reads.
        QTest::newRow("getTalaoCompleto default") << "getTalaoCompleto" << QStringList{" 57 "} << "POS.Get" << "1.0"
                                                  << " 57 " << QStringList{};
        QTest::newRow("getTalaoCompleto fiscal") << "getTalaoCompleto" << QStringList{"57", "2.0"} << "POS.Get"
                                                 << "2.0" << "57" << QStringList{};
        // The same action as for the open tables, with the same "%" query; only version 0.2 tells
        // the two requests apart.
        QTest::newRow("getHistoricoUltimos50") << "getHistoricoUltimos50" << QStringList{} << "POS.Get" << "0.2" << "%"
                                               << QStringList{};
        // Here the table has an element of its own and the Query stays empty; leading zeros are
        // dropped as before.
        QTest::newRow("getMesaLinhas") << "getMesaLinhas" << QStringList{"007"} << "POS.Lines" << "1.0" << ""
                                       << QStringList{"Table=7"};
        QTest::newRow("getPosTables") << "getPosTables" << QStringList{} << "POS.Tables" << "1.0" << "%"
                                      << QStringList{};
        // Both inputs are trimmed. Reference is sent although it is empty.
        QTest::newRow("searchProdutos") << "searchProdutos" << QStringList{" C01 ", " água "} << "POS.ReadProduct"
                                        << "2.0" << "água" << QStringList{"Entity=C01", "Reference="};
        // A blank customer is sent as 0, not as an empty element.
        QTest::newRow("searchProdutos without customer") << "searchProdutos" << QStringList{"  ", "x"}
                                                         << "POS.ReadProduct" << "2.0" << "x"
                                                         << QStringList{"Entity=0", "Reference="};
        // The report key goes out exactly as given, including the blanks around it.
        QTest::newRow("getPosReport") << "getPosReport" << QStringList{" 2024|Z "} << "Pos.Report" << "1.0"
                                      << " 2024|Z " << QStringList{};
        QTest::newRow("readEntityDetail") << "readEntityDetail" << QStringList{" C01 "} << "ReadEntity" << "1.0"
                                          << "C01" << QStringList{};
        QTest::newRow("searchParties") << "searchParties" << QStringList{" 501234567 "} << "ReadEntity" << "2.0"
                                       << "501234567" << QStringList{};
        QTest::newRow("readEntityAddresses") << "readEntityAddresses" << QStringList{" C01 "} << "ReadAddress"
                                             << "2.0" << "" << QStringList{"Entity=C01"};
        // The document number loses its blanks and leading zeros and is sent twice, as Query and
        // as Document.
        QTest::newRow("getDocumentEmailPayload") << "getDocumentEmailPayload" << QStringList{" 000123 ", " EN "}
                                                 << "ReadDocumentEmailPayload" << "1.0" << "123"
                                                 << QStringList{"Document=123", "Codigo_Lingua=EN"};
        // A blank language is replaced by the one in the session record, here PT.
        QTest::newRow("getDocumentEmailPayload session language")
            << "getDocumentEmailPayload" << QStringList{"9", "  "} << "ReadDocumentEmailPayload" << "1.0" << "9"
            << QStringList{"Document=9", "Codigo_Lingua=PT"};
        QTest::newRow("searchDocumentEmailsByVat") << "searchDocumentEmailsByVat" << QStringList{" PT501 "}
                                                   << "POS.Email.Candidates" << "1.0" << "PT501"
                                                   << QStringList{"VatNumber=PT501"};
        QTest::newRow("getIvaResumo") << "getIvaResumo" << QStringList{"57"} << "Pos.IVA" << "1.0" << "57"
                                      << QStringList{};
    }

    void readSendsItsEnvelope()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, args);
        QFETCH(QString, action);
        QFETCH(QString, version);
        QFETCH(QString, query);
        QFETCH(QStringList, further);
        FakeBackend backend;
        // Without this the backend would have no prepared answers for the reads.
        PosBackendFixture::installReads(backend);

        const auto outcome = awaitTask(posServiceTestRead(operation, posServiceTestData(backend.url().toString()), args));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QVERIFY(outcome.value->has_value());
        // The prepared answer names the action it belongs to, so this shows that the reply to this
        // very read came back to the caller.
        QVERIFY(outcome.value->value().contains(QStringLiteral("<Action>") + action + QStringLiteral("</Action>")));

        QCOMPARE(backend.requests().size(), 1);
        const FakeBackend::Request &seen = backend.requests().constFirst();
        // Whatever the action, each read is posted to the same SOAP operation, Mob; the Action
        // element inside the job tells them apart.
        QCOMPARE(seen.operation, QStringLiteral("Mob"));
        QCOMPARE(QString::fromUtf8(seen.header("SOAPAction")),
                 QString::fromUtf8(Deployment::serviceNamespace) + QStringLiteral("Mob"));

        QStringList expectedNames{QStringLiteral("Action"), QStringLiteral("Version"), QStringLiteral("Query")};
        for (const QString &entry : further) {
            expectedNames.append(entry.section(QLatin1Char('='), 0, 0));
        }
        // Compares the whole list, so an element that is added, left out or moved fails the test
        // even if the values are right.
        QCOMPARE(PosBackendFixture::requestElementNames(seen), expectedNames);
        const Row fields = PosBackendFixture::requestFields(seen);
        QCOMPARE(fields.value(QStringLiteral("Action")), action);
        QCOMPARE(fields.value(QStringLiteral("Version")), version);
        QCOMPARE(fields.value(QStringLiteral("Query")), query);
        for (const QString &entry : further) {
            QCOMPARE(fields.value(entry.section(QLatin1Char('='), 0, 0)), entry.section(QLatin1Char('='), 1));
        }
        // 12 characters of session, 14 of date and time, 6 of fraction and 3 of counter: the
        // request carries an id of the form newComId produces.
        QCOMPARE(PosBackendFixture::comId(seen).size(), 35);
        QVERIFY(PosBackendFixture::comId(seen).startsWith(QStringLiteral("112233445566")));
    }

    // The full form, byte for byte, with values escaped.
    void fullEnvelopeOnTheWire()
    {
        FakeBackend backend;
        PosBackendFixture::installReads(backend);
        GlobalData data = posServiceTestData(backend.url().toString());
        // The session holds characters that need escaping in XML. The id keeps just its letters
        // and digits, so it starts with "s12", while the Session element must carry the full value
        // in escaped form.
        data.sessao = QStringLiteral("s<1>&\"2\"");
        const auto outcome = awaitTask(PosService::searchProdutos(data, QStringLiteral("C'1"),
                                                                  QStringLiteral("  a<b & \"c\" 'd'  ")));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(backend.requests().size(), 1);
        const FakeBackend::Request &seen = backend.requests().constFirst();
        // The id contains the current time and the running counter, so it cannot be written into
        // the expected text and is taken from the request.
        const QString id = PosBackendFixture::comId(seen);
        QVERIFY(id.startsWith(QStringLiteral("s12")));
        const QString expected =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><Mob xmlns=\"")
            + QString::fromUtf8(Deployment::serviceNamespace)
            + QStringLiteral("\"><Session>s&lt;1&gt;&amp;&quot;2&quot;</Session><job><xml ComId=\"") + id
            + QStringLiteral("\"><Action>POS.ReadProduct</Action><Version>2.0</Version>"
                             "<Query>a&lt;b &amp; &quot;c&quot; &apos;d&apos;</Query><Entity>C&apos;1</Entity>"
                             "<Reference></Reference></xml></job></Mob></soap:Body></soap:Envelope>");
        // The query loses its outer blanks but keeps the inner ones, and all five characters with
        // predefined XML entities are covered. The empty Reference must appear as a pair of tags;
        // a self-closing tag would fail this comparison.
        QCOMPARE(seen.bodyText(), expected);
    }

    void invalidInputFailsBeforeSending_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("argumentError"); // else FormatError
        QTest::addColumn<QString>("message");
        const QString mesa = QStringLiteral("Mesa/comanda inválida. Use um número entre 0 e 999999.");
        const QString document = QStringLiteral("O envio por email exige o ID interno numérico do talão.");
        QTest::newRow("seven digits") << "getMesaTalao" << QStringList{"1234567", "table"} << false << mesa;
        // The minus sign is refused as part of the input, although a request for a table later
        // puts one in front of the number itself.
        QTest::newRow("negative") << "getMesaTalao" << QStringList{"-1", "card"} << false << mesa;
        QTest::newRow("letter") << "getMesaTalao" << QStringList{"12a", "table"} << false << mesa;
        QTest::newRow("empty table") << "getMesaLinhas" << QStringList{"  "} << false << mesa;
        // Blanks are removed at the ends only; one between the digits makes the number invalid.
        QTest::newRow("inner space") << "getMesaLinhas" << QStringList{"1 2"} << false << mesa;
        // Zero is not a valid document id, so "000" is refused, whereas a table number of zero is
        // allowed.
        QTest::newRow("document zero") << "getDocumentEmailPayload" << QStringList{"000", "PT"} << true << document;
        QTest::newRow("document with dash") << "getDocumentEmailPayload" << QStringList{"12-3", "PT"} << true
                                            << document;
        QTest::newRow("document empty") << "getDocumentEmailPayload" << QStringList{"", "PT"} << true << document;
    }

    void invalidInputFailsBeforeSending()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, args);
        QFETCH(bool, argumentError);
        QFETCH(QString, message);
        FakeBackend backend;
        PosBackendFixture::installReads(backend);
        const auto outcome = awaitTask(posServiceTestRead(operation, posServiceTestData(backend.url().toString()), args));
        QVERIFY(!outcome.ok());
        QCOMPARE(QString::fromStdString(outcome.what()), message);
        // The two kinds of input fail with different types: a bad document id with an
        // ArgumentError that also names the parameter, a bad table with a FormatError.
        if (argumentError) {
            const auto error = outcome.errorAs<ArgumentError>();
            QVERIFY(error.has_value());
            QCOMPARE(error->name(), QStringLiteral("documentId"));
        } else {
            QVERIFY(outcome.errorAs<FormatError>().has_value());
        }
        // Gives a request that was sent in spite of the error time to arrive before the list is
        // checked.
        QTest::qWait(50);
        QVERIFY(backend.requests().isEmpty());
    }

    void formatMesa_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("expected");
        QTest::newRow("leading zeros") << "007" << "7";
        QTest::newRow("zero") << "0" << "0";
        // At least one digit has to remain when leading zeros are stripped, so all zeros give "0"
        // and not an empty string.
        QTest::newRow("zeros") << "000000" << "0";
        // The highest number accepted, with blanks around it to show that they do not count
        // towards its length.
        QTest::newRow("largest") << " 999999 " << "999999";
    }

    void formatMesa()
    {
        QFETCH(QString, table);
        QFETCH(QString, expected);
        QCOMPARE(PosService::formatMesa(table), expected);
    }

    void normalizeInternalId_data()
    {
        QTest::addColumn<QString>("text");
        // A dash can stand for "no id" because an id that passes consists of digits only.
        QTest::addColumn<QString>("expected"); // "-": nothing
        QTest::newRow("leading zeros") << " 000123 " << "123";
        // Thirty digits are left after the zeros go, more than a 64-bit integer can hold. The id
        // therefore has to be handled as text; converting it to a number would overflow.
        QTest::newRow("longer than any integer") << "000123456789012345678901234567890"
                                                 << "123456789012345678901234567890";
        QTest::newRow("zero") << "0" << "-";
        QTest::newRow("sign") << "+5" << "-";
        QTest::newRow("decimal") << "1.0" << "-";
        QTest::newRow("blank") << "  " << "-";
        // This character is a decimal digit in Unicode, and QChar::isDigit() accepts it. The row
        // keeps the rule at ASCII 0 to 9.
        QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0661") << "-";
    }

    void normalizeInternalId()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QString> id = PosDocumentReference::normalizeInternalId(text);
        QCOMPARE(id.value_or(QStringLiteral("-")), expected);
    }

    // A blank or unusable apiUrl falls back to the configured endpoint; a usable one wins over it.
    void endpointChoice_data()
    {
        QTest::addColumn<QString>("apiUrl"); // "<session>": the session's own back end
        QTest::addColumn<bool>("toConfigured");
        QTest::newRow("blank") << "   " << true;
        QTest::newRow("empty") << "" << true;
        // These rows contain text but cannot be used as they stand: one lacks a scheme, one has a
        // scheme other than HTTP and one carries a user name. Each must lead to the configured
        // server without an error.
        QTest::newRow("no scheme") << "loja.example/kivo" << true;
        QTest::newRow("file transfer") << "ftp://127.0.0.1/x" << true;
        QTest::newRow("user information") << "https://u@127.0.0.1/x" << true;
        // The port is not known while the rows are built, so a marker stands in until the test has
        // started its backends.
        QTest::newRow("usable") << "<session>" << false;
    }

    void endpointChoice()
    {
        QFETCH(QString, apiUrl);
        QFETCH(bool, toConfigured);
        FakeBackend configured;
        FakeBackend own;
        PosBackendFixture::installReads(configured);
        PosBackendFixture::installReads(own);
        // The stored address has no scheme and is set for each row, including the one where the
        // session's own address must win.
        serviceStoreSettingsFor(m_fakes, QStringLiteral("127.0.0.1:%1").arg(configured.port()));
        if (apiUrl == u"<session>") {
            apiUrl = QStringLiteral("http://127.0.0.1:%1/").arg(own.port());
        }
        const auto outcome = awaitTask(PosService::getPosConfig(posServiceTestData(apiUrl)));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QVERIFY(outcome.value->has_value());
        // Both backends are counted, so a request sent to the two of them, or to the wrong one,
        // fails even though an answer came back.
        QCOMPARE(configured.requests().size(), toConfigured ? 1 : 0);
        QCOMPARE(own.requests().size(), toConfigured ? 0 : 1);
    }

    void noAnswerIsNothing()
    {
        FakeBackend backend;
        // Answers each request with status 404 and an empty body.
        backend.setFallback([](const FakeBackend::Request &) { return FakeBackend::Reply{404, QByteArray()}; });
        const auto outcome = awaitTask(PosService::getMesasAbertas(posServiceTestData(backend.url().toString())));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        // A 404 is reported as an empty optional and not as an error, so callers of a read have to
        // check for a value even after success.
        QVERIFY(!outcome.value->has_value());
    }
};

// Runs the tests on a QCoreApplication, without a display. The .moc include has to follow the
// class, since the code generated for its Q_OBJECT macro needs the definition above.
QTEST_GUILESS_MAIN(TestPosService)
#include "tst_pos_service.moc"
