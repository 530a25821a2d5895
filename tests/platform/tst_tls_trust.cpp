#include "core/client/quenzor_service.h"
#include "main.h"
#include "platform/async/trust_ready.h"
#include "pos/protocol/entity_tax_id_service.h"
#include "pos/protocol/shared_functions.h"
#include "pos/sale/images/file_image_store.h"
#include "pos/sale/images/product_image_cache.h"

#include "await_task.h"
#include "deployment.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
enum class Client { office, pointOfSale, taxIdCheck, imageCache };

void trustOnly(const QList<QSslCertificate> &authorities)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(config);
}

QList<QSslCertificate> testAuthority()
{
    QFile file(QStringLiteral(":/test-certs/ca.pem"));
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("test authority missing");
    }
    return QSslCertificate::fromData(file.readAll(), QSsl::Pem);
}

// A back end that answers every request, behind a certificate the test authority signed or not.
void answerEverything(FakeBackend &backend, bool trusted)
{
    backend.setFallback([](const FakeBackend::Request &) { return FakeBackend::soap("<r>1</r>"); });
    if (!trusted) {
        backend.useUntrustedCertificate();
    }
}
} // namespace


// Every client of the system checks its peer: a server whose certificate no trusted authority
// signed gets no request at all, whichever client calls it.
class TestTlsTrust : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    QNetworkAccessManager m_client; // lives for the whole run, like the application's

    // Sends one request of `client` to `backend`; the requests the back end saw.
    qsizetype requestsSeenFrom(Client client, FakeBackend &backend)
    {
        switch (client) {
        case Client::office: {
            QuenzorService service(&m_client, backend.url());
            QuenzorSession session;
            session.sessionId = QStringLiteral("s-1");
            session.company = QStringLiteral("EMP1");
            const auto outcome = awaitTask(service.query(session, QStringLiteral("Document.Query"), QString()));
            if (!outcome.ok()) {
                const auto error = outcome.errorAs<QuenzorException>();
                if (!error || error->code != QLatin1String("CONNECTION")) {
                    qWarning("unexpected failure: %s", outcome.what().c_str());
                    return -1;
                }
            }
            break;
        }
        case Client::pointOfSale: {
            const auto outcome = awaitTask(SharedFunctions::soapPost(
                QString::fromUtf8(Deployment::serviceNamespace) + QStringLiteral("Mob"), QStringLiteral("<a/>"),
                backend.url()));
            if (!outcome.ok()) {
                return -1;
            }
            break;
        }
        case Client::taxIdCheck: {
            EntityTaxIdService service;
            service.setEndpoint(backend.url(QStringLiteral("/vies")));
            (void)awaitTask(service.validate(QStringLiteral("PT"), QStringLiteral("501964843")));
            break;
        }
        case Client::imageCache: {
            QTemporaryDir folder;
            ProductImageCache cache(std::make_shared<FileImageStore>(folder.path()));
            (void)awaitTask(cache.load(QStringLiteral("scope"), backend.url(QStringLiteral("/a.png"))));
            break;
        }
        }
        return backend.requests().size();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As a build with an extra authority does: the system's authorities and the test one.
        trustOnly(trustedAuthorities(testAuthority()));
    }

    void init() { resetPosTestEnvironment(m_fakes); }

    // Trusting an extra authority must not drop the system's: a back end with a publicly
    // trusted certificate is still reached.
    void extraAuthorityKeepsTheSystemAuthorities()
    {
        const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        QVERIFY2(!system.isEmpty(), "no system authorities on this machine");
        const QList<QSslCertificate> extra = testAuthority();
        const QList<QSslCertificate> trusted = trustedAuthorities(extra);
        for (const QSslCertificate &certificate : system) {
            QVERIFY2(trusted.contains(certificate), qPrintable(certificate.subjectDisplayName()));
        }
        QVERIFY(trusted.contains(extra.constFirst()));
        QCOMPARE(trustedAuthorities(system).size(), system.size()); // nothing twice
    }

    void onlyTrustedServersGetRequests_data()
    {
        QTest::addColumn<Client>("client");
        QTest::addColumn<bool>("trusted");
        const QList<std::pair<const char *, Client>> clients{{"office client", Client::office},
                                                             {"point-of-sale transport", Client::pointOfSale},
                                                             {"tax id check", Client::taxIdCheck},
                                                             {"image cache", Client::imageCache}};
        for (const auto &[name, client] : clients) {
            QTest::newRow(qPrintable(QStringLiteral("%1, trusted server").arg(QLatin1String(name)))) << client << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, untrusted server").arg(QLatin1String(name))))
                << client << false;
        }
    }

    void onlyTrustedServersGetRequests()
    {
        QFETCH(Client, client);
        QFETCH(bool, trusted);
        FakeBackend backend;
        answerEverything(backend, trusted);
        QCOMPARE(requestsSeenFrom(client, backend), trusted ? 1 : 0);
    }

    void requestsWaitForTheAuthoritiesBeingRead_data() { onlyTrustedServersGetRequests_data(); }

    // The extra authority is read on a worker at start-up: a request made meanwhile must wait
    // for it rather than meet the server with the system's authorities alone.
    void requestsWaitForTheAuthoritiesBeingRead()
    {
        QFETCH(Client, client);
        QFETCH(bool, trusted);
        FakeBackend backend;
        answerEverything(backend, trusted);
        trustOnly(QSslConfiguration::systemCaCertificates());
        auto reading = std::make_shared<QSemaphore>();
        // Whatever happens below, the worker is not left waiting.
        const auto unblock = qScopeGuard([reading] { reading->release(); });
        TrustReady::loadBeside([reading] {
            reading->acquire();
            trustOnly(trustedAuthorities(testAuthority()));
        });
        qsizetype requestsWhileReading = -1;
        QTimer readingEnds;
        readingEnds.setSingleShot(true);
        connect(&readingEnds, &QTimer::timeout, this, [&] {
            requestsWhileReading = backend.requests().size();
            reading->release();
        });
        readingEnds.start(150);
        QCOMPARE(requestsSeenFrom(client, backend), trusted ? 1 : 0);
        QVERIFY(awaitTask(TrustReady::ready()).ok());
        QCOMPARE(requestsWhileReading, 0);
    }
};

QTEST_MAIN(TestTlsTrust)
#include "tst_tls_trust.moc"
