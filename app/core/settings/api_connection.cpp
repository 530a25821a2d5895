/*
 * Reads and writes a connection strictly: where a member is missing or is not text, fromJson
 * throws instead of choosing a default. The server is kept as read and cleaned by normalizeServer
 * only when toJson writes it or uri builds the endpoint.
 */
#include "core/settings/api_connection.h"
#include "platform/data/ordered_json.h"

ConnectionFormatError::ConnectionFormatError(const std::string &what)
    : std::runtime_error(what)
{
}

ConnectionFormatError::~ConnectionFormatError() = default;

namespace {
// The key goes into the message, so the error tells which member was wrong.
QString apiConnectionString(const OrderedJson &map, const char *key)
{
    const auto found = map.find(key);
    if (found == map.end() || !found->is_string()) {
        throw ConnectionFormatError(std::string("connection member is not text: ") + key);
    }
    return QString::fromStdString(found->get<std::string>());
}
} // namespace

ApiConnection ApiConnection::fromJson(const OrderedJson &map)
{
    if (!map.is_object()) {
        throw ConnectionFormatError("connection is not an object");
    }
    return ApiConnection{apiConnectionString(map, "id"), apiConnectionString(map, "description"),
                         apiConnectionString(map, "server")};
}

OrderedJson ApiConnection::toJson() const
{
    OrderedJson json = OrderedJson::object();
    json["id"] = id.toStdString();
    json["description"] = description.toStdString();
    json["server"] = normalizeServer(server).toStdString();
    return json;
}

QString ApiConnection::normalizeServer(QString text)
{
    text = text.trimmed();
    for (const QLatin1String scheme : {QLatin1String("http://"), QLatin1String("https://")}) {
        if (text.startsWith(scheme, Qt::CaseInsensitive)) {
            text = text.mid(scheme.size());
            break;
        }
    }
    const QLatin1String ending("/service.asmx");
    // Accepts one slash after the service ending: "host/service.asmx/" loses 14 characters and
    // leaves "host". The slash test comes first, so chopped(1) works on text that is not empty.
    if (text.endsWith(QLatin1Char('/')) && text.chopped(1).endsWith(ending, Qt::CaseInsensitive)) {
        text.chop(1 + ending.size());
    } else if (text.endsWith(ending, Qt::CaseInsensitive)) {
        text.chop(ending.size());
    }
    while (text.endsWith(QLatin1Char('/'))) {
        text.chop(1);
    }
    return text;
}

QUrl ApiConnection::uri() const
{
    return QUrl(QStringLiteral("https://") + normalizeServer(server) + QStringLiteral("/service.asmx"));
}
