#pragma once

#include "platform/plugins/plugin.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct SmtpAttachment
{
    QByteArray bytes;
    QString fileName;
    QString contentType;
};

// One sending, ready for the wire: every value already encoded, copied so that a worker
// thread owns it.
struct MailTransferJob
{
    QByteArray url; // smtp:// or smtps://
    QByteArray user;
    QByteArray password;
    QByteArray authorities; // PEM: exactly the ones trusted
    QByteArray from;        // <address>
    QByteArray to;          // <address>
    QList<QByteArray> headers;
    QByteArray textBody; // CRLF lines
    QByteArray htmlBody; // CRLF lines
    QList<SmtpAttachment> attachments;
    long timeoutMs = 0;
};

// How one sending ended. The client's and the server's own words come as they are: the caller
// words the rest in its reader's language.
struct MailTransferOutcome
{
    enum class Kind { sent, notStarted, failed };
    Kind kind = Kind::sent;
    QString detail; // what the client or the server said, when it failed
};

// The SMTP client, a module of its own (its TLS and network libraries are many and a
// sign-in never needs them). `transfer` blocks: call it on a worker thread; it keeps no state.
class APP_EXPORT MailTransfer : public Plugin
{
public:
    virtual MailTransferOutcome transfer(const MailTransferJob &job) const = 0;
};
