#pragma once

// Records stored as JSON objects whose text members are listed once, in the order written.
#include "platform/data/ordered_json.h"

#include <QString>

#include <cstddef>

namespace Json {

template<typename Record>
struct TextMember
{
    const char *name;
    QString Record::*field;
};

template<typename Record, std::size_t N>
void writeTexts(OrderedJson &out, const Record &record, const TextMember<Record> (&members)[N])
{
    for (const TextMember<Record> &member : members) {
        out[member.name] = toStd(record.*member.field);
    }
}

// False when `in` is no object, or a member is missing or not a text.
template<typename Record, std::size_t N>
bool readTexts(const OrderedJson &in, Record &record, const TextMember<Record> (&members)[N])
{
    if (!in.is_object()) {
        return false;
    }
    for (const TextMember<Record> &member : members) {
        const auto found = in.find(member.name);
        if (found == in.end() || !found->is_string()) {
            return false;
        }
        record.*member.field = toQString(found->template get<std::string>());
    }
    return true;
}

// The member `name` when it is an array, else nothing.
inline const OrderedJson *arrayMember(const OrderedJson &in, const char *name)
{
    const auto found = in.find(name);
    return found != in.end() && found->is_array() ? &*found : nullptr;
}

} // namespace Json
