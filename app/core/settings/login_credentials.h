#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

// The saved sign-in of each endpoint, kept in the platform's secure store: the user name
// and password exactly as typed, one entry per endpoint text.
class APP_EXPORT LoginCredentials
{
public:
    using Saved = std::pair<QString, QString>; // user, password

    // Nothing when no sign-in is saved for `endpoint`. Store failures throw PluginError.
    static QCoro::Task<std::optional<Saved>> load(QUrl endpoint);
    // Replaces any earlier entry of `endpoint`. Store failures throw PluginError.
    static QCoro::Task<void> save(QUrl endpoint, QString user, QString password);
    // Forgets the sign-in of `endpoint`, if any. Store failures throw PluginError.
    static QCoro::Task<void> remove(QUrl endpoint);

    // The stored form of one entry, and its reading; nothing when the text is not an
    // entry of ours.
    static QString encode(const QString &user, const QString &password);
    static std::optional<Saved> decode(const QString &text);

    // "quenzor.login.v1." and the SHA-256 of the endpoint's text, in lower-case hex.
    static QString key(const QUrl &endpoint);
};
