#pragma once

#include "core/client/kept_write_rule.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <functional>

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
    // The editor read its record again after a write got no answer and found the write there:
    // the write (as it was sent) is settled, and the next one goes.
    std::function<void(QString action, QString query, Row fields)> confirmed;
    // Whether a write of this record waits in the outbox for its answer: what it carries is
    // sent again, not lost, when the editor is left.
    std::function<bool(QString action, QString query, Row fields)> kept;
    // A create of a child row (a line, a payment) sent with the rows its record held just
    // before (SentRows::baselineOf), kept beside it so a lost reply is decided by what was sent.
    std::function<QCoro::Task<Rows>(QString action, QString query, Row fields, QString baseline)> executeChild;
    // After a lost reply: the record read again by `area` decides the kept write of (action,
    // query, fields) by the one rule; applied settles it.
    // `baseline` stands for a create's rows before it when nothing keeps it any more (answered).
    std::function<QCoro::Task<KeptWriteRule::Decision>(QString action, QString query, Row fields, QString baseline,
                                                       KeptWriteRule::Area area)>
        decide;
    // Before a later write on the record `query` of this editor: every kept write on it or under
    // it decided the same way, oldest first.
    std::function<QCoro::Task<QList<KeptWriteRule::Decision>>(QString query, KeptWriteRule::Area area)> decideRecord;
    // Deletes the open record after asking; ends when the delete has ended. Empty for a record
    // that does not exist yet.
    std::function<QCoro::Task<void>()> remove;
    std::function<void()> openAi;
    QString languageCode;
    // The supplier-documents workspace's editor: its entity is a supplier, and named so.
    bool supplierSide = false;
};
