#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "repair/records/kanban_field.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The texts of a card's Data tab by field id, one per field that is not an object: what the
// inputs hold, kept apart from the widgets so that the rules below work without them.
struct APP_EXPORT KanbanDataDraft
{
    QHash<QString, QString> texts;

    // Every non-object field with the value it was read with.
    static KanbanDataDraft fromFields(const QList<KanbanField> &fields);
    bool operator==(const KanbanDataDraft &) const = default;
};

// What a save finds: the input messages (by field id), else the message line's text, else the
// change list; `draft` holds the numeric texts rewritten with ".".
struct APP_EXPORT KanbanSaveCheck
{
    QHash<QString, QString> inputErrors;
    std::optional<QString> message;
    KanbanDataDraft draft;
    QString changes;
    // The change list carries a field of type "password" (an access code): such a save is never
    // kept on disk, whatever the field is called.
    bool secret = false;

    bool passed() const { return inputErrors.isEmpty() && !message; }
    // Nothing changed: nothing is sent.
    bool empty() const;
};

// The rules of the card's Data tab.
namespace KanbanCardData {

inline constexpr char noChanges[] = "<fields></fields>";

// "numeric", "number", "money", "percent".
APP_EXPORT bool isNumeric(const QString &type);
// Neither an object nor read-only.
APP_EXPORT bool editable(const KanbanField &field);
APP_EXPORT bool anyEditable(const QList<KanbanField> &fields);
// Some field is shown (not an object).
APP_EXPORT bool anyShown(const QList<KanbanField> &fields);
APP_EXPORT bool hasProgress(const QList<KanbanField> &fields);
APP_EXPORT bool locked(const KanbanField &field, bool waiting, bool canceled);
// The message under a typed input: "Obrigatório", the sentence of the field rule of its
// type (FieldRules::typedValue) or none. Value lists and sliders have no check of their own.
APP_EXPORT std::optional<QString> inputError(const KanbanField &field, const QString &text);
// The checks and the change list of a save, in their order.
APP_EXPORT KanbanSaveCheck checkSave(const QList<KanbanField> &fields, const KanbanDataDraft &draft);
// The change list of the texts as they stand, amounts compared as the back end reads them.
APP_EXPORT QString changes(const QList<KanbanField> &fields, const KanbanDataDraft &draft);
// `draft` with its amounts as the inputs show them: the office's decimal mark, no grouping.
APP_EXPORT KanbanDataDraft shown(const QList<KanbanField> &fields, KanbanDataDraft draft);
// A "lov" field's choices by code (a repeated code keeps the last label), with the text
// added as "Sem descrição" when it is no option.
APP_EXPORT Rows lovOptions(const KanbanField &field, const QString &text);
// The 13 colours, with the text added as "Cor atual" when it is none of them (any case).
APP_EXPORT Rows colorOptions(const QString &text);
// The option shown for `text`: the first whose code equals it ignoring case.
APP_EXPORT QString colorChoice(const QString &text);
// A "progress" text as a slider position within 0 to 100.
APP_EXPORT int progressValue(const QString &text);

} // namespace KanbanCardData
