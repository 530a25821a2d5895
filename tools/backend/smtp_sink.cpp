/*
 * Accepts TCP connections on the loopback address and runs one SmtpConversation for each, paired
 * with its socket in m_sessions until the disconnect. Bytes read from a socket go into its
 * conversation, then the replies go out, accepted messages are stored and announced, and last the
 * socket is closed or encrypted if the conversation asks for it. Sockets, TLS, the session
 * deadline and the password check are handled here, outside the conversation.
 */
#include "smtp_sink.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

namespace {
QByteArray passwordDigest(const QByteArray &password)
{
    return QCryptographicHash::hash(password, QCryptographicHash::Sha256);
}

SmtpConversation::Security securityOf(SmtpSink::Mode mode)
{
    switch (mode) {
    case SmtpSink::Mode::StartTls:
        return SmtpConversation::Security::StartTls;
    case SmtpSink::Mode::ImplicitTls:
        return SmtpConversation::Security::Encrypted;
    case SmtpSink::Mode::NoStartTls:
        return SmtpConversation::Security::Clear;
    }
    // Reached only by a value outside the enum; it falls back to the mode that refuses AUTH and
    // MAIL before encryption.
    return SmtpConversation::Security::StartTls;
}

void greet(QSslSocket *socket)
{
    socket->write("220 127.0.0.1 ESMTP Kivo sink\r\n");
}
} // namespace

SmtpSink::SmtpSink(Mode mode, QSslCertificate certificate, QSslKey key, Account account, quint16 port,
                   QObject *parent)
    : QTcpServer(parent), m_mode(mode), m_certificate(std::move(certificate)), m_key(std::move(key)),
      m_user(account.user.toUtf8()),
      m_passwordDigest(account.password.isEmpty() ? QByteArray() : passwordDigest(account.password.toUtf8()))
{
    listen(QHostAddress::LocalHost, port);
}

SmtpSink::~SmtpSink()
{
    qDeleteAll(m_sessions);
}

void SmtpSink::incomingConnection(qintptr descriptor)
{
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // With 16 sessions open, the 17th client gets a 421 and no entry in m_sessions, so its end
    // emits no sessionEnded.
    if (m_sessions.size() >= maximumConnections) {
        socket->write("421 4.3.2 Too many connections, try again later\r\n");
        socket->disconnectFromHost();
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    auto *conversation = new SmtpConversation(
        securityOf(m_mode), [this](const QByteArray &user, const QByteArray &password) {
            return checkCredentials(user, password);
        });
    m_sessions.insert(socket, conversation);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        // Taking the entry out before the delete keeps readFrom from finding a dead conversation.
        // Its attempts move into m_authAttempts so that authAttempts() still counts them: 2 from
        // ended sessions and 1 from a live one give 3.
        if (SmtpConversation *ended = m_sessions.take(socket)) {
            m_authAttempts += ended->authAttempts();
            delete ended;
        }
        socket->deleteLater();
        Q_EMIT sessionEnded();
    });
    connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
    // Counted from the accept, not from the last activity, so steady traffic does not extend it.
    // With the socket as context, the timer does nothing once the socket is deleted.
    QTimer::singleShot(m_sessionDeadline, socket, [socket] { socket->abort(); });
    if (m_mode == Mode::ImplicitTls) {
        // The greeting waits for the handshake, since here the client speaks TLS from the first
        // byte.
        connect(socket, &QSslSocket::encrypted, socket, [socket] { greet(socket); });
        socket->startServerEncryption();
    } else {
        connect(socket, &QSslSocket::encrypted, this, [this, socket] {
            if (SmtpConversation *conversation = m_sessions.value(socket)) {
                conversation->encrypted();
            }
        });
        greet(socket);
    }
}

void SmtpSink::readFrom(QSslSocket *socket)
{
    SmtpConversation *conversation = m_sessions.value(socket);
    if (!conversation) {
        return;
    }
    conversation->receive(socket->readAll());
    // Must come before startServerEncryption(), as the client expects the answer to STARTTLS in
    // the clear.
    socket->write(conversation->takeReplies());
    for (const SmtpConversation::Accepted &accepted : conversation->takeAccepted()) {
        store(accepted.message, accepted.recipients);
        Q_EMIT messageReceived(accepted.message);
    }
    if (conversation->wantsClose()) {
        socket->disconnectFromHost();
    } else if (conversation->wantsStartTls() && socket->mode() == QSslSocket::UnencryptedMode) {
        // The mode check keeps a later read on an encrypted socket from starting a second
        // handshake.
        socket->startServerEncryption();
    }
}

int SmtpSink::authAttempts() const
{
    int attempts = m_authAttempts;
    for (const SmtpConversation *conversation : m_sessions) {
        attempts += conversation->authAttempts();
    }
    return attempts;
}

bool SmtpSink::checkCredentials(const QByteArray &user, const QByteArray &password) const
{
    return !m_passwordDigest.isEmpty() && user == m_user && passwordDigest(password) == m_passwordDigest;
}

void SmtpSink::store(const QByteArray &message, const QByteArray &recipients)
{
    // Raised before the name is built, so files count from 1 and two messages stored in the same
    // second still get different names.
    ++m_accepted;
    if (m_folder.isEmpty()) {
        m_messages.append(message);
        m_recipients.append(recipients);
        return;
    }
    QDir().mkpath(m_folder);
    const QString name = QStringLiteral("%1-%2.eml")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(m_accepted);
    QFile file(QDir(m_folder).filePath(name));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(message);
    }
}
