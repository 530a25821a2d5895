/*
 * Keeps one sign-in per endpoint in the secure store, as a small JSON object under a key derived
 * from the endpoint. Loading, saving and removing all build that key with the same function, so
 * they meet on the same entry only when given the same endpoint text. Reading tolerates damaged
 * entries, while failures of the store itself pass through to the caller.
 */
#include "core/settings/login_credentials.h"

#include "platform/data/ordered_json.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/secure_storage.h"

#include <QCryptographicHash>

QString LoginCredentials::key(const QUrl &endpoint)
{
    // The digest gives every endpoint a key of the same length, 64 hex digits after the prefix.
    // The text is hashed as it stands, so one extra slash at the end of the path leads to a
    // different entry. Changing this derivation would leave existing entries unfound.
    const QByteArray digest = QCryptographicHash::hash(endpoint.toString(QUrl::FullyEncoded).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("quenzor.login.v1.") + QString::fromLatin1(digest.toHex());
}

QString LoginCredentials::encode(const QString &user, const QString &password)
{
    OrderedJson json = OrderedJson::object();
    json["user"] = user.toStdString();
    json["password"] = password.toStdString();
    return Json::dump(json);
}

std::optional<LoginCredentials::Saved> LoginCredentials::decode(const QString &text)
{
    try {
        const OrderedJson json = OrderedJson::parse(text.toStdString());
        if (!json.is_object()) {
            return std::nullopt;
        }
        const auto user = json.find("user");
        const auto password = json.find("password");
        // Both members must be present and be text; empty strings are accepted and other members
        // are ignored.
        if (user != json.end() && password != json.end() && user->is_string() && password->is_string()) {
            return Saved{QString::fromStdString(user->get<std::string>()),
                         QString::fromStdString(password->get<std::string>())};
        }
    } catch (const OrderedJson::exception &) {
    }
    return std::nullopt;
}

QCoro::Task<std::optional<LoginCredentials::Saved>> LoginCredentials::load(QUrl endpoint)
{
    const std::optional<QString> text = co_await plugin<SecureStorage>().read(key(endpoint));
    if (!text) {
        co_return std::nullopt;
    }
    // An entry that is not ours counts as no saved sign-in: it must not keep the operator
    // from signing in (the next accepted sign-in replaces it).
    std::optional<Saved> saved = decode(*text);
    if (!saved) {
        // Names neither the endpoint nor the stored text, which keeps the credentials out of the
        // log.
        qWarning("A saved sign-in could not be read and is ignored.");
    }
    co_return saved;
}

QCoro::Task<void> LoginCredentials::remove(QUrl endpoint)
{
    co_await plugin<SecureStorage>().remove(key(endpoint));
}

QCoro::Task<void> LoginCredentials::save(QUrl endpoint, QString user, QString password)
{
    co_await plugin<SecureStorage>().write(key(endpoint), encode(user, password));
}
