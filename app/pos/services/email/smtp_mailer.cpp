/*
 * Sends one email over SMTP with libcurl without blocking the caller. send() runs as a coroutine:
 * it has makeJob() turn the server and message into a self-contained job, hands that to a detached
 * thread, and awaits the text the thread delivers. Failures travel back from transfer() as text,
 * and send() raises them as GeneralError with the password masked. Bad server settings throw
 * earlier, before a thread exists. The only state shared between calls is the atomic deadline and
 * the one-time libcurl initialisation.
 */
#include "pos/services/email/smtp_mailer.h"

#include "platform/errors/general_error.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFuture>
#include <QPromise>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace SmtpMailer {
namespace {

constexpr std::chrono::milliseconds defaultDeadline{60000};
// Atomic because it may be read and replaced from different threads; makeJob() copies it, so a
// change affects only jobs built afterwards.
std::atomic<qint64> deadlineMs{defaultDeadline.count()};

// Everything the worker thread needs, copied so that nothing is shared with the UI thread.
struct Job
{
    QByteArray url;
    QByteArray user;
    QByteArray password;
    QByteArray authorities; // PEM
    // Envelope addresses, already wrapped in angle brackets.
    QByteArray from;
    QByteArray to;
    // Complete "Name: value" lines without a line ending.
    QList<QByteArray> headers;
    QByteArray textBody;
    QByteArray htmlBody;
    QList<SmtpAttachment> attachments;
    // libcurl reads 0 as no limit at all, so makeJob() fills it from the deadline.
    long timeoutMs = 0;
};

// The empty check matters: QString::replace() with an empty search text matches at every position
// and would scatter asterisks through the message.
QString withoutSecret(QString text, const QString &secret)
{
    if (!secret.isEmpty()) {
        text.replace(secret, QStringLiteral("***"));
    }
    return text;
}

bool isPrintableAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            return false;
        }
    }
    return true;
}

// The CRLF pair goes first so that it becomes one space; replacing the single characters first
// would leave two.
QString singleLine(QString text)
{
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
        // Steps back while the byte after the cut is a UTF-8 continuation byte. With 44 ASCII
        // letters followed by "é" (two bytes), the cut at 45 falls inside the "é", so the first
        // word ends at 44 and the second starts with the whole letter.
        qsizetype end = std::min(start + chunkBytes, utf8.size());
        while (end < utf8.size() && end > start && (quint8(utf8.at(end)) & 0xC0) == 0x80) {
            --end;
        }
        words.append("=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=");
        start = end;
    }
    // Mail readers drop white space between adjacent encoded words, so the joining space does not
    // show up in the decoded text.
    return words.join(' ');
}

// Mail lines end in CRLF; bare line feeds would reach the reader as encoded characters.
QByteArray crlfLines(const QString &text)
{
    QByteArray out = text.toUtf8();
    // Reduces everything to bare line feeds first; otherwise an existing CRLF would grow to CR CR
    // LF. "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    out.replace("\r\n", "\n");
    out.replace("\n", "\r\n");
    return out;
}

