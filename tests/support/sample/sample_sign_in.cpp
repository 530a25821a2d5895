/*
 * Signs in through the client's own service, waits for the task and picks one company's session,
 * which signInToSample() turns into point-of-sale data. Both single-session functions go through
 * officeSampleSessions(), so a failed sign-in ends the program there, and an empty result means
 * that the company was not found.
 */
#include "sample_sign_in.h"

#include "core/client/quenzor_service.h"
#include "core/client/quenzor_session.h"

#include "await_task.h"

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
        // Case is ignored, so "X" finds company "x".
        if (session.company.compare(company, Qt::CaseInsensitive) == 0) {
            return session;
        }
    }
    return {};
}

GlobalData signInToSample(QNetworkAccessManager *client, const QUrl &url, const QString &company)
{
    const QuenzorSession session = officeSampleSession(client, url, company);
    return session.sessionId.isEmpty() ? GlobalData{} : posDataFromSession(session, url);
}
