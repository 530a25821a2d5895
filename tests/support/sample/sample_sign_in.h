#pragma once

// Signing in to the sample back end with its demonstration account, as the point of sale does.

#include "core/client/quenzor_session.h"
#include "pos/models/global_data.h"

#include <QList>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// The point-of-sale session of `company`, or an empty one when the sign-in fails.
GlobalData signInToSample(QNetworkAccessManager *client, const QUrl &url, const QString &company = QStringLiteral("x"));

// The office sessions of the sample user, one per company; a failed sign-in ends the test
// program, since every test that asks for them needs them.
QList<QuenzorSession> officeSampleSessions(QNetworkAccessManager *client, const QUrl &url);
// The office session of `company` among them (an empty one when the user has no such company).
QuenzorSession officeSampleSession(QNetworkAccessManager *client, const QUrl &url,
                                   const QString &company = QStringLiteral("x"));
