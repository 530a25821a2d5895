/*
 * Builds, cleans and writes one back-end connection. Stored objects go from fromJson to fromUrl,
 * which separates the scheme from the address, fills blank parts with defaults and ends in
 * normalized. The server text is kept without scheme or service ending; normalizeServer enforces
 * that, and apiUrl puts both back to form the full address.
 */
#include "core/settings/api_configuration.h"

#include "platform/data/json_text.h"

#include "deployment.h"

#include <QUrl>

namespace {
const QString apiConfigurationDefaultId = QStringLiteral("api_1");
const QString apiConfigurationServiceEnding = QStringLiteral("/service.asmx");
constexpr qsizetype apiConfigurationMaxDescription = 15;

QString apiConfigurationStripScheme(QString text)
{
    for (const QLatin1String scheme : {QLatin1String("http://"), QLatin1String("https://")}) {
        if (text.startsWith(scheme, Qt::CaseInsensitive)) {
            return text.mid(scheme.size());
        }
    }
    return text;
}

// Cut to `max` UTF-16 units without leaving half of a surrogate pair behind.
QString apiConfigurationCut(const QString &text, qsizetype max)
{
    if (text.size() <= max) {
        return text;
    }
    qsizetype end = max;
    // With a limit of 15, a pair at indexes 14 and 15 is dropped whole, leaving 14 units. `max`
    // must be at least 1, since the unit before the cut is read.
    if (text.at(end - 1).isHighSurrogate()) {
        --end;
    }
    return text.left(end);
}
} // namespace

// QUrl::port() gives -1 when the address names no port, so none is added then.
QString ApiConfiguration::defaultServer()
{
    const QUrl endpoint(QString::fromUtf8(Deployment::defaultEndpoint));
    QString server = endpoint.host();
    if (endpoint.port() >= 0) {
        server += QLatin1Char(':') + QString::number(endpoint.port());
    }
    return server;
}

QString ApiConfiguration::normalizeServer(QString text)
{
    text = apiConfigurationStripScheme(text.trimmed());
    if (text.endsWith(apiConfigurationServiceEnding, Qt::CaseInsensitive)) {
        text.chop(apiConfigurationServiceEnding.size());
    }
    while (text.endsWith(QLatin1Char('/'))) {
        text.chop(1);
    }
    return text.trimmed();
}

// "apiUrl" is consulted only when no "server" is found. A blank id counts as missing, and a
// missing or non-boolean "useHttps" means https.
ApiConfiguration ApiConfiguration::fromJson(const OrderedJson &map, std::optional<QString> fallbackId)
{
    std::optional<QString> address = JsonText::member(map, "server");
    if (!address) {
        address = JsonText::member(map, "apiUrl");
    }
    std::optional<QString> id = JsonText::member(map, "id");
    if (!id || id->trimmed().isEmpty()) {
        id = fallbackId;
    }
    const std::optional<QString> description = JsonText::member(map, "description");
    const auto flag = map.find("useHttps");
    const bool useHttps = flag != map.end() && flag->is_boolean() ? flag->get<bool>() : true;
    return fromUrl(address.value_or(QString()), description, useHttps, id);
}

ApiConfiguration ApiConfiguration::fromUrl(QString url, std::optional<QString> description, bool useHttps,
                                           std::optional<QString> id)
{
    url = url.trimmed();
    QString address = url;
    const QUrl parsed(url);
    if (parsed.isValid()) {
        const QString scheme = parsed.scheme().toLower();
        // QUrl reads "pos.local:8080" as scheme "pos.local" with path "8080", so being valid is
        // not enough. Only http and https are split up; other text stays whole and keeps its port
        // and the caller's `useHttps`.
        if (scheme == u"http" || scheme == u"https") {
            useHttps = scheme == u"https";
            address = parsed.host() + parsed.path(QUrl::FullyEncoded);
        }
    }
    ApiConfiguration out;
    const QString givenId = id.value_or(QString()).trimmed();
    out.id = givenId.isEmpty() ? apiConfigurationDefaultId : givenId;
    const QString givenDescription = description.value_or(QString()).trimmed();
    // A blank description becomes "POS" only on this path; normalized leaves it blank, and label
    // then shows the server.
    out.description = givenDescription.isEmpty() ? QStringLiteral("POS") : givenDescription;
    const QString server = normalizeServer(address);
    // An address that cleans down to nothing is replaced by the built-in server, so reading a
    // connection does not leave it without one.
    out.server = server.isEmpty() ? defaultServer() : server;
    out.useHttps = useHttps;
    return out.normalized(out.id);
}

// `fallbackId` is used only when the own id is blank, and "api_1" when neither is given. Unlike
// fromUrl, this leaves an empty server empty, which lets callers notice it.
ApiConfiguration ApiConfiguration::normalized(std::optional<QString> fallbackId) const
{
    ApiConfiguration out;
    const QString trimmedId = id.trimmed();
    if (!trimmedId.isEmpty()) {
        out.id = trimmedId;
    } else if (fallbackId) {
        out.id = *fallbackId;
    } else {
        out.id = apiConfigurationDefaultId;
    }
    out.description = apiConfigurationCut(description.trimmed(), apiConfigurationMaxDescription);
    out.server = normalizeServer(server);
    out.useHttps = useHttps;
    return out;
}

// Writes a normalized copy, so the object itself stays as it was and a blank id is stored as
// "api_1".
OrderedJson ApiConfiguration::toJson() const
{
    const ApiConfiguration n = normalized();
    OrderedJson json = OrderedJson::object();
    json["id"] = n.id.toStdString();
    json["description"] = n.description.toStdString();
    json["server"] = n.server.toStdString();
    json["useHttps"] = n.useHttps;
    return json;
}

QString ApiConfiguration::apiUrl() const
{
    return (useHttps ? QStringLiteral("https") : QStringLiteral("http")) + QStringLiteral("://") + normalizedServer()
        + apiConfigurationServiceEnding;
}

QString ApiConfiguration::label() const
{
    // A nameless connection is told apart by its server, which reads the same in every language.
    const QString trimmed = description.trimmed();
    return trimmed.isEmpty() ? normalizedServer() : trimmed;
}
