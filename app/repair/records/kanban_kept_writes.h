#pragma once

#include "core/client/quenzor_action_id.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class KanbanService;

// The board's and the cards' writes left unanswered outlive their screen, their dialog and a
// restart (kept with the office's, per back end, company and user): each with its id and
// request, sent again as it was when what it is about opens next, so the back end applies it once.
class APP_EXPORT KanbanKeptWrites
{
public:
    // Keeps the write of `comId` under `key` while `id` holds it (it may have been applied),
    // else lets it go.
    static void keep(const KanbanService &client, const QString &key, const QString &operation, const QString &query,
                     const QuenzorActionId &id, const QString &comId, const Row &fields);
    // Sends again every kept write whose key starts with `prefix`; true when any was answered.
    // One still unanswered stays kept; one refused is let go.
    static QCoro::Task<bool> resend(std::shared_ptr<KanbanService> client, QString prefix);
};
