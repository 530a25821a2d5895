/*
 * Answers HTTPS requests in tests, from handlers a test registers or from a sample back end
 * working on its own copy of a seeded database. Every request goes through dispatch, which records
 * it, announces it, applies a queued fault if one fits, and otherwise lets handlerFor pick the
 * handler. The sample back end is created on first need and becomes the fallback, so registered
 * handlers still come before it. Getting a session, restarting and expiring sessions all go
 * through useSampleBackend and therefore also install it.
 */
#include "fake_backend.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSslConfiguration>
#include <QTemporaryDir>

namespace {
// The sample database as seeded, once per test program: each fixture starts from a copy,
// which is far quicker than running every migration (and its fsyncs) again.
QString seededSampleTemplate()
{
    // Static, so the seeded file lasts until the program ends and is there for each later fixture
    // to copy.
    static QTemporaryDir folder;
    static QString path;
    if (path.isEmpty()) {
        const QString seeding = folder.filePath(QStringLiteral("seeded.sqlite"));
        SampleBackend seed;
        if (!folder.isValid() || !seed.open(seeding)) {
            qFatal("sample back end could not seed its database: %s", qPrintable(seed.errorString()));
        }
        // Set only after seeding succeeded, so a path that is not empty means a usable template.
        path = seeding;
    }
    return path;
}

QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Stops the program at once; an empty certificate would only show up later as a puzzling
        // handshake failure.
        qFatal("test certificate missing: %s", qPrintable(path));
    }
    return file.readAll();
}
} // namespace

FakeBackend::FakeBackend(QObject *parent, quint16 port)
    : HttpsListener(QSslCertificate(readResource(QStringLiteral(":/test-certs/server.pem")), QSsl::Pem),
                    QSslKey(readResource(QStringLiteral(":/test-certs/server.key")), QSsl::Rsa, QSsl::Pem), port,
                    parent)
    , m_fallback([](const Request &) { return Reply{404, "not found", "text/plain"}; })
{
    if (!isListening()) {
        qFatal("fake back end could not listen: %s", qPrintable(errorString()));
    }
    // Installed in the body because dispatch uses members that do not exist yet while the base
    // class is being constructed.
    setHandler([this](const Request &request) { return dispatch(request); });
}

// Defined here, where QTemporaryDir is a complete type, as deleting it through its owning pointer
// requires.
FakeBackend::~FakeBackend() = default;

void FakeBackend::on(const QString &operation, const QString &action, Handler handler)
{
    // An empty action leaves the key ending in the bar, which handlerFor treats as a match for any
    // action of that operation. Registering the same pair again replaces the handler.
    m_soapHandlers.insert(operation + QLatin1Char('|') + action, std::move(handler));
}

void FakeBackend::onPath(const QString &path, Handler handler)
{
    // Give the path without a query, since handlerFor cuts the query off before it looks here.
    m_pathHandlers.insert(path, std::move(handler));
}

void FakeBackend::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

SampleBackend &FakeBackend::useSampleBackend()
{
    // Later calls return the same instance and leave the fallback alone, so a fallback set after
    // the first call stays in place.
    if (!m_sample) {
        m_sampleFolder = std::make_unique<QTemporaryDir>();
        m_sample = std::make_unique<SampleBackend>();
        m_sample->setLog([](const QString &line) { qInfo("sample back end: %s", qPrintable(line)); });
        const QString path = m_sampleFolder->filePath(QStringLiteral("sample.sqlite"));
        // The order matters: the folder must exist before the copy, and the copy before the
        // database is opened.
        if (!m_sampleFolder->isValid() || !QFile::copy(seededSampleTemplate(), path) || !m_sample->open(path)) {
            qFatal("sample back end could not open its database: %s", qPrintable(m_sample->errorString()));
        }
        SampleBackend *sample = m_sample.get();
        m_fallback = [sample](const Request &request) { return sample->handle(request); };
    }
    return *m_sample;
}

QString FakeBackend::sampleSession(const QString &company)
{
    SampleBackend &sample = useSampleBackend();
    Request request;
    request.method = "POST";
    request.body = envelope("<Access><Username>demo</Username><Password>demo</Password><IP>Mobile</IP>"
                            "<Programa>POS</Programa></Access>");
    // The request never passes through the listener, so its body has to be parsed by hand. It is
    // also neither recorded nor open to queued faults.
    request.parseBody();
    const SoapReply reply = sample.handle(request);
    Request parsed;
    parsed.body = reply.body;
    parsed.parseBody();
    // Without an AccessResult, value(0) yields an empty node, the loop does not run and the fatal
    // message below reports it.
    for (const SoapNode &session : parsed.job.all(QStringLiteral("AccessResult")).value(0).children) {
        if (session.field(QStringLiteral("Empresa")).compare(company, Qt::CaseInsensitive) == 0) {
            return session.field(QStringLiteral("Sessao"));
        }
    }
    qFatal("sample back end has no session for company %s", qPrintable(company));
    return {};
}

