// The kivo_local_backend program driven by the application's own services: a sale on a
// table from sign-in to a numbered document that survives a restart.
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"
#include "pos/models/global_data.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/pos_refused_exception.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"
#include "pos/protocol/readers/pos_iva_parser.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
// A running back end on a free port with the tests' certificate.
class BackendProcess
{
public:
    // Starts the program and returns at once, so call waitForUrl before sending it a request.
    // `faults` holds further command-line options, such as "--lost" with an action name, for the
    // tests that want the back end to misbehave.
    explicit BackendProcess(const QString &database, const QStringList &faults = {})
    {
        m_process.setProgram(QStringLiteral(KIVO_LOCAL_BACKEND_BINARY));
        // Free ports and a mail folder beside the database: a running application's back end, or
        // another test run, must not make this one fail.
        m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"), database,
                                QStringLiteral("--certificate"), QStringLiteral(KIVO_TEST_CERTS_DIR "/server.pem"),
                                QStringLiteral("--key"), QStringLiteral(KIVO_TEST_CERTS_DIR "/server.key"),
                                QStringLiteral("--smtp-port"), QStringLiteral("0"), QStringLiteral("--assistant-port"),
                                QStringLiteral("0"), QStringLiteral("--mail-folder"),
                                QFileInfo(database).dir().filePath(QStringLiteral("sent-mail"))});
        // setArguments replaces the whole list, so the fixed arguments are read back and the
        // faults joined to their end. This has to come before start(), because a running process
        // does not see later changes to its arguments.
        m_process.setArguments(m_process.arguments() + faults);
        m_process.start();
    }
    // Asks the program to end, gives it five seconds, then kills it. The last wait lets the killed
    // process finish before QProcess is destroyed. The restart test relies on this destructor
    // blocking: the next back end on the same database starts only once this one has gone.
    ~BackendProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // The service address once the program says where it listens; empty when it does not.
    QUrl waitForUrl()
    {
        static const QRegularExpression started(QStringLiteral("Local back end on (https://\\S+)"));
        QRegularExpressionMatch match;
        // The spy must exist before the loop, since the signal is delivered while its wait() runs
        // the event loop.
        QSignalSpy output(&m_process, &QProcess::readyReadStandardOutput);
        // The search covers all the output gathered so far and not just the newest piece, so a
        // line that arrives in several reads is still found. After a success a second call matches
        // at once, without waiting.
        while (!(match = started.match(QString::fromUtf8(m_output))).hasMatch()) {
            // Gives up when the process has ended or never started, or when no output comes for 60
            // seconds. Each piece of output starts a new wait, so the limit is on silence and not
            // on the whole start-up.
            if (m_process.state() == QProcess::NotRunning || !output.wait(60000)) {
                return {};
            }
            m_output += m_process.readAllStandardOutput();
        }
        return QUrl(match.captured(1));
    }
    // Reading empties the buffer: a second call returns only what the program has written to its
    // error output since the first.
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    // Standard output read so far, kept between calls of waitForUrl because reading takes it out
    // of the process's buffer.
    QByteArray m_output;
};

QString field(const Row &row, const QString &name)
{
    return row.value(name);
}
} // namespace

