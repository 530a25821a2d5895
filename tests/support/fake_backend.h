#pragma once

// A substitute back end for tests: real HTTPS on 127.0.0.1 (a port the system chooses),
// with a certificate from a test authority that only the tests trust. It dispatches SOAP
// requests by operation (Access, JQ, Mob) and Action, lets a test script every reply
// (status, body, charset, delay, dropped or held connection, fault) and records every request.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QSslSocket;

class FakeBackend : public QTcpServer
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QList<std::pair<QByteArray, QByteArray>> headers; // names as sent
        QByteArray body;
        QString operation; // local name of the element inside soap:Body
        QString action;    // text of the first Action element, escaped or not

        QByteArray header(const QByteArray &name) const;
        QString bodyText() const { return QString::fromUtf8(body); }
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/xml; charset=utf-8";
        int delayMs = 0;
        bool drop = false; // close the connection without answering
        bool hold = false; // answer only when releaseHeld() is called
    };

    using Handler = std::function<Reply(const Request &)>;

    // Port 0 lets the system choose a free one.
    explicit FakeBackend(QObject *parent = nullptr, quint16 port = 0);
    ~FakeBackend() override;

    quint16 port() const { return serverPort(); }
    // https://127.0.0.1:<port><path>
    QUrl url(const QString &path = QStringLiteral("/service.asmx")) const;

    // Replies to SOAP requests of `operation` with `action` ("" matches any action).
    void on(const QString &operation, const QString &action, Handler handler);
    // Replies to any request whose path is `path` (images, other services).
    void onPath(const QString &path, Handler handler);
    // Used when nothing else matches; the default answers 404.
    void setFallback(Handler handler);

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsFor(const QString &action) const;
    void clearRequests() { m_requests.clear(); }
    int heldCount() const;
    // Answers held connections with `reply`.
    void releaseHeld(const Reply &reply);

    // Makes every later HTTPS client of this process trust the test authority.
    static void trustTestCertificateAuthority();
    // From now on presents a certificate of an authority that nobody trusts, not even the
    // tests: a client that checks its peer must refuse to send anything.
    void useUntrustedCertificate();

    // SOAP helpers.
    static QByteArray envelope(const QByteArray &bodyContent);
    static Reply soap(const QByteArray &bodyContent, int status = 200);
    static Reply fault(const QString &faultString, int status = 500);
    // A JQ-style reply whose rows are `rowName` elements with the given fields.
    static Reply rows(const QList<QList<std::pair<QString, QString>>> &rows,
                      const QString &rowName = QStringLiteral("Empresa"));
    static QByteArray escape(const QString &text);

Q_SIGNALS:
    void requestReceived();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Connection;
    void readFrom(QSslSocket *socket);
    void answer(QSslSocket *socket, const Request &request);
    static void send(QSslSocket *socket, const Reply &reply);
    Handler handlerFor(const Request &request) const;

    QSslCertificate m_certificate;
    QSslKey m_key;
    QHash<QString, Handler> m_soapHandlers; // "operation|action"
    QHash<QString, Handler> m_pathHandlers;
    Handler m_fallback;
    QList<Request> m_requests;
    QHash<QSslSocket *, QByteArray> m_buffers;
    QList<QPointer<QSslSocket>> m_held;
};
