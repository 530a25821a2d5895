#include "main.h"

#include "core/client/quenzor_service.h"
#include "core/texts/pos_translation_assets.h"
#include "deployment.h"
#include "kivo_app.h"
#include "office_registration.h"
#include "platform/async/trust_ready.h"
#include "platform/ui/task_runner.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QVBoxLayout>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <memory>

QList<QSslCertificate> trustedAuthorities(const QList<QSslCertificate> &extra)
{
    // Naming any authority turns off Qt's on-demand loading of the system's, so the system's
    // are named too: a back end with a publicly trusted certificate must still be reached.
    QList<QSslCertificate> all = QSslConfiguration::systemCaCertificates();
    for (const QSslCertificate &certificate : extra) {
        if (!all.contains(certificate)) {
            all.append(certificate);
        }
    }
    return all;
}

void trustDeploymentCertificateAuthority()
{
    const QString path = QString::fromUtf8(Deployment::extraCaFile);
    if (path.isEmpty()) {
        return;
    }
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(path, QSsl::Pem);
    if (extra.isEmpty()) {
        qWarning("Deployment certificate authority could not be read: %s", qPrintable(path));
        return;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setCaCertificates(trustedAuthorities(extra));
    QSslConfiguration::setDefaultConfiguration(config);
}

namespace KivoStartUp {
// Start-up, in order; each step finishes before the next.
QCoro::Task<void> run(QPointer<QWidget> content)
{
    // Translation files; a missing or malformed one is logged and the built-in texts answer.
    try {
        co_await PosTranslationAssets::load();
    } catch (const std::exception &e) {
        qWarning("Translation assets not loaded: %s", e.what());
    }
    if (!content) {
        co_return;
    }
    // Landscape only: the host window keeps its content at 16:10 whatever its size.

    // The one office client of the process; every later service shares it. It outlives every
    // page, so a request in flight never loses its client.
    static std::unique_ptr<QuenzorService> root;
    if (!root) {
        root = std::make_unique<QuenzorService>(new QNetworkAccessManager(QCoreApplication::instance()));
    }

    registerOfficeModules();
    registerWorkspaceExtensions();
    // The point of sale draws in Roboto; the faces travel with the application.
    for (const char *face : {":/assets/fonts/Roboto-Regular.ttf", ":/assets/fonts/Roboto-Bold.ttf"}) {
        if (QFontDatabase::addApplicationFont(QString::fromLatin1(face)) < 0) {
            qWarning("Font not loaded: %s", face);
        }
    }

    auto *layout = content->layout() ? content->layout() : new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *app = new KivoApp(root.get(), content);
    layout->addWidget(app);
    app->show();
}
} // namespace KivoStartUp

void startApplication(QWidget *content)
{
    // Reading the system's authorities takes a good part of a start-up: it is done beside the
    // sign-in screen, and every client's first request waits for it. The default
    // configuration is set under Qt's own lock.
    if (Deployment::extraCaFile[0] != '\0') {
        TrustReady::loadBeside([] { trustDeploymentCertificateAuthority(); });
    }
    TaskRunner::run(content, KivoStartUp::run(QPointer<QWidget>(content)));
}
