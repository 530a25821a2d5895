// kivo_local_backend [--port N] [--database FILE] [--reset] [--smtp-port N] [--mail-folder DIR]
//                    [--assistant-port N] [--drop-reply NAME[:COUNT]] [--refused NAME[:COUNT]]
//                    [--delayed NAME[:COUNT]] [--lost NAME[:COUNT]] [--delayed-ms MS] [--seed-cards N]
//                    [--report-form FORM]
//                    --certificate PEM --key PEM
// Serves the sample back end over HTTPS on 127.0.0.1 (default port 8443) from a SQLite
// database in the user's data folder, created and seeded on first start and kept across
// runs; --reset seeds it anew. Sample sign-in: user "demo", password "demo".
// Beside it, an SMTP sink (STARTTLS, same certificate) is every company's mail server:
// documents e-mailed from the point of sale land in the mail folder as .eml files.
// A canned assistant answers on a second listener (default port 9000, same certificate);
// when that port is taken the back end runs without it and says so.
#include "assistant/sample_assistant.h"
#include "handlers/kanban_sample_data.h"
#include "handlers/mail_account.h"
#include "https_listener.h"
#include "pos_payload_form.h"
#include "reply_drop.h"
#include "sample_backend.h"
#include "smtp_sink.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTextStream>

