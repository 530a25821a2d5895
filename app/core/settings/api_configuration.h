#pragma once

#include "platform/app_export.h"
#include "platform/data/ordered_json_fwd.h"

#include <QString>

#include <optional>

// One back-end connection as the device settings hold it. Immutable value.
struct APP_EXPORT ApiConfiguration
{
    QString id = QStringLiteral("api_1");
    QString description;
    QString server; // host[:port][/path], without scheme and without "/service.asmx"
    bool useHttps = true;

    // The host (and port, when the default endpoint names one) of the built-in back end.
    static QString defaultServer();

    // Reads a stored connection object; never fails. An object without an id gets
    // `fallbackId` (else "api_1").
    static ApiConfiguration fromJson(const OrderedJson &map, std::optional<QString> fallbackId = std::nullopt);
    // A full address ("https://host/path/service.asmx") or a bare server text; a scheme in the
    // address decides `useHttps` and drops port, user, query and fragment.
    static ApiConfiguration fromUrl(QString url, std::optional<QString> description, bool useHttps,
                                    std::optional<QString> id);

    ApiConfiguration normalized(std::optional<QString> fallbackId = std::nullopt) const;
    OrderedJson toJson() const;

    static QString normalizeServer(QString text);

    QString normalizedServer() const { return normalizeServer(server); }
    QString apiUrl() const;
    // The name the user gave, else the server address.
    QString label() const;

    bool operator==(const ApiConfiguration &other) const = default;
};
