#include "main.h"

#include "deployment.h"
#include "platform/ui/navigator.h"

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
    auto *first = new QLabel(QStringLiteral("Quenzor KIVO"));
    first->setAlignment(Qt::AlignCenter);
    navigator->resetTo(first);
}
