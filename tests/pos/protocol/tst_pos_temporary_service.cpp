/*
 * Checks how POS entries and command cards are sent and how their replies are read. The sending
 * tests run against a FakeBackend with a PosWriteLedger attached, which can lose replies and
 * counts the writes it applied, so repeats and refused input show up in the number of requests.
 * The parsing tests call parseResponse directly on texts built by the entryTest helpers. By
 * default those helpers confirm request ID1, table 12 and operation Insert, the values the entry
 * parsing tests ask for, so a row has to change only the part it is about.
 */
#include "core/client/pos_session_navigation.h"
#include "platform/argument_error.h"
#include "platform/data/xml_document.h"
#include "platform/errors/format_error.h"
#include "pos/protocol/pos_command_service.h"
#include "pos/protocol/pos_session_expired_exception.h"
#include "pos/protocol/pos_temporary_service.h"
#include "pos/protocol/shared_functions.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"

#include "deployment.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {
// The address comes from the running back end, so the FakeBackend has to be created first and stay
// alive until the request has ended.
GlobalData entryTestData(const FakeBackend &backend)
{
    GlobalData data;
    data.empresa = QStringLiteral("EMP1");
    data.sessao = QStringLiteral("0f8fa1c2-9d3e-4b7a-8c6d-112233445566");
    data.utilizador = QStringLiteral("ana");
    data.apiUrl = backend.url().toString();
    return data;
}

QString entryTestNamespace()
{
    return QString::fromUtf8(Deployment::serviceNamespace);
}

// A reply holding `content` as XML inside the SOAP body.
QString entryTestReply(const QString &content)
{
    // The content goes in unescaped. A caller that wants the payload to travel as text inside the
    // result escapes it first.
    return QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                          "<MobResponse><MobResult>")
        + content + QStringLiteral("</MobResult></MobResponse></soap:Body></soap:Envelope>");
}

// The defaults make a confirmation that is accepted as it stands, with an empty but present Lines
// element. The spaces around OK show that the status is trimmed before it is compared, and the
// "status" row searches for exactly that text.
QString entryTestAck(const QString &table = QStringLiteral("12"), const QString &lines = QString(),
                     const QString &comId = QStringLiteral("ID1"))
{
    return QStringLiteral("<PosEntry><Entry_Contract>1</Entry_Contract><Status> OK </Status><ComId>") + comId
        + QStringLiteral("</ComId><Entry_Operation>Insert</Entry_Operation><Table>") + table
        + QStringLiteral("</Table><Lines>") + lines + QStringLiteral("</Lines></PosEntry>");
}

// Valor is present but empty, and a line like this is still accepted.
const QString entryTestLine = QStringLiteral(
    "<Line><Numero_Linha>1</Numero_Linha><Numero_Linha_Documento>77</Numero_Linha_Documento>"
    "<Referencia>REF1</Referencia><Valor></Valor></Line>");

// The ampersand has to go first, or the ones added for the brackets would be escaped again.
// Applied twice on purpose, "<" becomes "&lt;" and then "&amp;lt;", which is how the twice-escaped
// replies are made.
QString entryTestEscape(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&amp;")).replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
}
} // namespace

