#pragma once

#include "platform/app_export.h"

#include <QString>

#include <optional>

// One pending close as its outbox row keeps it: a JSON object with the close's fingerprint,
// its request id, what it asked and, in the written form, the acknowledged reply.
struct APP_EXPORT PosCloseAttemptRecord
{
    QString fingerprint;
    QString comId;
    QString request; // JSON object text, empty when the record kept none
    std::optional<QString> response;

    // Members of another type read as absent; text that is no JSON object throws the JSON
    // reader's error.
    static PosCloseAttemptRecord read(const QString &text);
    // The stored form; `request` must be empty or a JSON object text.
    QString text() const;

    bool operator==(const PosCloseAttemptRecord &) const = default;
};
