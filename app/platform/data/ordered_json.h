#pragma once

// JSON whose key order is visible (stored settings, saved sign-ins, pending closes)
// is written with nlohmann::ordered_json.
#include "platform/data/ordered_json_fwd.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <optional>

namespace Json {

inline std::string toStd(const QString &text)
{
    return text.toStdString();
}

inline QString toQString(const std::string &text)
{
    return QString::fromStdString(text);
}

// Compact serialisation, UTF-8.
inline QString dump(const OrderedJson &json)
{
    return QString::fromStdString(json.dump());
}

// Parses text; nullopt when it is not JSON at all.
inline std::optional<OrderedJson> parse(const QString &text)
{
    OrderedJson out = OrderedJson::parse(text.toStdString(), nullptr, false);
    if (out.is_discarded()) {
        return std::nullopt;
    }
    return out;
}

} // namespace Json