QList<FakeBackend::Request> FakeBackend::requestsFor(const QString &action) const
{
    QList<Request> out;
    for (const Request &r : m_requests) {
        if (r.action == action) {
            out.append(r);
        }
    }
    return out;
}

void FakeBackend::trustTestCertificateAuthority()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Adds to the default authorities, and does so for the whole process; connections configured
    // earlier do not pick it up.
    config.addCaCertificates(QSslCertificate::fromData(readResource(QStringLiteral(":/test-certs/ca.pem")), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(config);
}

void FakeBackend::useUntrustedCertificate()
{
    setIdentity(QSslCertificate(readResource(QStringLiteral(":/test-certs/untrusted_server.pem")), QSsl::Pem),
                QSslKey(readResource(QStringLiteral(":/test-certs/untrusted_server.key")), QSsl::Rsa, QSsl::Pem));
}

FakeBackend::Handler FakeBackend::handlerFor(const Request &request) const
{
    // A request for /a?b=1 is looked up as /a. The path comes first, then the exact operation and
    // action, then the operation alone, and last the fallback.
    const QString path = QString::fromUtf8(request.path).section(QLatin1Char('?'), 0, 0);
    if (auto it = m_pathHandlers.constFind(path); it != m_pathHandlers.cend()) {
        return it.value();
    }
    if (auto it = m_soapHandlers.constFind(request.operation + QLatin1Char('|') + request.action);
        it != m_soapHandlers.cend()) {
        return it.value();
    }
    if (auto it = m_soapHandlers.constFind(request.operation + QLatin1Char('|')); it != m_soapHandlers.cend()) {
        return it.value();
    }
    return m_fallback;
}

void FakeBackend::faultNext(const QString &action, Fault fault, int ms)
{
    // Faults under one key are met in the order queued. The key is an action, or an action and
    // Operation field joined by a dot, as dispatch looks them up.
    m_faults[action].append({fault, ms});
}

int FakeBackend::faultsPending() const
{
    // Zero means that every queued fault has met a request, which a test can check at its end.
    int count = 0;
    for (const auto &faults : m_faults) {
        count += int(faults.size());
    }
    return count;
}

void FakeBackend::restartSampleBackend()
{
    // The same database closed and opened again: what was stored stays, nothing else does.
    QSqlDatabase db = useSampleBackend().database();
    // This handle shares the sample back end's connection, so closing it closes the database for
    // the back end too.
    db.close();
    // SQLite keeps foreign key enforcement per connection and a reopened one does not inherit it,
    // so it is switched on again.
    if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        qFatal("sample back end could not open its database again");
    }
    closeConnections();
}

void FakeBackend::expireSampleSessions()
{
    // Only the session rows go; the other data and the open connections stay.
    if (!QSqlQuery(useSampleBackend().database()).exec(QStringLiteral("DELETE FROM sessions"))) {
        qFatal("sample back end could not end its sessions");
    }
}

FakeBackend::Reply FakeBackend::dispatch(const Request &request)
{
    // Recorded before any fault is applied, so refused requests and those whose reply is lost are
    // counted too.
    m_requests.append(request);
    Q_EMIT requestReceived();
    const QString operation = request.field(QStringLiteral("Operation"));
    QString key = request.action;
    // Faults queued for the bare action come first. With none there, action A and Operation B look
    // under "A.B".
    if (!m_faults.contains(key) && !operation.isEmpty()) {
        key = request.action + QLatin1Char('.') + operation;
    }
    if (auto found = m_faults.find(key); found != m_faults.end() && !found->isEmpty()) {
        const auto [fault, ms] = found->takeFirst();
        if (found->isEmpty()) {
            // An empty list must not remain, because its key would still be found above and hide
            // faults queued under the longer key.
            m_faults.erase(found);
        }
        // The handler does not run, so a refused request changes nothing in the back end.
        if (fault == Fault::refused) {
            return SampleBackend::busyReply(request.operation);
        }
        // For a lost reply the handler still runs: the work is done and only the answer goes
        // missing, which is what a client's retry has to cope with.
        Reply reply = handlerFor(request)(request);
        reply.drop = fault == Fault::replyLost;
        // Only the fault's own delay is added here. The general delay and the count of replies to
        // lose are left for requests without a fault.
        reply.delayMs += ms;
        return reply;
    }
    Reply reply = handlerFor(request)(request);
    reply.delayMs += m_delayMs;
    if (m_loseNext > 0) {
        --m_loseNext;
        reply.drop = true;
    }
    return reply;
}
