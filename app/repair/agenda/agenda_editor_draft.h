#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the appointment editor edits, apart from its widgets.
struct APP_EXPORT AgendaEditorDraft
{
    QString date; // yyyy-MM-dd
    QString time; // HH:mm
    QString attendant;
    QString position;
    QString state;
    QString name;
    QString phone;
    QString mobile;
    QString email;
    QString card;
    QString keyId;
    QString notes;

    bool operator==(const AgendaEditorDraft &other) const = default;

    // The values of `record` (none for a new appointment), else those of the slot and the look-ups.
    static AgendaEditorDraft initial(const std::optional<Row> &record, const QDateTime &slot, const Rows &lookups);
    // The twelve fields of the write, in the order the back end reads them.
    Row fields() const;
    // The values of a write's fields, as fields() gives them.
    static AgendaEditorDraft fromFields(const Row &fields);
    // A blank name or an unreadable date.
    bool isComplete() const;
};

// Look-up codes and lists of the appointment editor.
namespace AgendaEditorRules {

// A whole number in plain decimal form ("007" is "7"), else the text trimmed, else `fallback`.
APP_EXPORT QString code(const QString &text, const QString &fallback);
// "0" when no look-up row has `kind` or one of them has the code "0"; else the first one's code.
APP_EXPORT QString firstCode(const Rows &lookups, const QString &kind);
// The 48 half hours, plus `current` when it is not one of them, sorted as text.
APP_EXPORT QStringList hours(const QString &current);
// The items of a look-up choice: one per distinct code of `kind`, in row order, with
// `current` first (as code and text) when it is none of them.
APP_EXPORT QList<LookupValue> choices(const Rows &lookups, const QString &kind, const QString &current);

} // namespace AgendaEditorRules
