#pragma once

#include "core/client/kept_write_rule.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// How an editor shows its record after a kept write's answer: a read, only to show it.
using KeptShow = std::function<QCoro::Task<Rows>(OutboxWrite)>;

// A correction made while a create is kept: the create as it was sent, and the change that is to
// go, once the create is answered, as a change of the row that answer names.
struct APP_EXPORT KeptCreateCorrection
{
    QString createAction;
    QString query;
    Row createFields;
    QString changeAction;
    Row changeFields;
    // The answer's columns that name the row the create made; the first is also the field the
    // change names it by.
    QStringList rowKeys;
};

struct APP_EXPORT KeptCorrectionAnswer
{
    // The create's own answer; nothing kept it any more when `notKept`.
    KeptWriteRule::Answer create;
    bool notKept = false;
    // Applied, but the answer names no row: the correction was not sent.
    bool rowUnnamed = false;
    // The change's answer, once sent.
    std::optional<Rows> changed;
};

// What an editor of the workspace may ask of the host. Requests go through the workspace's
// service and session; failures reach the editor that asked.
struct APP_EXPORT WorkspaceEditorCallbacks
{
    std::function<QCoro::Task<Rows>(QString action, QString query)> lookup;
    std::function<QCoro::Task<Rows>(QString action, QString query, Row fields)> execute;
    // The module's save; the document editor's ends with the saved document, which it goes on with.
    std::function<QCoro::Task<Row>(Row values)> saveDocument;
    std::function<QCoro::Task<void>(Row values)> save;
    std::function<void()> close;
    // Whether a write of this record waits in the outbox for its answer: what it carries is
    // sent again, not lost, when the editor is left.
    std::function<bool(QString action, QString query, Row fields)> kept;
    // A create of a child row (a line, a payment, a tab row).
    std::function<QCoro::Task<Rows>(QString action, QString query, Row fields)> executeChild;
    // After a lost reply: the kept write of (action, query, fields) sent again exactly as first
    // sent, under its id, and settled by that answer alone; then `show` reads the record, only to
    // show it. With nothing kept, an unanswered answer that names no write.
    std::function<QCoro::Task<KeptWriteRule::Answer>(QString action, QString query, Row fields, KeptShow show)> settleKept;
    // Before a later write on the record `query`: every kept write on it or under it settled the
    // same way, oldest first, stopping at the first one left unanswered.
    std::function<QCoro::Task<QList<KeptWriteRule::Answer>>(QString query, KeptShow show)> settleRecord;
    // A correction of a kept create (see KeptCreateCorrection).
    std::function<QCoro::Task<KeptCorrectionAnswer>(KeptCreateCorrection correction)> correctKeptCreate;
    // Deletes the open record after asking; ends when the delete has ended. Empty for a record
    // that does not exist yet.
    std::function<QCoro::Task<void>()> remove;
    std::function<void()> openAi;
    QString languageCode;
    // The supplier-documents workspace's editor: its entity is a supplier, and named so.
    bool supplierSide = false;
};
