#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

#include <optional>

// What the status dialog of a current-account line holds while it is open; the dialog only
// shows it, so its rules are tested without widgets.
struct APP_EXPORT AccountStatusDraft
{
    bool annulled = false;
    bool system = false;
    bool settled = false;
    QString document;      // the line's "Documento"
    QString description;   // the line's "Descricao"
    QString reason;        // trimmed as typed
    QString situation;     // "1" annulled, "0" not annulled
    bool working = false;  // the cancellation runs
    std::optional<QString> error;
    bool changed = false;  // a cancellation was confirmed

    static AccountStatusDraft fromRow(const Row &row);

    // A system, settled or already annulled document is not cancelled from here.
    bool locked() const { return annulled || system || settled; }
    bool canCancel() const { return !working && !locked(); }
    bool canEditReason() const { return !working && !locked(); }
    bool canClose() const { return !working; }
    void setReason(const QString &text) { reason = text.trimmed(); }
    // The message that keeps "Anular" from sending, or none when it may send.
    std::optional<QString> refusal() const;
};
