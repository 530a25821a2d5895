// The mail sink's reading of a client: lines and messages stay within their bounds, DATA
// included, and accepted messages leave the sink's memory once written to its folder.
#include "smtp_conversation.h"
#include "smtp_sink.h"
#include "smtp_test_sink.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Feeds SmtpConversation raw client bytes in pieces and checks its replies, its wish to close and
// the messages it accepted; a last test does the same to SmtpSink over a local socket. This
// opening takes a session up to DATA, so what a test appends to it is read as message text. It
// depends on the login being accepted by the check in clearConversation. Replies and accepted
// messages are collected from the conversation with the take methods, and the caller is the one to
// act on wantsClose.
const QByteArray authenticatedUpToData = "EHLO client\r\nAUTH PLAIN AHUAcA==\r\nMAIL FROM:<a@b.example>\r\n"
                                         "RCPT TO:<c@d.example>\r\nDATA\r\n";

SmtpConversation clearConversation()
{
    return SmtpConversation(SmtpConversation::Security::Clear, [](const QByteArray &user, const QByteArray &password) {
        return user == "u" && password == "p";
    });
}

} // namespace

class TestSmtpConversation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesAreBounded_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("lastReply");
        QTest::addColumn<int>("messages");
        QTest::addColumn<int>("piece"); // bytes per network read

        // Taken from the class, so the rows below move with the limit.
        const qsizetype limit = SmtpConversation::maximumLineBytes;
        QTest::newRow("a message of ordinary lines")
            << authenticatedUpToData + "Subject: x\r\n\r\nhello\r\n.\r\n" << false << QByteArray("250 2.0.0 Accepted")
            << 1 << 1000;
        // The limit counts the line without its CRLF: exactly that many bytes followed by CRLF are
        // still accepted.
        QTest::newRow("a DATA line at the limit")
            << authenticatedUpToData + QByteArray(limit, 'x') + "\r\n.\r\n" << false << QByteArray("250 2.0.0 Accepted")
            << 1 << 1000;
        // No line end ever arrives, so the refusal has to come from the bytes held so far and not
        // from a finished line.
        QTest::newRow("DATA without CRLF, past the limit")
            << authenticatedUpToData + QByteArray(limit + 1, 'x') << true << QByteArray("500 5.5.6 Line too long in message")
            << 0 << 1000;
        QTest::newRow("a DATA line past the limit, then CRLF")
            << authenticatedUpToData + QByteArray(limit + 1, 'x') + "\r\n.\r\n" << true
            << QByteArray("500 5.5.6 Line too long in message") << 0 << 1000;
        QTest::newRow("a command past the limit")
            << QByteArray("EHLO ") + QByteArray(limit, 'x') << true << QByteArray("500 5.5.6 Line too long") << 0 << 1000;
        QTest::newRow("dot-stuffing undone, QUIT ends it")
            << authenticatedUpToData + "..leading dot\r\n.\r\nQUIT\r\n" << true << QByteArray("221 2.0.0 Bye") << 1 << 1000;
        // The first read ends right after the CR, and the LF opens the second. At that moment
        // limit + 1 bytes are waiting with no complete line end, and the CR must not be counted as
        // one byte too many.
        const int crLast = int(authenticatedUpToData.size() + limit + 1);
        QTest::newRow("a DATA line at the limit, its CR last in a read")
            << authenticatedUpToData + QByteArray(limit, 'x') + "\r\n.\r\n" << false << QByteArray("250 2.0.0 Accepted")
            << 1 << crLast;
    }

    void linesAreBounded()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, closed);
        QFETCH(QByteArray, lastReply);
        QFETCH(int, messages);
        QFETCH(int, piece);
        // Sent in pieces, as a network delivers it.
        SmtpConversation conversation = clearConversation();
        QByteArray replies;
        // Goes on sending after the conversation wants to close, so bytes that arrive after a
        // refusal or QUIT must not add another reply.
        for (qsizetype at = 0; at < sent.size(); at += piece) {
            conversation.receive(sent.mid(at, piece));
            replies += conversation.takeReplies();
        }
        QCOMPARE(conversation.wantsClose(), closed);
        QVERIFY(replies.endsWith("\r\n"));
        // Splitting at the LF leaves a CR on the lines, hence the second trim before comparing.
        const QList<QByteArray> lines = replies.trimmed().split('\n');
        QCOMPARE(lines.constLast().trimmed(), lastReply);
        const QList<SmtpConversation::Accepted> accepted = conversation.takeAccepted();
        QCOMPARE(accepted.size(), messages);
        // Applies to the dot-stuffing row alone: "..leading dot" loses one dot, and the single dot
        // that ends the message is not part of it.
        if (messages == 1 && sent.contains("..leading")) {
            QCOMPARE(accepted.first().message, QByteArray(".leading dot\r\n"));
        }
    }

    void messageBeyondItsBoundIsRefused()
    {
        SmtpConversation conversation = clearConversation();
        conversation.receive(authenticatedUpToData);
        // Many short lines, so that the size of the message and not the length of a line is what
        // gets refused. One chunk is 1,024 lines of 1,002 bytes, about 1 MB.
        const QByteArray line = QByteArray(1000, 'm') + "\r\n";
        QByteArray chunk;
        for (int i = 0; i < 1024; ++i) {
            chunk += line;
        }
        // Ends only once the conversation refuses; without a bound on the message this would not
        // stop.
        while (!conversation.wantsClose()) {
            conversation.receive(chunk);
        }
        QVERIFY(conversation.takeReplies().endsWith("552 5.3.4 Message too large\r\n"));
        QVERIFY(conversation.takeAccepted().isEmpty());
    }

    void sinkWithAFolderKeepsNoMessageInMemory()
    {
        QTemporaryDir folder;
        const std::unique_ptr<SmtpSink> sink = SmtpTestSink::start(SmtpSink::Mode::NoStartTls);
        sink->setFolder(folder.path());
        // AUTH PLAIN carries an empty identity, the user and the password, parted by NUL bytes.
        // The first NUL is built with a length because a "\0" literal would be read as an empty
        // string.
        const QByteArray credentials =
            (QByteArray(1, '\0') + SmtpTestSink::user.toUtf8() + '\0' + SmtpTestSink::password.toUtf8()).toBase64();
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, sink->port());
        QVERIFY(client.waitForConnected(5000));
        // Set up before anything is written, so the signal cannot be missed.
        QSignalSpy received(sink.get(), &SmtpSink::messageReceived);
        client.write("EHLO client\r\nAUTH PLAIN " + credentials + "\r\nMAIL FROM:<a@b.example>\r\n"
                     "RCPT TO:<c@d.example>\r\nDATA\r\nSubject: kept on disk\r\n\r\nbody\r\n.\r\nQUIT\r\n");
        QVERIFY(received.wait(10000));
        // The signal still carries the whole message, although the sink's own lists must be empty
        // afterwards.
        QVERIFY(received.first().first().toByteArray().contains("Subject: kept on disk"));
        QVERIFY(sink->messages().isEmpty());
        QVERIFY(sink->recipients().isEmpty());
        const QStringList files = QDir(folder.path()).entryList(QDir::Files);
        // Also guards the first() below against an empty folder.
        QCOMPARE(files.size(), 1);
        QFile file(QDir(folder.path()).filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds the message with its CRLF line ends, without the closing dot and without
        // the QUIT that followed in the same write.
        QCOMPARE(file.readAll(), QByteArray("Subject: kept on disk\r\n\r\nbody\r\n"));
    }
};

QTEST_MAIN(TestSmtpConversation)
#include "tst_smtp_conversation.moc"
