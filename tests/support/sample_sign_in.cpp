/*
 * Signs in through the client's own service, waits for the task and picks the session of one
 * company, from which the point-of-sale data is made.
 */
#include "sample_sign_in.h"

#include "models/quenzor_session.h"
#include "services/quenzor_service.h"

#include "await_task.h"

QuenzorSession officeSessionOfSample(QNetworkAccessManager *client, const QUrl &url, const QString &company)
{
    QuenzorService service(client, url);
    const auto sessions = awaitTask(service.loginSessions(QStringLiteral("demo"), QStringLiteral("demo")));
    // A failed sign-in has no value and becomes an empty list, so the caller gets an empty
    // session, just as for an unknown company. The company must match exactly, case included.
    for (const QuenzorSession &session : sessions.value.value_or(QList<QuenzorSession>())) {
        if (session.company == company) {
            return session;
        }
    }
    return {};
}

GlobalData signInToSample(QNetworkAccessManager *client, const QUrl &url, const QString &company)
{
    const QuenzorSession session = officeSessionOfSample(client, url, company);
    return session.sessionId.isEmpty() ? GlobalData{} : posDataFromSession(session, url);
}
