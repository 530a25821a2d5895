#pragma once

#include "platform/app_export.h"
#include "platform/plugins/mail_transfer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// One message to one recipient: sender with a display name, a plain and an HTML body
// (alternatives) and attachments in order.
struct SmtpMessage
{
    QString fromAddress;
    QString fromName;
    QString to;
    QString subject;
    QString textBody;
    QString htmlBody;
    QList<SmtpAttachment> attachments;
};

// The account for one sending. The password is used for this exchange only.
struct SmtpServer
{
    QString host;
    int port = 587;
    bool implicitTls = false; // else the plain connection must be upgraded with STARTTLS
    QString user;
    QString password;
};

// Sends through the mail client module (libcurl's SMTP and MIME support, loaded on the first
// sending), on a worker thread, within a total
// deadline. The server certificate is always verified against the authorities this
// process trusts for HTTPS (the system's plus the build's extra one); nothing is ever sent
// over a connection that is not encrypted.
namespace SmtpMailer {

// Throws GeneralError: a keyed one, worded in the reader's language, when the client could not
// start or the sending failed (with what the client or the server said); a sentence when the
// module is missing. The password never appears in it.
APP_EXPORT QCoro::Task<void> send(SmtpServer server, SmtpMessage message);

// The whole exchange, connection included: 60 s. Tests shorten it; nullopt restores it.
APP_EXPORT std::chrono::milliseconds deadline();
APP_EXPORT void setDeadlineForTesting(std::optional<std::chrono::milliseconds> deadline);

// A header value as is when it is printable ASCII, else as RFC 2047 encoded words;
// line breaks become spaces first so a value can never start a header of its own.
APP_EXPORT QByteArray headerText(const QString &value);
// `"Name" <address>` (or the encoded name); the bare address when the name is blank.
APP_EXPORT QByteArray mailbox(const QString &name, const QString &address);

} // namespace SmtpMailer
