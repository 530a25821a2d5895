#pragma once

#include "platform/app_export.h"
#include "platform/data/ordered_json_fwd.h"

#include <QString>
#include <QUrl>

#include <stdexcept>

// A stored connection list whose shape is wrong (not an object, a member missing or not text).
class APP_EXPORT ConnectionFormatError : public std::runtime_error
{
public:
    explicit ConnectionFormatError(const std::string &what);
    ~ConnectionFormatError() override;
};

// One connection as the sign-in screen sees it. Its endpoint is always https.
struct APP_EXPORT ApiConnection
{
    QString id;
    QString description;
    QString server;

    // Throws ConnectionFormatError unless "id", "description" and "server" are all strings.
    static ApiConnection fromJson(const OrderedJson &map);
    OrderedJson toJson() const;

    static QString normalizeServer(QString text);
    QUrl uri() const;

    bool operator==(const ApiConnection &other) const = default;
};
