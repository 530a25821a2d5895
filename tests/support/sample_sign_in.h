#pragma once

// Signing in to the sample back end with its demonstration account, as the point of sale does.

#include "models/quenzor_session.h"
#include "pos/models/global_data.h"

#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// The point-of-sale session of `company`, or an empty one when the sign-in fails.
GlobalData signInToSample(QNetworkAccessManager *client, const QUrl &url, const QString &company = QStringLiteral("x"));

// The office session of `company` after signing in as the sample user, or an empty one.
QuenzorSession officeSessionOfSample(QNetworkAccessManager *client, const QUrl &url,
                                     const QString &company = QStringLiteral("x"));
