#include "sample_sign_in.h"

#include "models/quenzor_session.h"
#include "services/quenzor_service.h"

#include "await_task.h"

GlobalData signInToSample(QNetworkAccessManager *client, const QUrl &url, const QString &company)
{
    QuenzorService service(client, url);
    const auto sessions = awaitTask(service.loginSessions(QStringLiteral("demo"), QStringLiteral("demo")));
    for (const QuenzorSession &session : sessions.value.value_or(QList<QuenzorSession>())) {
        if (session.company == company) {
            return posDataFromSession(session, url);
        }
    }
    return {};
}

QList<QuenzorSession> officeSampleSessions(QNetworkAccessManager *client, const QUrl &url)
{
    QuenzorService service(client, url);
    const auto signedIn = awaitTask(service.loginSessions(QStringLiteral("demo"), QStringLiteral("demo")));
    if (!signedIn.ok()) {
        qFatal("sample sign-in failed: %s", signedIn.what().c_str());
    }
    return *signedIn.value;
}

QuenzorSession officeSampleSession(QNetworkAccessManager *client, const QUrl &url, const QString &company)
{
    for (const QuenzorSession &session : officeSampleSessions(client, url)) {
        if (session.company.compare(company, Qt::CaseInsensitive) == 0) {
            return session;
        }
    }
    return {};
}
