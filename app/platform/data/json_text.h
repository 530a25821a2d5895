#pragma once

#include "platform/data/ordered_json.h"

#include <QString>

#include <optional>

namespace JsonText {

// The text form of a decoded JSON value, as tolerant readers of stored settings take it:
// a string as it is, a number or flag as written in JSON, null as nothing.
inline std::optional<QString> of(const OrderedJson &value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}

// The member `key` of an object in text form; nothing when missing or null.
inline std::optional<QString> member(const OrderedJson &object, const char *key)
{
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto found = object.find(key);
    if (found == object.end()) {
        return std::nullopt;
    }
    return of(*found);
}

} // namespace JsonText
