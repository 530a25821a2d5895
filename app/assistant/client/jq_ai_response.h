#pragma once

#include "platform/app_export.h"
#include "platform/data/ordered_json_fwd.h"

#include <QString>

#include <memory>
#include <optional>

// One answer of the assistant. Immutable; the chart description is shared between copies.
struct APP_EXPORT JqAiResponse
{
    QString answer;
    QString sqlUsed;
    std::optional<qint64> elapsedMs;
    QString traceId;
    std::shared_ptr<const OrderedJson> chartDescription; // a JSON object, or null when absent
    std::optional<QString> attachmentName;
    std::optional<QString> attachmentBase64;

    // An answer map; JqAiException when it carries an error.
    static JqAiResponse fromJson(const OrderedJson &map);
    // A whole reply: one JSON value, else the last final line; JqAiException when empty or unusable.
    static JqAiResponse fromBody(const QString &body);
    // One line as a JSON object; any other JSON value becomes {"resposta": its text}; nothing when
    // the text is not JSON.
    static std::optional<OrderedJson> decodeLine(const QString &line);
    // The first present of "resposta", "texto", "message", as text; empty when none is.
    static QString textFrom(const OrderedJson &map);
    // The key's text form, absent when missing or null (a string as it is, numbers and flags as written).
    static std::optional<QString> textOf(const OrderedJson &map, const char *key);
    // The line without one leading "data:" and the whitespace after it.
    static QString withoutDataPrefix(const QString &line);
};
