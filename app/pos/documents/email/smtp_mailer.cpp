/*
 * Turns a server account and a message into one mail transfer job and runs it on a detached
 * thread, while the caller waits in a coroutine. send() builds the job first, so an unusable
 * server address throws before the mail module is loaded; it then fetches the client, starts the
 * thread and turns the outcome into a normal return or a keyed error. Subjects and display names
 * go through headerText() and mailbox(), which flatten line breaks and encode what is not
 * printable ASCII. The deadline is shared state, copied into each job when that job is built.
 */
#include "pos/documents/email/smtp_mailer.h"

#include "core/errors/keyed_error.h"
#include "platform/errors/general_error.h"
#include "platform/plugins/plugin_module.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFuture>
#include <QPromise>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <memory>
#include <thread>

namespace SmtpMailer {
namespace {

constexpr std::chrono::milliseconds defaultDeadline{60000};
// Atomic, so one thread may store a deadline while another builds a job. A later change does not
// reach a transfer that already has its copy.
std::atomic<qint64> deadlineMs{defaultDeadline.count()};


QString withoutSecret(QString text, const QString &secret)
{
    // Replacing an empty string would insert the mask around every character, so an account
    // without a password leaves the text as it is.
    if (!secret.isEmpty()) {
        text.replace(secret, QStringLiteral("***"));
    }
    return text;
}

// Accepts 0x20 to 0x7e, so tabs and other control characters fail as well as accents; an empty
// text passes.
bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            return false;
        }
    }
    return true;
}