// Each test starts its own back end on a database file of its own, so tickets and document numbers
// of one test do not reach another. The usual path is waitForUrl, signIn, then PosService calls
// that carry the GlobalData signIn returned.
class TestLocalBackendProgram : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    // Used by signIn alone; the PosService calls are given only the GlobalData.
    QNetworkAccessManager m_client;
    // Holds the databases and the back ends' mail folder, and is removed with the test object.
    QTemporaryDir m_folder;

    // Signs in as the demo user and turns the first session offered into the GlobalData that later
    // calls need, with the service address in it. A failed sign-in or an empty session list gives
    // a default GlobalData instead of a test failure, so it shows up in the caller's next checks.
    GlobalData signIn(const QUrl &url)
    {
        QuenzorService service(&m_client, url);
        const auto sessions = awaitTask(service.loginSessions(QStringLiteral("demo"), QStringLiteral("demo")));
        if (!sessions.ok() || sessions.value->isEmpty()) {
            return {};
        }
        return posDataFromSession(sessions.value->first(), url);
    }

    // Returns the number of the table's open ticket. The empty result stands for three cases: the
    // request failed, the reply had no body, or no ticket is open. A test that must tell them
    // apart has to look at the reply itself.
    std::optional<QString> openTicketOf(const GlobalData &data, const QString &table)
    {
        const auto reply = awaitTask(PosService::getMesaTalao(data, table, false));
        // Two levels are checked: ok() for the task, then the optional body inside its value. Only
        // after both is the double dereference below valid.
        if (!reply.ok() || !*reply.value) {
            return std::nullopt;
        }
        const std::optional<Row> ticket = ClassicPosRepository::openTicket(ClassicPosRepository::rows(**reply.value), table,
                                                                           QStringLiteral("FS"));
        return ticket ? std::optional<QString>(ticket->value(QStringLiteral("Talao"))) : std::nullopt;
    }

