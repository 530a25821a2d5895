#pragma once

// A small SMTP server on 127.0.0.1 that keeps what it receives: implicit TLS or a STARTTLS
// upgrade with the given certificate, AUTH PLAIN or LOGIN with one account, the raw
// message of every accepted DATA. The sample back end gives it as the companies' mail
// server; the tests use it to read back what a client sent.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>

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
    // Each accepted message is also written there as <time>-<n>.eml.
    void setFolder(const QString &folder) { m_folder = folder; }

    // Raw messages (dot-unstuffing undone), in the order they were accepted.
    const QList<QByteArray> &messages() const { return m_messages; }
    // Envelope recipients of each message.
    const QList<QByteArray> &recipients() const { return m_recipients; }
    // AUTH exchanges seen, successful or not; on a plain connection too.
    int authAttempts() const { return m_authAttempts; }

Q_SIGNALS:
    void messageReceived(const QByteArray &message);
    void sessionEnded();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Session;
    void readFrom(QSslSocket *socket);
    void handleLine(QSslSocket *socket, Session &session, const QByteArray &line);
    void handleData(QSslSocket *socket, Session &session, const QByteArray &line);
    bool checkCredentials(const QByteArray &user, const QByteArray &password) const;
    void store(const QByteArray &message);
    static void reply(QSslSocket *socket, const QByteArray &line);

    Mode m_mode;
    QSslCertificate m_certificate;
    QSslKey m_key;
    Account m_account;
    QString m_folder;
    QHash<QSslSocket *, Session *> m_sessions;
    QList<QByteArray> m_messages;
    QList<QByteArray> m_recipients;
    int m_authAttempts = 0;
};
