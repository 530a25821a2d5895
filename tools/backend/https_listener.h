#pragma once

// HTTPS on 127.0.0.1 only: reads each HTTP request, parses its SOAP envelope and answers
// with what the handler gives back, honouring the reply's delay, drop, hold, chunks and silence.

#include "soap_reply.h"
#include "soap_request.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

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

    // Requests larger than this are refused with 413.
    static constexpr qsizetype maximumRequestBytes = 16 * 1024 * 1024;

Q_SIGNALS:
    void received(const SoapRequest &request);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void readFrom(QSslSocket *socket);
    void answer(QSslSocket *socket, const SoapRequest &request);
    static void send(QSslSocket *socket, const SoapReply &reply);
    // A chunked reply: headers, then each chunk when due, then the end unless it falls silent.
    static void sendChunked(QSslSocket *socket, const SoapReply &reply);
    static void sendChunk(const QPointer<QSslSocket> &socket, const SoapReply &reply, qsizetype index);

    QSslCertificate m_certificate;
    QSslKey m_key;
    Handler m_handler;
    QHash<QSslSocket *, QByteArray> m_buffers;
    QList<QPointer<QSslSocket>> m_held;
};