namespace {
// Returns empty bytes when the file cannot be opened. The caller does not test for that: empty
// bytes make a null certificate or key, which is tested.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the exit code, so that main() can report and leave in one statement. Errors go to
// stderr, apart from the request log on stdout.
int fail(const QString &message)
{
    QTextStream(stderr) << "kivo_local_backend: " << message << Qt::endl;
    return 1;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Both names are part of the path that AppDataLocation gives, so they must be set before the
    // database and mail folder defaults below are worked out.
    QCoreApplication::setOrganizationName(QStringLiteral("Quenzor"));
    QCoreApplication::setApplicationName(QStringLiteral("kivo_local_backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sample Quenzor back end over HTTPS on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free one)."),
                                        QStringLiteral("N"), QStringLiteral("8443"));
    // The default is a full path worked out here, so --help shows the real location on this
    // machine.
    const QCommandLineOption databaseOption(
        QStringLiteral("database"), QStringLiteral("SQLite database file."), QStringLiteral("FILE"),
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("sample.sqlite")));
    const QCommandLineOption resetOption(QStringLiteral("reset"), QStringLiteral("Seed the database anew."));
    const QCommandLineOption certificateOption(QStringLiteral("certificate"),
                                               QStringLiteral("Server certificate (PEM)."), QStringLiteral("PEM"));
    const QCommandLineOption keyOption(QStringLiteral("key"), QStringLiteral("Server private key (PEM)."),
                                       QStringLiteral("PEM"));
    const QCommandLineOption smtpPortOption(QStringLiteral("smtp-port"),
                                            QStringLiteral("Port of the mail sink (0: any free one)."),
                                            QStringLiteral("N"), QStringLiteral("8025"));
    const QCommandLineOption mailFolderOption(
        QStringLiteral("mail-folder"), QStringLiteral("Folder the mail sink writes received messages to."),
        QStringLiteral("DIR"),
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("sent-mail")));
    const QCommandLineOption assistantPortOption(QStringLiteral("assistant-port"),
                                                 QStringLiteral("Port of the canned assistant (0: any free one)."),
                                                 QStringLiteral("N"), QStringLiteral("9000"));
    // This fault and the three after it differ in whether the work is done and what the client
    // sees: dropped is applied but unanswered, refused is answered but not applied, delayed is
    // applied and answered late, lost is neither applied nor answered.
    const QCommandLineOption dropReplyOption(
        QStringLiteral("drop-reply"),
        QStringLiteral("Apply the first COUNT requests (1 when left out) of NAME, an action (e.g. POS.PartialClose) "
                       "or an action and its operation (e.g. KIVO.Create), then close each connection without an "
                       "answer, as a server that fails right after its work."),
        QStringLiteral("NAME[:COUNT]"));
    // The same faults as the tests' back end gives (refused, delayed), for trying them by hand.
    const QCommandLineOption refusedOption(
        QStringLiteral("refused"),
        QStringLiteral("Refuse the first COUNT requests (1 when left out) of NAME before applying them, as a busy "
                       "service does."),
        QStringLiteral("NAME[:COUNT]"));
    const QCommandLineOption delayedOption(
        QStringLiteral("delayed"),
        QStringLiteral("Apply the first COUNT requests (1 when left out) of NAME, then answer each only after "
                       "--delayed-ms, past a client's deadline."),
        QStringLiteral("NAME[:COUNT]"));
    // A request that never reaches the service: nothing applied, and the client waits in vain.
    const QCommandLineOption lostOption(
        QStringLiteral("lost"),
        QStringLiteral("Apply nothing of the first COUNT requests (1 when left out) of NAME and close each connection "
                       "without an answer after --delayed-ms, as a request lost on its way to the service."),
        QStringLiteral("NAME[:COUNT]"));
    // One duration serves both --delayed and --lost; there is no separate value for each.
    const QCommandLineOption delayedMsOption(QStringLiteral("delayed-ms"),
                                             QStringLiteral("How long --delayed holds each answer (and --lost each "
                                                            "connection)."),
                                             QStringLiteral("MS"), QStringLiteral("35000"));
    // Has no default value: the option is acted on only when it is given, so a plain start leaves
    // the card board alone.
    const QCommandLineOption seedCardsOption(
        QStringLiteral("seed-cards"),
        QStringLiteral("Add N generated cards to company x's card board \"Oficina\" (kept; a repeat adds none)."),
        QStringLiteral("N"));
    // The names come from PosPayloadForm, which also parses the value, so the help and the
    // accepted forms stay in step.
    const QCommandLineOption reportFormOption(
        QStringLiteral("report-form"),
        QStringLiteral("Answer the point of sale's reports with their rows in FORM: %1 (default plain).")
            .arg(PosPayloadForm::names().join(QStringLiteral(", "))),
        QStringLiteral("FORM"), QStringLiteral("plain"));
    // An option missing from this list is unknown to the parser, and giving it on the command line
    // would end the program.
    parser.addOptions({portOption, databaseOption, resetOption, certificateOption, keyOption, smtpPortOption,
                       mailFolderOption, assistantPortOption, dropReplyOption, refusedOption, delayedOption,
                       lostOption, delayedMsOption, seedCardsOption, reportFormOption});
    // Does not return for --help or for an unknown option: it prints its text and exits the
    // process.
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // The range is tested while the value is still a uint. The later cast to quint16 would
    // otherwise wrap, turning 70000 into 4464 and listening on a port nobody asked for.
    if (!portOk || port > 65535) {
        // Quotes the text as typed, because the number is 0 when the conversion fails.
        return fail(QStringLiteral("invalid port %1").arg(parser.value(portOption)));
    }
    const QSslCertificate certificate(readFile(parser.value(certificateOption)), QSsl::Pem);
    // The key is read as RSA in PEM form; if it cannot be read that way it comes out null and the
    // start stops below. The same certificate and key serve both HTTPS listeners and the mail
    // sink.
    const QSslKey key(readFile(parser.value(keyOption)), QSsl::Rsa, QSsl::Pem);
    if (certificate.isNull() || key.isNull()) {
        return fail(QStringLiteral("a server certificate and key are needed (--certificate, --key)"));
    }

    // Parsed before the database is opened, so a mistyped form ends the run without creating or
    // reseeding anything.
    const std::optional<PosPayloadForm::Form> reportForm = PosPayloadForm::parse(parser.value(reportFormOption));
    if (!reportForm) {
        return fail(QStringLiteral("invalid --report-form %1 (%2)")
                        .arg(parser.value(reportFormOption), PosPayloadForm::names().join(QStringLiteral(", "))));
    }

    // Declared ahead of the listener whose handler refers to it. Locals are destroyed in reverse
    // order, so the back end outlives that handler.
    SampleBackend backend;
    backend.setReportForm(*reportForm);
    const QString database = parser.value(databaseOption);
    if (!backend.open(database, parser.isSet(resetOption))) {
        return fail(QStringLiteral("cannot open %1: %2").arg(database, backend.errorString()));
    }
    if (parser.isSet(seedCardsOption)) {
        bool countOk = false;
        const int cards = parser.value(seedCardsOption).toInt(&countOk);
        // The bounds are inclusive: 0 and 100000 pass, -1 and 100001 are refused before the
        // database is touched by the seeding.
        if (!countOk || cards < 0 || cards > 100000) {
            return fail(QStringLiteral("invalid card count %1 (0 to 100000)").arg(parser.value(seedCardsOption)));
        }
        QSqlDatabase db = backend.database();
        if (!KanbanSampleData::seedCards(db, cards, QDate::currentDate())) {
            return fail(QStringLiteral("cannot seed %1 cards").arg(cards));
        }
    }
    // Reuses portOk, which toUInt() sets anew on each call, so no earlier result carries over.
    const uint smtpPort = parser.value(smtpPortOption).toUInt(&portOk);
    if (!portOk || smtpPort > 65535) {
        return fail(QStringLiteral("invalid SMTP port %1").arg(parser.value(smtpPortOption)));
    }
    // A fresh password each start: the account exists only while this program runs.
    const QString mailPassword =
        QString::fromLatin1(QByteArray::number(QRandomGenerator::system()->generate64(), 36)
                            + QByteArray::number(QRandomGenerator::system()->generate64(), 36));
    // The sink gets the same user and password that go into the account below. The two must match,
    // or the back end could not sign in to its own mail server.
    SmtpSink sink(SmtpSink::Mode::StartTls, certificate, key,
                  SmtpSink::Account{QStringLiteral("kivo-sink"), mailPassword}, quint16(smtpPort));
    // Stops the start, unlike a busy assistant port, since the account stored next needs a working
    // port.
    if (!sink.isListening()) {
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(smtpPort).arg(sink.errorString()));
    }
    // A named local because the message handler below captures it by reference; it stays alive
    // until main() returns.
    const QString mailFolder = parser.value(mailFolderOption);
    sink.setFolder(mailFolder);
    SampleMailAccount account;
    // Asks the sink for its port instead of using the option, since with --smtp-port 0 the real
    // number is known only once it listens.
    account.port = sink.port();
    account.user = QStringLiteral("kivo-sink");
    account.password = mailPassword;
    account.fromEmail = QStringLiteral("documentos@kivo-demo.example");
    // Done on each start, even with a kept database, because the password is new every time and
    // the port may be too.
    setSampleMailAccount(backend.database(), account);
    QObject::connect(&sink, &SmtpSink::messageReceived, &sink, [&mailFolder] {
        QTextStream(stdout) << "Mail received, written to " << mailFolder << Qt::endl;
    });

    HttpsListener listener(certificate, key, quint16(port));
    if (!listener.isListening()) {
        return fail(QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(listener.errorString()));
    }
    // Only the first COUNT: a later request (a repeat under the same ComId) is answered.
    std::optional<ReplyDrop> dropReplies = ReplyDrop::parse(parser.value(dropReplyOption));
    // The handler dereferences these optionals without testing them, so each one must be checked
    // here or below before the handler is installed.
    if (!dropReplies) {
        return fail(QStringLiteral("invalid --drop-reply %1 (NAME or NAME:COUNT)").arg(parser.value(dropReplyOption)));
    }
    std::optional<ReplyDrop> refused = ReplyDrop::parse(parser.value(refusedOption));
    std::optional<ReplyDrop> delayed = ReplyDrop::parse(parser.value(delayedOption));
    std::optional<ReplyDrop> lost = ReplyDrop::parse(parser.value(lostOption));
    bool delayOk = false;
    const int delayMs = parser.value(delayedMsOption).toInt(&delayOk);
    // A delay of 0 is accepted and means no wait; a negative one is refused. The values share one
    // message, so it names all the options that could be at fault.
    if (!refused || !delayed || !lost || !delayOk || delayMs < 0) {
        return fail(QStringLiteral("invalid --refused, --delayed, --lost or --delayed-ms (NAME or NAME:COUNT; MS)"));
    }
    // The order of the tests is the meaning of the faults: lost and refused come before the back
    // end sees the request, delayed and dropped after. With --lost KIVO.Create and --refused
    // KIVO.Create, the first such request is lost, the second refused and the third handled,
    // because a lost request returns before the refusal is asked. The captured locals stay valid
    // while the event loop runs inside main().
    listener.setHandler([&backend, &dropReplies, &refused, &delayed, &lost, delayMs](const SoapRequest &request) {
        if (lost->take(request)) {
            QTextStream(stdout) << "Request of " << lost->name() << " lost before it was applied" << Qt::endl;
            SoapReply nothing;
            // The drop flag alone would close the connection at once; the delay makes the client
            // wait first, as it would for a request that vanished.
            nothing.drop = true;
            nothing.delayMs = delayMs;
            return nothing;
        }
        if (refused->take(request)) {
            QTextStream(stdout) << "Request of " << refused->name() << " refused before it was applied" << Qt::endl;
            return SampleBackend::busyReply(request.operation);
        }
        // From here on the work is done, whatever happens to the reply. A client that repeats the
        // request after a fault below is repeating something already applied.
        SoapReply reply = backend.handle(request);
        if (delayed->take(request)) {
            // Added to the delay the reply may already carry, not put in its place. The reply then
            // goes on to the drop test, so one request can be both delayed and dropped.
            reply.delayMs += delayMs;
            QTextStream(stdout) << "Reply of " << delayed->name() << " delayed " << delayMs << " ms" << Qt::endl;
        }
        if (dropReplies->take(request)) {
            reply.drop = true;
            QTextStream(stdout) << "Reply of " << dropReplies->name() << " dropped after it was applied" << Qt::endl;
        }
        return reply;
    });
    // Logs one line for each request the listener reports: operation, action and version,
    // separated by spaces.
    QObject::connect(&listener, &HttpsListener::received, &listener, [](const SoapRequest &request) {
        QTextStream(stdout) << request.operation << ' ' << request.action << ' ' << request.version << Qt::endl;
    });
    const uint assistantPort = parser.value(assistantPortOption).toUInt(&portOk);
    // A malformed number still ends the program; only a port that cannot be listened on is
    // tolerated.
    if (!portOk || assistantPort > 65535) {
        return fail(QStringLiteral("invalid assistant port %1").arg(parser.value(assistantPortOption)));
    }
    // Spaced lines, so that the progress texts can be seen.
    constexpr int assistantStepMs = 350;
    // Built outside the test so that the else branch can still ask it for the error text.
    HttpsListener assistant(certificate, key, quint16(assistantPort));
    if (assistant.isListening()) {
        // The step time is a constexpr value, so the lambda can use it without capturing it. The
        // assistant has its own handler, so the fault options above do not affect it.
        assistant.setHandler([](const SoapRequest &request) { return SampleAssistant::reply(request, assistantStepMs); });
        QTextStream(stdout) << "Local assistant on " << assistant.url(QString()).toString() << Qt::endl;
    } else {
        QTextStream(stdout) << "Local assistant not started: cannot listen on 127.0.0.1:" << assistantPort << ": "
                            << assistant.errorString() << Qt::endl;
    }
    // Printed last, once both servers are listening, so these lines also tell a person or script
    // that the program is ready. The sink's port is the real one, even when 0 was asked for.
    QTextStream(stdout) << "Local mail sink on 127.0.0.1:" << sink.port() << ", messages in " << mailFolder
                        << Qt::endl;
    QTextStream(stdout) << "Local back end on " << listener.url().toString() << " with " << database << Qt::endl;
    // Requests and mail are served from this loop. The servers are locals of main(), so they last
    // exactly as long as it runs.
    return QCoreApplication::exec();
}
