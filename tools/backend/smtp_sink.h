#pragma once

// A small SMTP server on 127.0.0.1 that keeps what it receives: implicit TLS or a STARTTLS
// upgrade with the given certificate, AUTH PLAIN or LOGIN with one account, the raw
// message of every accepted DATA. The sample back end gives it as the companies' mail
// server (messages go to a folder and leave memory); the tests use it to read back what a
// client sent. Only a digest of the account's password is kept.

#include "smtp_conversation.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

#include <chrono>

class QSslSocket;

class SmtpSink : public QTcpServer
{
    Q_OBJECT
public:
    enum class Mode {
        StartTls,    // plain greeting; STARTTLS offered, AUTH and MAIL only after it
        ImplicitTls, // TLS from the first byte
        NoStartTls,  // never encrypts and accepts everything in the clear (a client must refuse)
    };

    struct Account
    {
        QString user;
        QString password;
    };

    // Port 0 lets the system choose a free one; isListening() tells whether it worked.
    SmtpSink(Mode mode, QSslCertificate certificate, QSslKey key, Account account, quint16 port = 0,
             QObject *parent = nullptr);
    ~SmtpSink() override;

    Mode mode() const { return m_mode; }
    quint16 port() const { return serverPort(); }
    // Each accepted message is written there as <time>-<n>.eml instead of being kept in memory.
    void setFolder(const QString &folder) { m_folder = folder; }
    // A client that does not finish its conversation by then is cut.
    void setSessionDeadline(std::chrono::milliseconds deadline) { m_sessionDeadline = deadline; }
    static constexpr std::chrono::milliseconds defaultSessionDeadline{120'000};
    static constexpr int maximumConnections = 16;

    // Raw messages (dot-unstuffing undone), in the order they were accepted; only without a folder.
    const QList<QByteArray> &messages() const { return m_messages; }
    // Envelope recipients of each message.
    const QList<QByteArray> &recipients() const { return m_recipients; }
    // AUTH exchanges seen, successful or not; on a plain connection too.
    int authAttempts() const;

Q_SIGNALS:
    void messageReceived(const QByteArray &message);
    void sessionEnded();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readFrom(QSslSocket *socket);
    bool checkCredentials(const QByteArray &user, const QByteArray &password) const;
    void store(const QByteArray &message, const QByteArray &recipients);

    Mode m_mode;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QByteArray m_user;
    QByteArray m_passwordDigest; // empty: no password, every login fails
    QString m_folder;
    std::chrono::milliseconds m_sessionDeadline = defaultSessionDeadline;
    QHash<QSslSocket *, SmtpConversation *> m_sessions;
    QList<QByteArray> m_messages;
    QList<QByteArray> m_recipients;
    int m_accepted = 0;
    int m_authAttempts = 0;
};