// Joins the system's certificate authorities with those added to Qt's default TLS configuration,
// each one once, as one PEM text that libcurl can load from memory.
QByteArray pemOfTrustedAuthorities()
{
    QList<QSslCertificate> all = QSslConfiguration::systemCaCertificates();
    const QList<QSslCertificate> configured = QSslConfiguration::defaultConfiguration().caCertificates();
    for (const QSslCertificate &certificate : configured) {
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

// Takes what follows the last "@" for the Message-ID; an address without "@", or with nothing
// after it, gives "localhost".
QByteArray messageDomain(const QString &address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    const QString domain = at >= 0 ? address.mid(at + 1) : QString();
    return domain.isEmpty() ? QByteArrayLiteral("localhost") : domain.toLatin1();
}

// One deleter for the three libcurl types; the overload is picked by pointer type, and unique_ptr
// does not call it for null.
struct CurlDeleter
{
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_mime *mime) const { curl_mime_free(mime); }
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

void addBody(curl_mime *alternative, const QByteArray &body, const char *type)
{
    curl_mimepart *part = curl_mime_addpart(alternative);
    // libcurl copies the bytes here, and the explicit size means a zero byte does not cut the body
    // short.
    curl_mime_data(part, body.constData(), size_t(body.size()));
    curl_mime_type(part, type);
    curl_mime_encoder(part, "quoted-printable");
}

// The blocking exchange; an empty text on success, else the client's error.
QString transfer(const Job &job)
{
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        return QStringLiteral("O cliente de email não pôde ser iniciado.");
    }
    CURL *easy = curl.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which is needed because this runs on a
    // worker thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(easy, CURLOPT_URL, job.url.constData());
    // Demands TLS: on a plain smtp address the transfer fails if the connection cannot be
    // upgraded, rather than continuing in clear text.
    curl_easy_setopt(easy, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Exactly the authorities this process trusts, not whatever bundle libcurl was built with.
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    // The blob points into the job without copying, so the job must outlive the transfer.
    curl_blob authorities{const_cast<char *>(job.authorities.constData()), size_t(job.authorities.size()),
                          CURL_BLOB_NOCOPY};
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &authorities);
    curl_easy_setopt(easy, CURLOPT_USERNAME, job.user.constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, job.password.constData());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, job.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, job.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, job.from.constData());
    // libcurl does not copy this list, nor the header list below; both have to stay alive until
    // the transfer returns.
    std::unique_ptr<curl_slist, CurlDeleter> recipients(curl_slist_append(nullptr, job.to.constData()));
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, recipients.get());

    curl_slist *headerList = nullptr;
    for (const QByteArray &header : job.headers) {
        headerList = curl_slist_append(headerList, header.constData());
    }
    std::unique_ptr<curl_slist, CurlDeleter> headers(headerList);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get());

    // The message is a tree: the outer multipart holds one "multipart/alternative" part with both
    // bodies, followed by the attachments. Plain text comes before HTML because readers prefer the
    // last alternative they can show.
    std::unique_ptr<curl_mime, CurlDeleter> mime(curl_mime_init(easy));
    curl_mime *alternative = curl_mime_init(easy);
    addBody(alternative, job.textBody, "text/plain; charset=UTF-8");
    addBody(alternative, job.htmlBody, "text/html; charset=UTF-8");
    curl_mimepart *bodies = curl_mime_addpart(mime.get());
    curl_mime_subparts(bodies, alternative); // the part owns it from here
    curl_mime_type(bodies, "multipart/alternative");
    for (const SmtpAttachment &attachment : job.attachments) {
        curl_mimepart *part = curl_mime_addpart(mime.get());
        curl_mime_data(part, attachment.bytes.constData(), size_t(attachment.bytes.size()));
        curl_mime_filename(part, attachment.fileName.toUtf8().constData());
        curl_mime_type(part, attachment.contentType.toLatin1().constData());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime.get());

    const CURLcode code = curl_easy_perform(easy);
    if (code == CURLE_OK) {
        return {};
    }
    // The buffer starts zeroed, so an empty one means libcurl left no detail and the generic text
    // for the code is used.
    const QString detail = errorBuffer[0] != '\0' ? QString::fromUtf8(errorBuffer)
                                                  : QString::fromUtf8(curl_easy_strerror(code));
    return QStringLiteral("Erro SMTP: %1").arg(detail.trimmed());
}

// Runs on the caller's side and does all the validation and encoding, so that the worker only has
// to pass bytes to libcurl.
Job makeJob(const SmtpServer &server, const SmtpMessage &message)
{
    QUrl url;
    url.setScheme(server.implicitTls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(server.host.trimmed(), QUrl::StrictMode);
    url.setPort(server.port);
    // The port is checked on its own because QUrl takes -1 to mean "no port" and would still count
    // as valid.
    if (!url.isValid() || url.host().isEmpty() || server.port <= 0 || server.port > 65535) {
        throw GeneralError(
            QStringLiteral("Servidor SMTP inválido: %1:%2").arg(singleLine(server.host)).arg(server.port));
    }
    Job job;
    job.url = url.toEncoded();
    job.user = server.user.toUtf8();
    job.password = server.password.toUtf8();
    job.authorities = pemOfTrustedAuthorities();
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

// Line breaks become spaces first, so the value stays on one header line. Plain ASCII passes as it
// is; "Olá" becomes "=?UTF-8?B?T2zDoQ==?=".
QByteArray headerText(const QString &value)
{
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
    // An encoded word is not recognised inside quotes, so this form goes out unquoted.
    if (!isPrintableAscii(display)) {
        return encodedWords(display) + " " + angle;
    }
    QString quoted = display;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslashes
    // added for the quotes would be doubled too. The name a"b goes out as "a\"b".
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
    // An empty value restores the default of 60000 ms.
    deadlineMs.store(value.value_or(defaultDeadline).count());
}

// Both arguments are taken by value because the coroutine outlives the call that started it.
QCoro::Task<void> send(SmtpServer server, SmtpMessage message)
{
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    const QString password = server.password;
    const Job job = makeJob(server, message);
    // QPromise can only be moved, so a shared pointer lets the thread's copyable lambda hold it
    // and keeps it alive after the thread is detached.
    auto promise = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = promise->future();
    promise->start();
    // The transfer ends within the deadline; the thread owns its copy of the job.
    std::thread([promise, job]() {
        promise->addResult(transfer(job));
        promise->finish();
    }).detach();
    const QString error = co_await future;
    if (!error.isEmpty()) {
        throw GeneralError(withoutSecret(error, password));
    }
}

} // namespace SmtpMailer
