/*
 * Turns failures into the sentence a cashier reads and checks that the wording is right in
 * Portuguese and, for the office service, in English. One table of throwers goes through
 * ClassicWorkspaceFailureText::describe, which must pass on a plain reason and replace technical
 * words with the general server error. The other tests produce a real network failure by calling a
 * port where nothing listens, once through the sale workspace and once through QuenzorService. The
 * unreachable mark read from SharedFunctions and the configured language outlive a single call, so
 * init() resets the environment and the language before each row.
 */
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"
#include "core/errors/quenzor_exception.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "platform/argument_error.h"
#include "platform/data/xml_parse_error.h"
#include "platform/errors/format_error.h"
#include "platform/errors/general_error.h"
#include "platform/errors/state_error.h"
#include "platform/ui/snack_bar.h"
#include "pos/protocol/classic_workspace_failure_text.h"
#include "pos/protocol/pos_refused_exception.h"
#include "pos/protocol/shared_functions.h"
#include "pos/sale/classic_workspace.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "sample_sale.h"
#include "scripted_workspace_pages.h"
#include "thrown_by.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>

#include <functional>

using Thrower = std::function<void()>;

namespace {

// An address where nothing listens: a port taken and released again.
QUrl refusingUrl()
{
    // Port 0 lets the system pick a free port. The number has to be read before close(), because a
    // server that no longer listens reports port 0.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1/service.asmx").arg(port));
}


} // namespace

class TestClassicFailureText : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    // Fixed to Portuguese, so the expected texts of the describe tests don't follow the configured
    // language.
    const PosText m_pt = PosText::fromCode(QStringLiteral("pt"));

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Qt Test runs this before each data row, not just before each function, so the "en" row of
    // the language test leaves no language behind.
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        PosLocaleController::useConfiguredCode(std::nullopt);
    }

    void theKindOfAFailureIsNeverShown_data()
    {
        QTest::addColumn<Thrower>("thrower");
        QTest::addColumn<QString>("shown");
        // One reason goes through several exception types, so a difference in the shown text can
        // come from the type alone. The lambdas copy it because they run after this function has
        // returned.
        const QString reason = QStringLiteral("Selecione a mesa ou comanda.");
        QTest::newRow("state") << Thrower([=] { throw StateError(reason); }) << reason;
        QTest::newRow("format") << Thrower([=] { throw FormatError(reason); }) << reason;
        QTest::newRow("general") << Thrower([=] { throw GeneralError(reason); }) << reason;
        // A breach of a function's contract: its words are the code's, never a cashier's.
        QTest::newRow("argument") << Thrower([=] { throw ArgumentError(reason); }) << m_pt.serverError();
        QTest::newRow("refused") << Thrower([=] { throw PosRefusedException(reason); }) << reason;
        QTest::newRow("plain") << Thrower([=] { throw std::runtime_error(reason.toStdString()); }) << reason;
        QTest::newRow("parser words") << Thrower([] { throw XmlParseError(QStringLiteral("XML: unexpected end")); })
                                      << m_pt.serverError();
        // An int doesn't derive from std::exception, so a handler for that base class alone would
        // miss it.
        QTest::newRow("unknown") << Thrower([] { throw 7; }) << m_pt.serverError();
        // Words of the wire never reach the cashier, whatever the failure's kind.
        QTest::newRow("action name") << Thrower([] { throw FormatError(QStringLiteral("Resposta POS.PartialClose sem Talao_Emitido.")); })
                                     << m_pt.serverError();
        QTest::newRow("protocol word") << Thrower([] { throw StateError(QStringLiteral("Soap_Jq sem resposta.")); })
                                       << m_pt.serverError();
        QTest::newRow("raw reply") << Thrower([] { throw GeneralError(QStringLiteral("Recusado: <Erro>1</Erro>")); })
                                   << m_pt.serverError();
    }

    void theKindOfAFailureIsNeverShown()
    {
        QFETCH(Thrower, thrower);
        QFETCH(QString, shown);
        const QString text = ClassicWorkspaceFailureText::describe(thrownBy(thrower), m_pt);
        QCOMPARE(text, shown);
        // The comparison above relies on m_pt.serverError(), whose words aren't spelled out here.
        // This loop also fails if that sentence itself starts naming a kind.
        for (const char *kind : {"Bad state", "Exception", "FormatException", "XML:"}) {
            QVERIFY2(!text.contains(QLatin1String(kind)), qPrintable(text));
        }
    }

    // The sale screen against a server that refuses the connection: the cashier reads that
    // the server cannot be reached, not to refresh the ticket.
    void aRefusedConnectionSaysTheServerCannotBeReached()
    {
        FakeBackend backend;
        GlobalData data = SampleSale::dataFor(backend, QStringLiteral("x"), backend.sampleSession(QStringLiteral("x")));
        // The rest of the session stays that of the sample; just the address is swapped for the
        // refusing one.
        data.apiUrl = refusingUrl().toString();
        ClassicWorkspace workspace(ClassicWorkspaceInputs{data, PosTerminal::restaurante, {}, {}, ScriptedWorkspacePages().pages(), {}});
        workspace.resize(970, 600);
        workspace.show();
        const QString sentence = QStringLiteral("Sem ligação ao servidor. Verifique a rede e tente novamente.");
        // The request fails later, in the event loop, so the message is polled for. The snack bar
        // and the mark below are read once it has arrived.
        QTRY_COMPARE(workspace.message(), std::optional(sentence));
        QCOMPARE(SnackBar::currentText(&workspace), sentence);
        QVERIFY(SharedFunctions::serverUnreachable());

        // Once the server answers again, its own words come back.
        const auto posted = awaitTask(SharedFunctions::soapPost(QStringLiteral("x"), QStringLiteral("<a/>"), backend.url()));
        // A successful post to the running back end must clear the unreachable mark before
        // describe() is asked again.
        QVERIFY(posted.ok());
        QVERIFY(!SharedFunctions::serverUnreachable());
        QCOMPARE(ClassicWorkspaceFailureText::describe(thrownBy([] { throw StateError(QStringLiteral("Mesa ocupada.")); }), m_pt),
                 QStringLiteral("Mesa ocupada."));
    }

    void theOfficeSaysTheSameInEachLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("pt") << "pt" << "Sem ligação ao servidor. Verifique a rede e tente novamente.";
        QTest::newRow("en") << "en" << "No connection to the server. Check the network and try again.";
    }

    void theOfficeSaysTheSameInEachLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, sentence);
        // Set before the service is built and its error is read, so both happen in the row's
        // language.
        PosLocaleController::useConfiguredCode(language);
        QNetworkAccessManager client;
        QuenzorService service(&client, refusingUrl());
        QuenzorSession session;
        session.sessionId = QStringLiteral("5f2b8c1e-0d3a-4b7e-9a61-2c4d8e9f0a1b");
        session.company = QStringLiteral("EMP1");
        session.user = QStringLiteral("ana");
        const auto outcome = awaitTask(service.execute(session, QStringLiteral("Document.Query")));
        // Gives nothing when the failure is of another type, so it is verified before being
        // dereferenced.
        const auto error = outcome.errorAs<QuenzorException>();
        QVERIFY(error);
        // The code is the same in both rows; the sentence alone changes with the language.
        QCOMPARE(error->code, QStringLiteral("CONNECTION"));
        QCOMPARE(error->message(), sentence);
    }
};

QTEST_MAIN(TestClassicFailureText)
#include "tst_classic_failure_text.moc"