private Q_SLOTS:
    // Runs once before the first test. The back ends use the tests' own certificate, so its
    // authority has to be trusted before the first https request.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Runs before each test, so that settings left by one do not carry over to the next.
    void init() { resetPosTestEnvironment(m_fakes); }

    // Two of BEB004 make 4.00 and one PRA001 makes 10.50, so the ticket is paid and closed at
    // 14.50. The amounts checked after the restart all come from these two lines.
    void saleOnATableIssuesADocumentThatOutlivesARestart()
    {
        const QString database = m_folder.filePath(QStringLiteral("sale.sqlite"));
        // Declared outside the block because the second half of the test asks the restarted back
        // end for the document by this ticket number.
        QString ticket;
        QString documentNumber;
        {
            // Lives only to the end of the inner block, where its destructor stops the program.
            // Without that block two processes would have the same database open at once.
            BackendProcess backend(database);
            const QUrl url = backend.waitForUrl();
            QVERIFY2(url.isValid(), backend.errors().constData());
            const GlobalData data = signIn(url);
            // Also catches a failed sign-in, whose default GlobalData would not name this company.
            QCOMPARE(data.empresa, QStringLiteral("x"));

            QVERIFY(!openTicketOf(data, QStringLiteral("3")));
            // The first entry spells out std::pair so that the braced second entry takes the same
            // type. The order of the entries matters, as the ticket's lines are compared by
            // position below.
            for (const auto &[reference, quantity] : {std::pair{QStringLiteral("BEB004"), 2}, {QStringLiteral("PRA001"), 1}}) {
                const auto inserted = awaitTask(PosService::insertPOS(QStringLiteral("I"), data, QStringLiteral("3"),
                                                                      QStringLiteral("00"), quantity, reference,
                                                                      QStringLiteral("1.0")));
                QVERIFY(inserted.ok());
                // ok() says only that a reply came. A refusal is also a reply, with the fault in
                // its body, and requireNoFault throws for it.
                ClassicPosRepository::requireNoFault(*inserted.value);
            }
            // An absent ticket becomes an empty string and fails the next check, where
            // dereferencing the empty optional would be undefined behaviour.
            ticket = openTicketOf(data, QStringLiteral("3")).value_or(QString());
            QVERIFY(!ticket.isEmpty());

            const auto lines = awaitTask(PosService::getTalaoCompleto(data, ticket));
            const Rows lineRows = ClassicPosRepository::rows(lines.value->value_or(QString()));
            QCOMPARE(lineRows.size(), 2);
            // Lines are expected in the order they were inserted. The total is for the whole line:
            // quantity 2 at 2.00 each gives 4.00.
            QCOMPARE(field(lineRows[0], QStringLiteral("Referencia")), QStringLiteral("BEB004"));
            QCOMPARE(field(lineRows[0], QStringLiteral("Valor_Linha_Total")), QStringLiteral("4.00"));
            QCOMPARE(field(lineRows[1], QStringLiteral("Valor_Linha_Total")), QStringLiteral("10.50"));

            // Payments are cleared first, so that the single part added next is the whole payment:
            // 14.50 in type "N", the same amount and type the close states.
            QVERIFY(awaitTask(PosService::clearTalaoPaymentsPOS(data, ticket)).ok());
            const auto paid = awaitTask(PosService::addTalaoPaymentPOS(
                data, PosInvoicePaymentPart{QStringLiteral("N"), QStringLiteral("Dinheiro"), QStringLiteral("14.50")},
                ticket));
            ClassicPosRepository::requireNoFault(*paid.value);
            const auto closed = awaitTask(PosService::closePOS(QStringLiteral("14.50"), QString(), data, QStringLiteral("FS"),
                                                               QString(), QString(), QString(), QString(),
                                                               QStringLiteral("N"), QString(), QString(),
                                                               QStringLiteral("A"), ticket));
            QVERIFY2(closed.ok(), closed.what().c_str());
            ClassicPosRepository::requireNoFault(*closed.value);
            // Closing must free the table: the ticket still exists under its number but is no
            // longer open.
            QVERIFY(!openTicketOf(data, QStringLiteral("3")));
        }
        // Same database, new process. The port may differ from the first run, so the address is
        // read again and the test signs in again instead of reusing the earlier data.
        BackendProcess restarted(database);
        const QUrl url = restarted.waitForUrl();
        QVERIFY(url.isValid());
        const GlobalData data = signIn(url);
        QVERIFY(!openTicketOf(data, QStringLiteral("3")));

        // Version "2.0" is asked for here, where the line check above left the version at its
        // default, and the reply goes to the fiscal parser instead of being split into rows.
        const auto fiscalReply = awaitTask(PosService::getTalaoCompleto(data, ticket, QStringLiteral("2.0")));
        const PosFiscalData fiscal = PosFiscalParser::parse(fiscalReply.value->value_or(QString()));
        QVERIFY(fiscal.hasFiscalIdentity());
        // The first document of series A in a new database is number 1. The same number ends the
        // ATCUD, hence "-1".
        QCOMPARE(fiscal.documentNumber.value_or(QString()), QStringLiteral("FS A/1"));
        QVERIFY(fiscal.atcud.value_or(QString()).endsWith(QStringLiteral("-1")));
        // The asterisks on both sides pin the whole field: a total of 114.50 or 14.501 would not
        // match.
        QVERIFY(fiscal.qrCode.value_or(QString()).contains(QStringLiteral("*O:14.50*")));
        QCOMPARE(fiscal.total.value_or(QString()), QStringLiteral("14.50"));
        QCOMPARE(fiscal.companyVat.value_or(QString()), QStringLiteral("509999990"));

        const auto ivaReply = awaitTask(PosService::getIvaResumo(data, ticket));
        const QList<PosIvaSummary> taxes = PosIvaParser::parse(ivaReply.value->value_or(QString()));
        QCOMPARE(taxes.size(), 2);
        // Prices include tax, so each base is worked back from the line total. 4.00 / 1.23 =
        // 3.252, giving 3.25 and 0.75; 10.50 / 1.13 = 9.292, giving 9.29 and 1.21. The four
        // amounts add up to 14.50 again.
        QCOMPARE(taxes[0].taxa, QStringLiteral("23"));
        QCOMPARE(taxes[0].incidencia, QStringLiteral("3.25"));
        QCOMPARE(taxes[0].valor, QStringLiteral("0.75"));
        QCOMPARE(taxes[1].taxa, QStringLiteral("13"));
        QCOMPARE(taxes[1].incidencia, QStringLiteral("9.29"));
        QCOMPARE(taxes[1].valor, QStringLiteral("1.21"));
    }

    // A client that got no answer sends the same request again. The ComId marks it as the same
    // one, so the back end has to repeat its first reply instead of closing twice.
    void repeatedComIdLeavesOneDocumentAndUnknownActionsAreRefused()
    {
        BackendProcess backend(m_folder.filePath(QStringLiteral("repeat.sqlite")));
        const QUrl url = backend.waitForUrl();
        QVERIFY(url.isValid());
        const GlobalData data = signIn(url);
        QVERIFY(awaitTask(PosService::insertPOS(QStringLiteral("I"), data, QStringLiteral("4"), QStringLiteral("00"), 1,
                                                QStringLiteral("CAF001"), QStringLiteral("1.0")))
                    .ok());
        const QString ticket = openTicketOf(data, QStringLiteral("4")).value_or(QString());
        QVERIFY(!ticket.isEmpty());

        PosElements close;
        close.append({QStringLiteral("Action"), QStringLiteral("POS.Close")});
        close.append({QStringLiteral("Version"), QStringLiteral("1.0")});
        close.append({QStringLiteral("Query"), ticket});
        close.append({QStringLiteral("Doc_Type"), QStringLiteral("FS")});
        close.append({QStringLiteral("Serie"), QStringLiteral("A")});
        close.append({QStringLiteral("Payment_Type"), QStringLiteral("N")});
        close.append({QStringLiteral("Amount"), QStringLiteral("0.80")});
        // The envelope is built once and posted twice, which keeps the ComId equal. Building it
        // again with newComId would make it a different request.
        const QString envelope = PosService::fullEnvelope(data.sessao, PosService::newComId(data), close);
        const auto first = awaitTask(PosService::post(data, envelope));
        const auto repeat = awaitTask(PosService::post(data, envelope));
        QVERIFY(first.ok() && *first.value);
        // The whole text is compared, so the repeat has to return the stored outcome and not an
        // "already closed" fault.
        QCOMPARE(*repeat.value, *first.value);
        ClassicPosRepository::requireNoFault(*first.value);

        const auto history = awaitTask(PosService::getHistoricoUltimos50(data));
        const Rows documents = ClassicPosRepository::rows(history.value->value_or(QString()));
        // The sample documents of the seed are listed too; this ticket's close only once, newest first.
        const auto ofTicket = std::count_if(documents.cbegin(), documents.cend(), [&ticket](const Row &row) {
            return field(row, QStringLiteral("Talao")) == ticket;
        });
        // count_if returns a wider signed type, and QCOMPARE wants both sides alike, hence the
        // cast. A count of 1 also proves the list is not empty before the next line reads its
        // first row.
        QCOMPARE(int(ofTicket), 1);
        QCOMPARE(field(documents[0], QStringLiteral("Talao")), ticket);

        PosElements unknown;
        unknown.append({QStringLiteral("Action"), QStringLiteral("POS.Teleport")});
        unknown.append({QStringLiteral("Version"), QStringLiteral("1.0")});
        unknown.append({QStringLiteral("Query"), ticket});
        // A new ComId is needed here: with the one used for the close, this could be taken for a
        // repeat of it.
        const auto refused =
            awaitTask(PosService::post(data, PosService::fullEnvelope(data.sessao, PosService::newComId(data), unknown)));
        QVERIFY(refused.value->value_or(QString()).contains(QStringLiteral("ACTION_UNKNOWN")));
        QVERIFY(refused.value->value_or(QString()).contains(QStringLiteral("POS.Teleport")));
        // The refusal came as an ordinary reply body, and requireNoFault is what turns it into an
        // exception for the application.
        QVERIFY_THROWS_EXCEPTION(PosRefusedException, ClassicPosRepository::requireNoFault(*refused.value));
    }

    // The tests' faults by hand: the first close refused before it is applied (the same request
    // again is applied once), the first tap answered only after the delay asked for.
    void refusedAndDelayedRequestsActAsTheyAreNamed()
    {
        BackendProcess backend(m_folder.filePath(QStringLiteral("faults.sqlite")),
                               {QStringLiteral("--refused"), QStringLiteral("POS.Close"), QStringLiteral("--delayed"),
                                QStringLiteral("POS.Insert"), QStringLiteral("--delayed-ms"), QStringLiteral("800")});
        const QUrl url = backend.waitForUrl();
        QVERIFY2(url.isValid(), backend.errors().constData());
        const GlobalData data = signIn(url);
        QElapsedTimer clock;
        // Started after sign-in, so that start-up and log-in time cannot make up the 800 ms.
        clock.start();
        QVERIFY(awaitTask(PosService::insertPOS(QStringLiteral("I"), data, QStringLiteral("5"), QStringLiteral("00"), 1,
                                                QStringLiteral("CAF001"), QStringLiteral("1.0")))
                    .ok());
        QCOMPARE_GE(clock.elapsed(), 800);
        const QString ticket = openTicketOf(data, QStringLiteral("5")).value_or(QString());
        QVERIFY(!ticket.isEmpty());

        PosElements close;
        close.append({QStringLiteral("Action"), QStringLiteral("POS.Close")});
        close.append({QStringLiteral("Version"), QStringLiteral("1.0")});
        close.append({QStringLiteral("Query"), ticket});
        close.append({QStringLiteral("Doc_Type"), QStringLiteral("FS")});
        close.append({QStringLiteral("Serie"), QStringLiteral("A")});
        close.append({QStringLiteral("Payment_Type"), QStringLiteral("N")});
        close.append({QStringLiteral("Amount"), QStringLiteral("0.80")});
        const QString envelope = PosService::fullEnvelope(data.sessao, PosService::newComId(data), close);
        // The fault comes back as a reply that reports the back end busy. The ticket still being
        // open afterwards shows that the close was not applied.
        const auto refused = awaitTask(PosService::post(data, envelope));
        QVERIFY(refused.value->value_or(QString()).contains(QStringLiteral("Erro_Ocupado")));
        QVERIFY(openTicketOf(data, QStringLiteral("5")).has_value());
        // The same envelope, and so the same ComId, must succeed now. A refused attempt may
        // therefore not be remembered as the answer for its ComId, or this post would get the
        // refusal back, as a repeated close gets its first reply.
        const auto applied = awaitTask(PosService::post(data, envelope));
        QVERIFY(applied.ok() && *applied.value);
        ClassicPosRepository::requireNoFault(*applied.value);
        QVERIFY(!openTicketOf(data, QStringLiteral("5")).has_value());
    }

    // A request lost on its way: the first tap is never applied nor answered (the connection
    // closes after the delay asked for), and the same tap again is applied once.
    void aLostRequestIsNeitherAppliedNorAnswered()
    {
        BackendProcess backend(m_folder.filePath(QStringLiteral("lost.sqlite")),
                               {QStringLiteral("--lost"), QStringLiteral("POS.Insert"), QStringLiteral("--delayed-ms"),
                                QStringLiteral("300")});
        const QUrl url = backend.waitForUrl();
        QVERIFY2(url.isValid(), backend.errors().constData());
        const GlobalData data = signIn(url);
        QElapsedTimer clock;
        clock.start();
        const auto lost = awaitTask(PosService::insertPOS(QStringLiteral("I"), data, QStringLiteral("6"),
                                                          QStringLiteral("00"), 1, QStringLiteral("CAF001"),
                                                          QStringLiteral("1.0")));
        // The closed connection may show as a failed task or as a success without a body; both
        // count as unanswered. The order of the two tests matters, as the value is read only when
        // ok() holds.
        QVERIFY(!lost.ok() || !lost.value->has_value());
        QCOMPARE_GE(clock.elapsed(), 300);
        // No ticket on the table shows that the request was dropped before it was applied, and not
        // merely its reply.
        QVERIFY(!openTicketOf(data, QStringLiteral("6")).has_value());
        // The fault covered only the first matching request, so this tap goes through and opens
        // the ticket.
        QVERIFY(awaitTask(PosService::insertPOS(QStringLiteral("I"), data, QStringLiteral("6"), QStringLiteral("00"), 1,
                                                QStringLiteral("CAF001"), QStringLiteral("1.0")))
                    .ok());
        QVERIFY(openTicketOf(data, QStringLiteral("6")).has_value());
    }
};

// No window is needed, but the process and network signals need an application object, which this
// macro creates. The .moc include must follow because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestLocalBackendProgram)
#include "tst_local_backend_program.moc"
