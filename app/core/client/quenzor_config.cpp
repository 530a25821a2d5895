/*
 * Turns the deployment constants into Qt types, building the endpoint URL once for reuse.
 */
#include "core/client/quenzor_config.h"

#include "deployment.h"

QUrl QuenzorConfig::api()
{
    static const QUrl endpoint(QString::fromUtf8(Deployment::defaultEndpoint));
    return endpoint;
}

QString QuenzorConfig::serviceNamespace()
{
    return QString::fromUtf8(Deployment::serviceNamespace);
}