class TestPosTemporaryService : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // Also runs before each row of a table-driven test, so rows do not see each other's state.
    void init()
    {
        resetPosTestEnvironment(m_fakes);
    }

    // The reply is lost after the back end applied the entry: the same text goes once
    // more, and the back end recognises the repeat by its identifier.
    void lostReplyIsRepeatedOnceWithTheSameText()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        // The ledger applies the entry and then drops the reply, so the client cannot tell this
        // from a request that never arrived.
        ledger.loseNextReplies(1);
        // The table and reference carry stray spaces and zeros on purpose: " 0012 " has to arrive
        // as "12" and " REF1 " as "REF1".
        const auto outcome = awaitTask(PosTemporaryService::insertTemporary(
            QStringLiteral("I"), entryTestData(backend), QStringLiteral(" 0012 "), QStringLiteral("00"), 2,
            QStringLiteral(" REF1 ")));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(backend.requests().size(), 2);
        // The repeat must be the same text, identifier included. With a new identifier the back
        // end would take it for a second entry, and the applied count below would be 2.
        QCOMPARE(backend.requests().at(1).body, backend.requests().at(0).body);
        QCOMPARE(ledger.applied(QStringLiteral("POS.Entry")), 1);

        const FakeBackend::Request &seen = backend.requests().constFirst();
        const Row fields = PosBackendFixture::requestFields(seen);
        // The identifier travels twice, as the ComId attribute and as the RequestId element, and
        // the two must agree.
        QCOMPARE(fields.value(QStringLiteral("RequestId")), PosBackendFixture::comId(seen));
        QCOMPARE(fields.value(QStringLiteral("Table")), QStringLiteral("12"));
        // A whole quantity is sent with three decimals and a point, so 2 becomes "2.000".
        QCOMPARE(fields.value(QStringLiteral("Quantity")), QStringLiteral("2.000"));
        const QList<LinhaPos> lines = outcome.value->lines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.constFirst().referencia, QStringLiteral("REF1"));
        QCOMPARE(lines.constFirst().quantidade, QStringLiteral("2.000"));
        QCOMPARE(lines.constFirst().valor, QStringLiteral("0")); // no Valor element: the default
    }

    void twoLostRepliesNeverMakeAThirdAttempt()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        // More losses than the two attempts allowed. A third attempt would lose its reply as well,
        // so it would show up as a request and not as a success.
        ledger.loseNextReplies(5);
        const auto outcome = awaitTask(
            PosTemporaryService::commitTemporary(entryTestData(backend), QStringLiteral("3"), QStringLiteral("00")));
        QVERIFY(!outcome.ok());
        QCOMPARE(QString::fromStdString(outcome.what()), QStringLiteral("Sem confirmação da entrada pelo servidor."));
        // Leaves time for a late third request to arrive before they are counted.
        QTest::qWait(100);
        QCOMPARE(backend.requests().size(), 2);
        // The entry was applied although the caller is told that it was not confirmed. The failure
        // means "unknown", not "nothing happened".
        QCOMPARE(ledger.applied(QStringLiteral("POS.Entry")), 1);
    }

    void expiredSessionIsNotRepeated()
    {
        FakeBackend backend;
        backend.setFallback([](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("Sessão expirada")); });
        QObject owner;
        // A handler that finishes at once stands in for the warning dialog, which could not be
        // shown here as this test program runs without a GUI.
        PosSessionNavigation::setSessionExpiredHandler(&owner, []() -> QCoro::Task<void> { co_return; });
        const auto outcome = awaitTask(
            PosTemporaryService::readTemporary(entryTestData(backend), QStringLiteral("3"), QStringLiteral("00")));
        // Cleared before the checks, because a failing QVERIFY leaves the function at once.
        PosSessionNavigation::clearSessionExpiredHandler(&owner);
        QVERIFY(outcome.errorAs<PosSessionExpiredException>().has_value());
        // An expiry is an answer, not a lost reply, so the repeat does not apply to it.
        QCOMPARE(backend.requests().size(), 1);
    }

    void envelopeIsOneLineWithItsOwnEscaping()
    {
        // The arguments mix the characters that need care in different places: a quote for the
        // attribute, brackets and an ampersand for element text, and a reference with a CDATA end
        // mark, control characters and white space at both ends.
        const QString text = PosTemporaryService::buildEnvelope(
            QStringLiteral("s&1"), QStringLiteral("C\"1"), QStringLiteral("Insert"), QStringLiteral("E<1>"),
            QStringLiteral("a'b\"c"), QStringLiteral("12"), QStringLiteral("I"),
            QStringLiteral(" x]]>y\u0001\u007F\u0085\u009F\t\n "), 3, QStringLiteral("1,5"), QStringLiteral("0"),
            QStringLiteral("-1"));
        // Escaping depends on the place. The quote becomes &quot; in the ComId attribute but stays
        // as it is in RequestId and User. In text "<" is escaped and ">" is not, except in "]]>",
        // which XML forbids there. In the reference U+0001 is dropped, U+007F and U+009F become
        // character references, U+0085 stays, and the outer white space is trimmed.
        const QString expected =
            QStringLiteral("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                           "<Mob xmlns=\"")
            + entryTestNamespace()
            + QStringLiteral("\"><Session>s&amp;1</Session><job><xml ComId=\"C&quot;1\"><Action>POS.Entry</Action>"
                             "<Version>1.0</Version><Query>Insert</Query><Empresa>E&lt;1></Empresa>"
                             "<User>a'b\"c</User><Table>12</Table><Command>I</Command>"
                             "<Reference>x]]&gt;y&#x7F;\u0085&#x9F;</Reference><Quantity>3.000</Quantity>"
                             "<Price>1,5</Price><Discount>0</Discount><Position>-1</Position>"
                             "<RequestId>C\"1</RequestId></xml></job></Mob></soap:Body></soap:Envelope>");
        QCOMPARE(text, expected);
    }

    void scannedGs1CodeGivesAWellFormedEnvelope()
    {
        // Scanned GS1 codes separate their fields with U+001D, a character XML 1.0 does not allow
        // even as a reference. It is dropped, so the two parts "0105601234567890" and "10LOTE7"
        // are sent joined.
        const QString text = PosTemporaryService::buildEnvelope(
            QStringLiteral("s1"), QStringLiteral("C1"), QStringLiteral("Insert"), QStringLiteral("E1"),
            QStringLiteral("ana"), QStringLiteral("12"), QStringLiteral("I"),
            QStringLiteral("0105601234567890\u001D10LOTE7"), 1, QStringLiteral("0"), QStringLiteral("0"),
            QStringLiteral("00"));
        // Parsing the envelope again is the real check here: a separator left in would make the
        // whole request unreadable.
        const std::optional<XmlDocument> parsed = XmlDocument::parse(text);
        QVERIFY2(parsed.has_value(), qPrintable(text));
        QCOMPARE(parsed->innerText(parsed->firstElement(QStringLiteral("Reference"))),
                 QStringLiteral("010560123456789010LOTE7"));
    }

    void badInputSendsNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("argument"); // empty: a format error
        // Zero is refused for an insert, but it is the normal quantity for command R, as
        // removeAllIsSentWithQuantityZero() shows.
        QTest::newRow("insert of nothing") << "I" << "1" << 0 << "quantity";
        QTest::newRow("too many") << "E" << "1" << 1000000 << "quantity";
        QTest::newRow("unknown command") << "X" << "1" << 1 << "command";
        // One digit over the limit of six. This row and the next expect a FormatError with the
        // user's message; the others expect an ArgumentError naming the argument.
        QTest::newRow("seven digits") << "I" << "1234567" << 1 << "";
        QTest::newRow("letters") << "I" << "12a" << 1 << "";
    }

    void badInputSendsNothing()
    {
        QFETCH(QString, command);
        QFETCH(QString, table);
        QFETCH(int, quantity);
        QFETCH(QString, argument);
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        const auto outcome = awaitTask(PosTemporaryService::insertTemporary(
            command, entryTestData(backend), table, QStringLiteral("00"), quantity, QStringLiteral("REF")));
        QVERIFY(!outcome.ok());
        if (argument.isEmpty()) {
            QVERIFY(outcome.errorAs<FormatError>().has_value());
            QCOMPARE(QString::fromStdString(outcome.what()), QStringLiteral("Mesa/comanda deve ter até 6 dígitos numéricos."));
        } else {
            QCOMPARE(outcome.errorAs<ArgumentError>()->name(), argument);
        }
        // A request sent in spite of the error would need a moment to arrive, so an immediate
        // check could pass wrongly.
        QTest::qWait(50);
        QVERIFY(backend.requests().isEmpty());
    }

    void removeAllIsSentWithQuantityZero()
    {
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        // Command R accepts a quantity of 0 and an empty reference. The position "-1" goes through
        // unchanged, whereas the quantity is still written with its decimals.
        const auto outcome = awaitTask(PosTemporaryService::insertTemporary(
            QStringLiteral("R"), entryTestData(backend), QStringLiteral("5"), QStringLiteral("-1"), 0, QString()));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        const Row fields = PosBackendFixture::requestFields(backend.requests().constFirst());
        QCOMPARE(fields.value(QStringLiteral("Quantity")), QStringLiteral("0.000"));
        QCOMPARE(fields.value(QStringLiteral("Command")), QStringLiteral("R"));
        QCOMPARE(fields.value(QStringLiteral("Position")), QStringLiteral("-1"));
    }

    void parseResponse_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("error"); // empty: accepted
        const QString mismatch = QStringLiteral("A confirmação POS.Entry não corresponde ao pedido.");
        const QString noContract = QStringLiteral("O servidor não confirmou o contrato POS.Entry.");
        QTest::newRow("plain") << entryTestReply(entryTestAck(QStringLiteral("12"), entryTestLine)) << "";
        QTest::newRow("escaped inside the result")
            << entryTestReply(entryTestEscape(entryTestAck(QStringLiteral("12"), entryTestLine))) << "";
        QTest::newRow("escaped twice") << entryTestReply(entryTestEscape(entryTestEscape(entryTestAck()))) << "";
        // Cut before escaping, so no entity is split. Character 40 falls inside the first closing
        // tag, after "</Entry_Contr", so neither part is well-formed alone and the two must be
        // joined before they are parsed.
        QTest::newRow("split over XML_ elements")
            << entryTestReply(QStringLiteral("<XML_1>") + entryTestEscape(entryTestAck().left(40))
                              + QStringLiteral("</XML_1><XML_2>") + entryTestEscape(entryTestAck().mid(40))
                              + QStringLiteral("</XML_2>"))
            << "";
        QTest::newRow("blank") << "  " << "Sem confirmação da entrada pelo servidor.";
        // Exactly one confirmation is required: two are refused with the same message as none,
        // since nothing says which one counts.
        QTest::newRow("two confirmations") << entryTestReply(entryTestAck() + entryTestAck()) << noContract;
        QTest::newRow("none") << entryTestReply(QStringLiteral("<Ok>1</Ok>")) << noContract;
        // The table is compared as text. The request carries the number without leading zeros, so
        // "0012" does not confirm "12".
        QTest::newRow("table with leading zeros") << entryTestReply(entryTestAck(QStringLiteral("0012"))) << mismatch;
        QTest::newRow("other request") << entryTestReply(entryTestAck(QStringLiteral("12"), QString(), QStringLiteral("ID2")))
                                       << mismatch;
        QString wrongStatus = entryTestAck();
        wrongStatus.replace(QStringLiteral(" OK "), QStringLiteral("ERRO"));
        QTest::newRow("status") << entryTestReply(wrongStatus) << mismatch;
        // A missing list is an error, while an empty one is accepted, as in the "escaped twice"
        // row.
        QString noLines = entryTestAck();
        noLines.replace(QStringLiteral("<Lines></Lines>"), QString());
        QTest::newRow("no lines") << entryTestReply(noLines) << "Resposta POS.Entry sem lista de linhas.";
        // The broken line follows a good one: a single bad line refuses the whole reply, and no
        // partial list is returned.
        QString badLine = entryTestLine;
        badLine.replace(QStringLiteral("<Numero_Linha_Documento>77</Numero_Linha_Documento>"), QString());
        QTest::newRow("line without document line")
            << entryTestReply(entryTestAck(QStringLiteral("12"), entryTestLine + badLine))
            << "Resposta POS.Entry contém uma linha inválida.";
        QTest::newRow("fault") << QString::fromUtf8(FakeBackend::fault(QStringLiteral("boom")).body)
                               << "O servidor devolveu um erro na entrada.";
        // Each round escapes the text and wraps it in another element, which leaves seven layers
        // to unwrap before the confirmation is reached. Two layers are accepted above; this many
        // must end in an error and not in endless unwrapping.
        QString deep = entryTestAck();
        for (int i = 0; i < 7; ++i) {
            deep = QStringLiteral("<R>") + entryTestEscape(deep) + QStringLiteral("</R>");
        }
        QTest::newRow("too deep") << deep << "Resposta POS.Entry demasiado aninhada.";
    }

    void parseResponse()
    {
        QFETCH(QString, reply);
        QFETCH(QString, error);
        try {
            const PosTemporaryResult result =
                PosTemporaryService::parseResponse(reply, QStringLiteral("ID1"), QStringLiteral("12"), QStringLiteral("Insert"));
            // Reached only when nothing was thrown, so a row that names an error fails here if its
            // reply was accepted.
            QVERIFY2(error.isEmpty(), "accepted");
            QCOMPARE(result.operation, QStringLiteral("Insert"));
        } catch (const FormatError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void textsThatOnlyLookLikeXmlStayTexts_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("description"); // empty: the read fails
        // The description decodes to "<1L Agua". It begins like markup but is a product text, and
        // code that unwraps nested payloads must leave it alone.
        const QString line = QStringLiteral(
            "<Line><Numero_Linha>1</Numero_Linha><Numero_Linha_Documento>77</Numero_Linha_Documento>"
            "<Referencia>AG1</Referencia><Descricao>&lt;1L Agua</Descricao></Line>");
        const QString ack = entryTestAck(QStringLiteral("12"), line);
        QTest::newRow("plain reply") << entryTestReply(ack) << "<1L Agua";
        QTest::newRow("escaped inside the result") << entryTestReply(entryTestEscape(ack)) << "<1L Agua";
        QTest::newRow("escaped twice") << entryTestReply(entryTestEscape(entryTestEscape(ack))) << "<1L Agua";
        // The result element is meant to hold XML: broken there, the read fails.
        QTest::newRow("broken payload in the result")
            << entryTestReply(entryTestEscape(QStringLiteral("<PosEntry><Status>OK</PosEntry>"))) << "";
    }

    void textsThatOnlyLookLikeXmlStayTexts()
    {
        QFETCH(QString, reply);
        QFETCH(QString, description);
        try {
            const PosTemporaryResult result = PosTemporaryService::parseResponse(
                reply, QStringLiteral("ID1"), QStringLiteral("12"), QStringLiteral("Insert"));
            QVERIFY2(!description.isEmpty(), "a broken payload was accepted");
            QCOMPARE(result.records.size(), 1);
            QCOMPARE(result.records.constFirst().value(QStringLiteral("Descricao")), description);
        } catch (const FormatError &e) {
            QVERIFY2(description.isEmpty(), e.what());
            // Only the start of the message is compared; what follows it is left open.
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("XML inválido")), e.what());
        }
    }

    void commandNameThatLooksLikeXmlIsKept()
    {
        // The same rule for the command card. The name decodes to "<Ana & Rui>", with a bracket at
        // both ends, and so looks even more like a tag than the phone number does.
        const QString content = QStringLiteral(
            "<PosCommand><Command_Contract>1</Command_Contract><Status>OK</Status><ComId>ID1</ComId>"
            "<Table>7</Table><Operation>Read</Operation><Name>&lt;Ana &amp; Rui&gt;</Name><Phone>&lt;912</Phone>"
            "</PosCommand>");
        const PosCommandRegistration result = PosCommandService::parseResponse(
            entryTestReply(content), QStringLiteral("ID1"), QStringLiteral("7"), QStringLiteral("Read"));
        QCOMPARE(result.name, QStringLiteral("<Ana & Rui>"));
        QCOMPARE(result.phone, QStringLiteral("<912"));
    }

    void commandNameLimit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // 53 characters as typed but 50 once trimmed, so the limit applies to the trimmed name.
        // The next row is one over it.
        QTest::newRow("50 with spaces around") << QStringLiteral("  ") + QString(50, QLatin1Char('a')) + QStringLiteral(" ")
                                               << true;
        QTest::newRow("51") << QString(51, QLatin1Char('a')) << false;
    }

    void commandNameLimit()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        FakeBackend backend;
        PosBackendFixture::PosWriteLedger ledger(backend);
        // "007" and " 912 " have to be normalised on the way, to "7" and "912".
        const auto outcome = awaitTask(PosCommandService::registerCard(entryTestData(backend), QStringLiteral("007"),
                                                                       name, QStringLiteral(" 912 ")));
        if (!accepted) {
            QCOMPARE(QString::fromStdString(outcome.what()), QStringLiteral("Nome e telefone permitem até 50 caracteres."));
            // As in badInputSendsNothing(), the wait gives a wrongly sent request time to show
            // itself.
            QTest::qWait(50);
            QVERIFY(backend.requests().isEmpty());
            return;
        }
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(outcome.value->name, name.trimmed());
        QCOMPARE(outcome.value->phone, QStringLiteral("912"));
        // Compares the order of the elements as well as their names, so adding or moving a field
        // in the request breaks this on purpose.
        QCOMPARE(PosBackendFixture::requestElementNames(backend.requests().constFirst()),
                 (QStringList{"Action", "Version", "Query", "Table", "Name", "Phone", "RequestId"}));
        const Row fields = PosBackendFixture::requestFields(backend.requests().constFirst());
        QCOMPARE(fields.value(QStringLiteral("Table")), QStringLiteral("7"));
        QCOMPARE(fields.value(QStringLiteral("Name")), name.trimmed());
        QCOMPARE(fields.value(QStringLiteral("RequestId")), PosBackendFixture::comId(backend.requests().constFirst()));

        // Read back; a lost reply is repeated once and the back end keeps one registration.
        ledger.loseNextReplies(1);
        const auto readBack = awaitTask(PosCommandService::read(entryTestData(backend), QStringLiteral("7")));
        QVERIFY2(readBack.ok(), readBack.what().c_str());
        QCOMPARE(readBack.value->phone, QStringLiteral("912"));
        // One registration plus two attempts at the read, as the first reply to the read was lost.
        QCOMPARE(backend.requests().size(), 3);
        // Request 1 is the first read. It carries no name, so reading a card back cannot overwrite
        // the one registered.
        QCOMPARE(PosBackendFixture::requestFields(backend.requests().at(1)).value(QStringLiteral("Name")), QString());
    }

    void commandParseResponse_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("error"); // empty: accepted
        // The part shared by the valid replies. Each row adds its own Operation, and a Talao where
        // it needs one, because those two decide the outcome here.
        const QString head = QStringLiteral("<PosCommand><Command_Contract>1</Command_Contract><Status>OK</Status>"
                                            "<ComId>ID1</ComId><Table>7</Table>");
        QTest::newRow("read without Talao") << "Read" << head + QStringLiteral("<Operation>Read</Operation></PosCommand>")
                                            << "";
        // The same gap that a read accepts: a registration has to come back with its Talao, or it
        // does not count as confirmed.
        QTest::newRow("register without Talao") << "Register"
                                                << head + QStringLiteral("<Operation>Register</Operation></PosCommand>")
                                                << "O servidor não confirmou o talão da comanda.";
        // Talao is present here, so only the wrong operation can be what causes the refusal.
        QTest::newRow("operation mismatch") << "Register"
                                            << head + QStringLiteral("<Operation>Read</Operation><Talao>5</Talao></PosCommand>")
                                            << "A confirmação da comanda não corresponde ao pedido.";
        QTest::newRow("unknown action") << "Read" << QStringLiteral("ACTION_UNKNOWN")
                                        << "O servidor não suporta o registo da comanda.";
        QTest::newRow("blank") << "Read" << QString() << "Sem resposta ao registo da comanda.";
    }

    void commandParseResponse()
    {
        QFETCH(QString, operation);
        QFETCH(QString, content);
        QFETCH(QString, error);
        // An empty content means no reply at all. Wrapped in an envelope it would be a reply
        // without a confirmation, which is a different case.
        const QString reply = content.isEmpty() ? QString() : entryTestReply(content);
        try {
            const PosCommandRegistration result =
                PosCommandService::parseResponse(reply, QStringLiteral("ID1"), QStringLiteral("7"), operation);
            QVERIFY2(error.isEmpty(), "accepted");
            // The one accepted row has neither Name nor Phone, and missing elements are read as
            // empty texts.
            QCOMPARE(result, (PosCommandRegistration{QString(), QString()}));
        } catch (const FormatError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }
};

// No widgets are used, so a QCoreApplication is enough and the tests can run without a display.
QTEST_GUILESS_MAIN(TestPosTemporaryService)
#include "tst_pos_temporary_service.moc"
