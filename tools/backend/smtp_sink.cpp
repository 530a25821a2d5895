#include "smtp_sink.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {
constexpr qsizetype maximumMessageBytes = 32 * 1024 * 1024;
constexpr qsizetype maximumLineBytes = 4096;
} // namespace

struct SmtpSink::Session
{
    enum class Step { Command, AuthPlain, AuthLoginUser, AuthLoginPassword, Data };
    Step step = Step::Command;
    QByteArray buffer;
    QByteArray loginUser;
    bool authenticated = false;
    bool hasSender = false;
    QByteArray recipients;
    QByteArray data;
};

SmtpSink::SmtpSink(Mode mode, QSslCertificate certificate, QSslKey key, Account account, quint16 port,
                   QObject *parent)
    : QTcpServer(parent), m_mode(mode), m_certificate(std::move(certificate)), m_key(std::move(key)),
      m_account(std::move(account))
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
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    m_sessions.insert(socket, new Session);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QSslSocket::disconnected, this, [this, socket] {
        delete m_sessions.take(socket);
        socket->deleteLater();
        Q_EMIT sessionEnded();
    });
    connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
    if (m_mode == Mode::ImplicitTls) {
        connect(socket, &QSslSocket::encrypted, socket,
                [socket] { reply(socket, "220 127.0.0.1 ESMTP Kivo sink"); });
        socket->startServerEncryption();
    } else {
        reply(socket, "220 127.0.0.1 ESMTP Kivo sink");
    }
}

void SmtpSink::reply(QSslSocket *socket, const QByteArray &line)
{
    socket->write(line + "\r\n");
}

void SmtpSink::readFrom(QSslSocket *socket)
{
    Session *session = m_sessions.value(socket);
    if (!session) {
        return;
    }
    session->buffer += socket->readAll();
    qsizetype end = 0;
    while ((end = session->buffer.indexOf("\r\n")) >= 0) {
        const QByteArray line = session->buffer.left(end);
        session->buffer.remove(0, end + 2);
        if (session->step == Session::Step::Data) {
            handleData(socket, *session, line);
        } else {
            handleLine(socket, *session, line);
        }
        if (!m_sessions.contains(socket)) {
            return;
        }
    }
    if (session->buffer.size() > maximumLineBytes && session->step != Session::Step::Data) {
        reply(socket, "500 Line too long");
        socket->disconnectFromHost();
    }
}

void SmtpSink::handleData(QSslSocket *socket, Session &session, const QByteArray &line)
{
    if (line == ".") {
        store(session.data);
        m_recipients.append(session.recipients);
        session = Session{Session::Step::Command, session.buffer, {}, session.authenticated, false, {}, {}};
        reply(socket, "250 2.0.0 Accepted");
        Q_EMIT messageReceived(m_messages.constLast());
        return;
    }
    session.data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
    if (session.data.size() > maximumMessageBytes) {
        reply(socket, "552 Message too large");
        socket->disconnectFromHost();
    }
}