QString singleLine(QString text)
{
    // The pair goes first so that "a\r\nb" becomes "a b" with one blank, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// RFC 2047 "B" words of at most 75 characters, never splitting a UTF-8 sequence.
QByteArray encodedWords(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    constexpr qsizetype chunkBytes = 45; // 60 base64 characters + 12 of framing
    QList<QByteArray> words;
    qsizetype start = 0;
    while (start < utf8.size()) {
        qsizetype end = std::min(start + chunkBytes, utf8.size());
        // Steps back while the next chunk would begin on a continuation byte. If byte 45 is the
        // second half of "é", the chunk ends at 44 and the whole letter opens the next word.
        while (end < utf8.size() && end > start && (quint8(utf8.at(end)) & 0xC0) == 0x80) {
            --end;
        }
        words.append("=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=");
        start = end;
    }
    // Decoders drop the blank between neighbouring encoded words, so it separates them without
    // adding a space to the text.
    return words.join(' ');
}

// Mail lines end in CRLF; bare line feeds would reach the reader as encoded characters.
QByteArray crlfLines(const QString &text)
{
    QByteArray out = text.toUtf8();
    // Everything is reduced to "\n" first; otherwise an existing "\r\n" would come out as
    // "\r\r\n".
    out.replace("\r\n", "\n");
    out.replace("\n", "\r\n");
    return out;
}

QByteArray pemOfTrustedAuthorities()
{
    QList<QSslCertificate> all = QSslConfiguration::systemCaCertificates();
    const QList<QSslCertificate> configured = QSslConfiguration::defaultConfiguration().caCertificates();
    for (const QSslCertificate &certificate : configured) {
        // The default configuration can repeat certificates of the system list, and each is
        // written once.
        if (!all.contains(certificate)) {
            all.append(certificate);
        }
    }
    QByteArray pem;
    for (const QSslCertificate &certificate : std::as_const(all)) {
        pem += certificate.toPem();
    }
    return pem;
}

// The SMTP client is loaded on the first sending, on the UI thread.
PluginModule &mailModule()
{
    static PluginModule module(QStringLiteral("kivo_mail"), QByteArrayLiteral("kivoCreateMailTransfer"),
                               QStringLiteral("The mail client module is not available"));
    return module;
}

QByteArray messageDomain(const QString &address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    const QString domain = at >= 0 ? address.mid(at + 1) : QString();
    return domain.isEmpty() ? QByteArrayLiteral("localhost") : domain.toLatin1();
}

// Throws mailServerInvalid unless the host parses strictly and the port lies between 1 and 65535.
// The port is tested by itself because QUrl accepts -1 as "no port given".
MailTransferJob makeJob(const SmtpServer &server, const SmtpMessage &message)
{
    QUrl url;
    // This scheme is how implicitTls reaches the job: "smtps" is encrypted from the first byte,
    // "smtp" starts plain.
    url.setScheme(server.implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(server.host.trimmed(), QUrl::StrictMode);
    url.setPort(server.port);
    if (!url.isValid() || url.host().isEmpty() || server.port <= 0 || server.port > 65535) {
        throw KeyedError<GeneralError>(QStringLiteral("mailServerInvalid"),
                                       {{QStringLiteral("server"),
                                         QStringLiteral("%1:%2").arg(singleLine(server.host)).arg(server.port)}});
    }
    MailTransferJob job;
    job.url = url.toEncoded();
    job.user = server.user.toUtf8();
    job.password = server.password.toUtf8();
    job.authorities = pemOfTrustedAuthorities();
    // Envelope addresses are bare; the display name appears only in the From header.
    job.from = "<" + message.fromAddress.toUtf8() + ">";
    job.to = "<" + message.to.toUtf8() + ">";
    const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    job.headers = {
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
        "From: " + mailbox(message.fromName, message.fromAddress),
        "To: " + mailbox(QString(), message.to),
        "Subject: " + headerText(message.subject),
        "Message-ID: <" + id + "@" + messageDomain(message.fromAddress) + ">",
        "MIME-Version: 1.0",
    };
    job.textBody = crlfLines(message.textBody);
    job.htmlBody = crlfLines(message.htmlBody);
    job.attachments = message.attachments;
    job.timeoutMs = long(deadlineMs.load());
    return job;
}

} // namespace

QByteArray headerText(const QString &value)
{
    // Flattened before the test, so a plain ASCII subject with a line break stays readable instead
    // of being encoded.
    const QString line = singleLine(value);
    return isPrintableAscii(line) ? line.toLatin1() : encodedWords(line);
}

QByteArray mailbox(const QString &name, const QString &address)
{
    const QString display = singleLine(name).trimmed();
    const QByteArray angle = "<" + address.toUtf8() + ">";
    if (display.isEmpty()) {
        return angle;
    }
    // An encoded word is not recognised inside a quoted string, so this form goes out without
    // quotes.
    if (!isPrintableAscii(display)) {
        return encodedWords(display) + " " + angle;
    }
    QString quoted = display;
    // Backslashes are doubled before quotes are escaped, or the backslashes added for the quotes
    // would be doubled too.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    quoted.replace(u'"', QStringLiteral("\\\""));
    return "\"" + quoted.toLatin1() + "\" " + angle;
}

std::chrono::milliseconds deadline()
{
    return std::chrono::milliseconds(deadlineMs.load());
}

void setDeadlineForTesting(std::optional<std::chrono::milliseconds> value)
{
    deadlineMs.store(value.value_or(defaultDeadline).count());
}

// Both arguments are taken by value, so the coroutine keeps its own copies while it is suspended.
QCoro::Task<void> send(SmtpServer server, SmtpMessage message)
{
    const QString password = server.password;
    const MailTransferJob job = makeJob(server, message);
    const MailTransfer *client = nullptr;
    // The module is fetched on the calling thread, before the worker exists, and a missing one
    // becomes the keyed mailUnavailable.
    try {
        client = &mailModule().get<MailTransfer>();
    } catch (const PluginMissingError &) {
        throw KeyedError<GeneralError>(QStringLiteral("mailUnavailable"));
    }
    // Shared because the detached thread may outlive this coroutine and must still have a promise
    // to finish.
    auto promise = std::make_shared<QPromise<MailTransferOutcome>>();
    QFuture<MailTransferOutcome> future = promise->future();
    promise->start();
    // The transfer ends within the deadline; the thread owns its copy of the job, and the
    // module (never unloaded) keeps its client.
    std::thread([promise, job, client]() {
        promise->addResult(client->transfer(job));
        promise->finish();
    }).detach();
    const MailTransferOutcome outcome = co_await future;
    if (outcome.kind == MailTransferOutcome::Kind::notStarted) {
        throw KeyedError<GeneralError>(QStringLiteral("mailClientNotStarted"));
    }
    // The detail can quote the exchange, so the password is masked before it becomes part of the
    // error.
    if (outcome.kind == MailTransferOutcome::Kind::failed) {
        throw KeyedError<GeneralError>(QStringLiteral("mailSmtpError"),
                                       {{QStringLiteral("error"), withoutSecret(outcome.detail, password)}});
    }
}

} // namespace SmtpMailer
