#include "main.h"

#include "deployment.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "pos/functions/i18n/pos_translation_assets.h"

#include <QFile>
#include <QLabel>
#include <QSslCertificate>
#include <QSslConfiguration>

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
    config.addCaCertificates(extra);
    QSslConfiguration::setDefaultConfiguration(config);
}

void startApplication(QWidget *content)
{
    trustDeploymentCertificateAuthority();
    auto *navigator = new Navigator(content);
    // Translation files; a missing or malformed one is logged and the built-in texts answer.
    TaskRunner::run(navigator, PosTranslationAssets::load());
    auto *first = new QLabel(QStringLiteral("Quenzor KIVO"));
    first->setAlignment(Qt::AlignCenter);
    navigator->resetTo(first);
}
