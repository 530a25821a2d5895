// A document e-mailed through the kivo_local_backend program: its payload names the mail
// sink it runs, and the message lands in the mail folder as an .eml file.
#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"
#include "pos/documents/email/pos_email_delivery_service.h"
#include "pos/documents/email/pos_email_suggestion_service.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_invoice.h"
#include "pos/models/pos_invoice_payment_part.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/pos_service.h"
#include "pos/protocol/readers/pos_fiscal_parser.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "mime_reader.h"
#include "pos_test_environment.h"
#include "sample_backend.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Drives the POS client services against a back end running as a process of its own, from login to
// the message file on disk. Each data row starts the program, logs in, issues a document, asks for
// recipient suggestions, sends the document and parses the resulting .eml. The steps feed one
// another: the program's output gives the URL, the open table gives the ticket number and the
// closed ticket gives the document id. The process and its temporary folder are members, so
// cleanup() can stop the one and empty the other before the next row.
class TestPosEmailLocalProgram : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    QNetworkAccessManager m_client;
    QTemporaryDir m_folder;
    QProcess m_process;

    QUrl startBackend()
    {
        // Port 0 leaves the choice of a free port to the system, so runs side by side do not
        // collide. The port in use is known only from the URL the program prints, which is read
        // below.
        m_process.setProgram(QStringLiteral(KIVO_LOCAL_BACKEND_BINARY));
        m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--smtp-port"),
                                QStringLiteral("0"), QStringLiteral("--database"),
                                m_folder.filePath(QStringLiteral("mail.sqlite")), QStringLiteral("--mail-folder"),
                                mailFolder(), QStringLiteral("--certificate"),
                                QStringLiteral(KIVO_TEST_CERTS_DIR "/server.pem"), QStringLiteral("--key"),
                                QStringLiteral(KIVO_TEST_CERTS_DIR "/server.key")});
        // A database copied from the run's seeded template starts at once; seeding anew takes
        // long enough on a loaded machine to look like a program that never started.
        if (const QString seeded = SampleBackend::seedTemplate(); !seeded.isEmpty()) {
            // QFile::copy does not overwrite, so this relies on cleanup() having removed the
            // previous row's database.
            QFile::copy(seeded, m_folder.filePath(QStringLiteral("mail.sqlite")));
        }
        m_process.start();
        static const QRegularExpression started(QStringLiteral("Local back end on (https://\\S+)"));
        QByteArray output;
        QSignalSpy ready(&m_process, &QProcess::readyReadStandardOutput);
        QRegularExpressionMatch match;
        // Output can arrive in pieces, so it is gathered and the whole of it is matched again
        // after each one.
        while (!(match = started.match(QString::fromUtf8(output))).hasMatch()) {
            // The 60 seconds apply to each wait for output, not to the whole start. A program that
            // has ended or stays silent gives an empty URL, which the caller detects with
            // isValid().
            if (m_process.state() == QProcess::NotRunning || !ready.wait(60000)) {
                return {};
            }
            output += m_process.readAllStandardOutput();
        }
        return QUrl(match.captured(1));
    }

    QString mailFolder() const { return m_folder.filePath(QStringLiteral("sent-mail")); }

    QStringList messages() const
    {
        // A folder that does not exist yet gives an empty list, so this can be polled before the
        // first message is written.
        return QDir(mailFolder()).entryList({QStringLiteral("*.eml")}, QDir::Files);
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { resetPosTestEnvironment(m_fakes); }

    void cleanup()
    {
        // The process has to be gone before its files are deleted, hence the wait after kill() as
        // well.
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
        // Each row starts from a new database and an empty mail folder.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
            // The empty suffix names the database itself and the others SQLite's side files. A
            // leftover journal or write-ahead log could otherwise be paired with the next row's
            // fresh copy.
            QFile::remove(m_folder.filePath(QStringLiteral("mail.sqlite") + QLatin1String(suffix)));
        }
        QDir(mailFolder()).removeRecursively();
    }

    // The document named as the history names it (its own id) and as the sale's preview does
    // (the ticket it was issued from).
    void documentClosedAtTheCounterArrivesInTheMailFolder_data()
    {
        QTest::addColumn<bool>("byTicket");
        QTest::newRow("by document id") << false;
        QTest::newRow("by ticket, from the sale's preview") << true;
    }
    void documentClosedAtTheCounterArrivesInTheMailFolder()
    {
        QFETCH(bool, byTicket);
        const QUrl url = startBackend();
        QVERIFY2(url.isValid(), m_process.readAllStandardError().constData());
        QuenzorService service(&m_client, url);
        const auto sessions = awaitTask(service.loginSessions(QStringLiteral("demo"), QStringLiteral("demo")));
        QVERIFY(sessions.ok() && !sessions.value->isEmpty());
        const GlobalData data = posDataFromSession(sessions.value->first(), url);

        const auto inserted = awaitTask(PosService::insertPOS(QStringLiteral("I"), data, QStringLiteral("4"),
                                                              QStringLiteral("00"), 2, QStringLiteral("BEB004"),
                                                              QStringLiteral("1.0")));
        QVERIFY(inserted.ok());
        const Rows header = ClassicPosRepository::rows(
            awaitTask(PosService::getMesaTalao(data, QStringLiteral("4"), false)).value->value_or(QString()));
        // A missing row or field reads as an empty string, so the check below reports it.
        const QString ticket = header.value(0).value(QStringLiteral("Talao"));
        QVERIFY(!ticket.isEmpty());
        // Earlier payments are cleared so that the 4.00 in cash is the only one, matching the 4.00
        // passed to closePOS.
        QVERIFY(awaitTask(PosService::clearTalaoPaymentsPOS(data, ticket)).ok());
        PosInvoicePaymentPart cash{QStringLiteral("N"), QStringLiteral("Dinheiro"), QStringLiteral("4.00")};
        QVERIFY(awaitTask(PosService::addTalaoPaymentPOS(data, cash, ticket)).ok());
        // The tax id and the address given here are what the suggestions must find again further
        // down.
        const auto closed = awaitTask(PosService::closePOS(
            QStringLiteral("4.00"), QStringLiteral("987654321"), data, QStringLiteral("FS"),
            QStringLiteral("antigo@cliente.example"), QStringLiteral("Cliente Novo"), QString(), QString(),
            QStringLiteral("N"), QString(), QString(), QStringLiteral("A"), ticket));
        QVERIFY2(closed.ok(), closed.what().c_str());
        ClassicPosRepository::requireNoFault(*closed.value);
        const PosFiscalData fiscal = PosFiscalParser::parse(
            awaitTask(PosService::getTalaoCompleto(data, ticket, QStringLiteral("2.0"))).value->value_or(QString()));
        // The id is optional and is dereferenced below, so the test has to stop here without it.
        QVERIFY(fiscal.documentId);

        PosInvoice invoice;
        invoice.internalId = byTicket ? ticket : *fiscal.documentId;
        invoice.customer.vat = QStringLiteral("987654321");
        const auto suggested = awaitTask(PosEmailSuggestionService::resolve(data, invoice));
        QVERIFY2(suggested.ok(), suggested.what().c_str());
        // Tests membership rather than the full list, because resolve() may also offer addresses
        // from other sources.
        QVERIFY(suggested.value->candidates.contains(
            PosEmailCandidate{QStringLiteral("antigo@cliente.example"), QStringLiteral("emailSourceTickets")}));

        PosEmailAttachmentInput input;
        input.pdf = QByteArrayLiteral("%PDF-1.4\n%%EOF\n");
        input.pdfFileName = QStringLiteral("pos_FS_A_1.pdf");
        // Differs from the address stored at closing, so the To header shows which of the two was
        // used.
        input.recipient = QStringLiteral("novo@cliente.example");
        const auto sent = awaitTask(PosEmailDeliveryService::sendInvoice(data, invoice, input));
        QVERIFY2(sent.ok(), sent.what().c_str());

        // Another process writes the file, so it may appear after sendInvoice() has finished.
        // Passing this also guarantees that first() has an element.
        QTRY_COMPARE(messages().size(), 1);
        QFile file(QDir(mailFolder()).filePath(messages().first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const MimePart message = MimeReader::parse(file.readAll());
        // The accented letters make this a check of how non-ASCII text survives the mail header
        // too.
        QCOMPARE(message.header("Subject"), QStringLiteral("FS A/1 - Restaurante Demonstração"));
        QCOMPARE(message.header("To"), QStringLiteral("<novo@cliente.example>"));
        const QList<MimePart> leaves = message.leaves();
        // The count is checked first because at() requires a valid index. The PDF is the third
        // leaf and the XML the fourth.
        QCOMPARE(leaves.size(), 4);
        QCOMPARE(leaves.at(2).body, input.pdf);
        // Only the PDF was handed in, so the XML was added on the way. The slash of "FS A/1"
        // cannot stay in a file name and shows up as an underscore.
        QCOMPARE(leaves.at(3).fileName(), QStringLiteral("FS_A_1.xml"));
        QVERIFY(leaves.at(3).body.contains("<Numero>1</Numero>"));
        QVERIFY(leaves.at(3).body.contains("<NIF>987654321</NIF>"));
    }
};

QTEST_MAIN(TestPosEmailLocalProgram)
#include "tst_pos_email_local_program.moc"
