#pragma once

// A substitute back end for tests: real HTTPS on 127.0.0.1 (a port the system chooses),
// with a certificate from a test authority that only the tests trust. It dispatches SOAP
// requests by operation (Access, JQ, Mob) and Action, lets a test script every reply
// (status, body, charset, delay, dropped or held connection, fault) and records every request.
// useSampleBackend() answers everything not scripted with the sample back end's handlers
// on a temporary database, so stateful tests run against the one model of the back end.

#include "https_listener.h"
#include "sample_backend.h"
#include "soap_reply.h"
#include "soap_request.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>
#include <memory>

class FakeBackend : public HttpsListener
{
    Q_OBJECT
public:
    using Request = SoapRequest;
    using Reply = SoapReply;
    using Handler = std::function<Reply(const Request &)>;

    // Port 0 lets the system choose a free one.
    explicit FakeBackend(QObject *parent = nullptr, quint16 port = 0);
    ~FakeBackend() override;

    // Replies to SOAP requests of `operation` with `action` ("" matches any action).
    void on(const QString &operation, const QString &action, Handler handler);
    // Replies to any request whose path is `path` (images, other services).
    void onPath(const QString &path, Handler handler);
    // Used when nothing else matches; the default answers 404.
    void setFallback(Handler handler);

    // Answers every request that nothing scripted matches with the sample back end, on a
    // fresh database in a temporary folder; the same object on later calls.
    SampleBackend &useSampleBackend();
    // Signs in to the sample back end as the sample user and returns the session id of `company`.
    QString sampleSession(const QString &company = QStringLiteral("x"));

    // Knobs over every reply, scripted or not: added latency, and replies lost after the
    // request took effect (the connection drops without an answer).
    void delayReplies(int ms) { m_delayMs = ms; }
    void loseNextReplies(int count) { m_loseNext = count; }
    // A fault on the next request of `action` ("POS.Close"; the job's operation joined by a dot
    // for actions that carry one, "Document.Create"): its reply lost after it took effect,
    // refused before it took effect, or answered `ms` after it took effect.
    enum class Fault { replyLost, refused, delayed };
    void faultNext(const QString &action, Fault fault, int ms = 0);
    int faultsPending() const;
    void clearFaults() { m_faults.clear(); }
    // Closes the sample back end and opens it again on the same database: the state is kept,
    // what the client held open is not.
    void restartSampleBackend();
    // Ends every session of the sample back end, as a long idle time does: each later request
    // of a client signed in before is refused as a session that ended, until it signs in again.
    void expireSampleSessions();

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsFor(const QString &action) const;
    void clearRequests() { m_requests.clear(); }

    // Makes every later HTTPS client of this process trust the test authority.
    static void trustTestCertificateAuthority();
    // From now on presents a certificate of an authority that nobody trusts, not even the
    // tests: a client that checks its peer must refuse to send anything.
    void useUntrustedCertificate();

    // SOAP helpers.
    static QByteArray envelope(const QByteArray &bodyContent) { return SoapReply::envelope(bodyContent); }
    static Reply soap(const QByteArray &bodyContent, int status = 200) { return SoapReply::soap(bodyContent, status); }
    static Reply fault(const QString &faultString, int status = 500) { return SoapReply::fault(faultString, status); }
    // A JQ-style reply whose rows are `rowName` elements with the given fields.
    static Reply rows(const QList<QList<std::pair<QString, QString>>> &rows,
                      const QString &rowName = QStringLiteral("Empresa"))
    {
        return SoapReply::jqRows(rows, rowName);
    }
    static QByteArray escape(const QString &text) { return SoapReply::escape(text); }

Q_SIGNALS:
    void requestReceived();

private:
    Reply dispatch(const Request &request);
    Handler handlerFor(const Request &request) const;

    QHash<QString, Handler> m_soapHandlers; // "operation|action"
    QHash<QString, Handler> m_pathHandlers;
    Handler m_fallback;
    QList<Request> m_requests;
    int m_delayMs = 0;
    int m_loseNext = 0;
    QHash<QString, QList<std::pair<Fault, int>>> m_faults;
    std::unique_ptr<QTemporaryDir> m_sampleFolder;
    std::unique_ptr<SampleBackend> m_sample;
};
