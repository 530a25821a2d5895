#pragma once

// HTTPS on 127.0.0.1 only: reads each HTTP request, parses its SOAP envelope and answers
// with what the handler gives back, honouring the reply's delay, drop, hold, chunks and silence.
// A client gets a deadline to send its whole request, and only so many connections are served
// at once.

#include "http_request_framing.h"
#include "soap_reply.h"
#include "soap_request.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <functional>

class QSslSocket;

class HttpsListener : public QTcpServer
{
    Q_OBJECT
public:
    using Handler = std::function<SoapReply(const SoapRequest &)>;

    // Port 0 lets the system choose a free one; isListening() tells whether it worked.
    HttpsListener(QSslCertificate certificate, QSslKey key, quint16 port, QObject *parent = nullptr);
    ~HttpsListener() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // The certificate and key presented to connections made from now on.
    void setIdentity(QSslCertificate certificate, QSslKey key);
    quint16 port() const { return serverPort(); }
    // https://127.0.0.1:<port><path>
    QUrl url(const QString &path = QStringLiteral("/service.asmx")) const;

    int heldCount() const;
    // Answers held connections with `reply`.
    void releaseHeld(const SoapReply &reply);

    // Requests larger than this are refused with 413. A 25 MiB upload is about 34 MiB once
    // in Base64, inside its request.
    static constexpr qsizetype maximumRequestBytes = 64 * 1024 * 1024;
    // A smaller bound, as a proxy in front of the back end may have (tests).
    void setMaximumRequestBytes(qsizetype bytes) { m_maximumRequestBytes = bytes; }
    static constexpr std::chrono::milliseconds defaultReadDeadline{10'000};
    static constexpr int defaultMaximumConnections = 64;

    // Time a connection has from its first byte on to send its whole request; then it is cut.
    void setReadDeadline(std::chrono::milliseconds deadline) { m_readDeadline = deadline; }
    // Connections beyond this many are answered 503 and closed; beyond twice as many they
    // are closed at once, before any handshake.
    void setMaximumConnections(int count) { m_maximumConnections = count; }
    int openConnections() const { return m_open; }
    // Cuts every open connection, as a restart of the service would.
    void closeConnections();

Q_SIGNALS:
    void received(const SoapRequest &request);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readFrom(QSslSocket *socket);
    void refuse(QSslSocket *socket, int status, const QByteArray &text);
    void answer(QSslSocket *socket, const SoapRequest &request);
    static void send(QSslSocket *socket, const SoapReply &reply);
    // A chunked reply: headers, then each chunk when due, then the end unless it falls silent.
    static void sendChunked(QSslSocket *socket, const SoapReply &reply);
    static void sendChunk(const QPointer<QSslSocket> &socket, const SoapReply &reply, qsizetype index);

    QSslCertificate m_certificate;
    QSslKey m_key;
    Handler m_handler;
    QHash<QSslSocket *, HttpRequestFraming> m_buffers; // connections still sending their request
    std::chrono::milliseconds m_readDeadline = defaultReadDeadline;
    qsizetype m_maximumRequestBytes = maximumRequestBytes;
    int m_maximumConnections = defaultMaximumConnections;
    int m_open = 0;
    QList<QPointer<QSslSocket>> m_held;
};