void SmtpSink::handleLine(QSslSocket *socket, Session &session, const QByteArray &line)
{
    const bool encrypted = socket->isEncrypted();
    const bool secureEnough = encrypted || m_mode == Mode::NoStartTls;
    switch (session.step) {
    case Session::Step::AuthPlain: {
        session.step = Session::Step::Command;
        const QList<QByteArray> parts = QByteArray::fromBase64(line).split('\0');
        const bool ok = parts.size() == 3 && checkCredentials(parts.at(1), parts.at(2));
        session.authenticated = ok;
        reply(socket, ok ? "235 2.7.0 Authentication successful" : "535 5.7.8 Authentication failed");
        return;
    }
    case Session::Step::AuthLoginUser:
        session.loginUser = QByteArray::fromBase64(line);
        session.step = Session::Step::AuthLoginPassword;
        reply(socket, "334 UGFzc3dvcmQ6");
        return;
    case Session::Step::AuthLoginPassword: {
        session.step = Session::Step::Command;
        const bool ok = checkCredentials(session.loginUser, QByteArray::fromBase64(line));
        session.authenticated = ok;
        reply(socket, ok ? "235 2.7.0 Authentication successful" : "535 5.7.8 Authentication failed");
        return;
    }
    case Session::Step::Command:
    case Session::Step::Data:
        break;
    }

    const QByteArray verb = line.split(' ').value(0).toUpper();
    if (verb == "EHLO" || verb == "HELO") {
        QByteArray answer = "250-127.0.0.1\r\n";
        if (m_mode == Mode::StartTls && !encrypted) {
            answer += "250-STARTTLS\r\n";
        }
        if (secureEnough) {
            answer += "250-AUTH PLAIN LOGIN\r\n";
        }
        answer += "250 8BITMIME";
        reply(socket, answer);
    } else if (verb == "STARTTLS" && m_mode == Mode::StartTls && !encrypted) {
        reply(socket, "220 2.0.0 Ready to start TLS");
        session = Session{};
        socket->startServerEncryption();
    } else if (verb == "AUTH" && secureEnough) {
        ++m_authAttempts;
        const QList<QByteArray> words = line.split(' ');
        const QByteArray mechanism = words.value(1).toUpper();
        if (mechanism == "PLAIN" && words.size() > 2) {
            session.step = Session::Step::AuthPlain;
            handleLine(socket, session, words.at(2));
        } else if (mechanism == "PLAIN") {
            session.step = Session::Step::AuthPlain;
            reply(socket, "334 ");
        } else if (mechanism == "LOGIN" && words.size() > 2) {
            session.step = Session::Step::AuthLoginUser;
            handleLine(socket, session, words.at(2));
        } else if (mechanism == "LOGIN") {
            session.step = Session::Step::AuthLoginUser;
            reply(socket, "334 VXNlcm5hbWU6");
        } else {
            reply(socket, "504 5.5.4 Unrecognised authentication type");
        }
    } else if (verb == "MAIL") {
        if (!secureEnough || !session.authenticated) {
            reply(socket, "530 5.7.0 Authentication required");
            return;
        }
        session.hasSender = true;
        session.recipients.clear();
        reply(socket, "250 2.1.0 OK");
    } else if (verb == "RCPT") {
        if (!session.hasSender) {
            reply(socket, "503 5.5.1 MAIL first");
            return;
        }
        const qsizetype open = line.indexOf('<');
        const qsizetype close = line.indexOf('>', open);
        session.recipients += (session.recipients.isEmpty() ? "" : ",") + line.mid(open + 1, close - open - 1);
        reply(socket, "250 2.1.5 OK");
    } else if (verb == "DATA") {
        if (session.recipients.isEmpty()) {
            reply(socket, "503 5.5.1 RCPT first");
            return;
        }
        session.step = Session::Step::Data;
        session.data.clear();
        reply(socket, "354 End data with <CR><LF>.<CR><LF>");
    } else if (verb == "RSET") {
        session.hasSender = false;
        session.recipients.clear();
        reply(socket, "250 2.0.0 OK");
    } else if (verb == "NOOP") {
        reply(socket, "250 2.0.0 OK");
    } else if (verb == "QUIT") {
        reply(socket, "221 2.0.0 Bye");
        socket->disconnectFromHost();
    } else {
        reply(socket, "502 5.5.2 Command not available");
    }
}

bool SmtpSink::checkCredentials(const QByteArray &user, const QByteArray &password) const
{
    return !m_account.password.isEmpty() && user == m_account.user.toUtf8()
           && password == m_account.password.toUtf8();
}

void SmtpSink::store(const QByteArray &message)
{
    m_messages.append(message);
    if (m_folder.isEmpty()) {
        return;
    }
    QDir().mkpath(m_folder);
    const QString name = QStringLiteral("%1-%2.eml")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(m_messages.size());
    QFile file(QDir(m_folder).filePath(name));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(message);
    }
}
