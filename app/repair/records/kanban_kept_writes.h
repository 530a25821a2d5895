#pragma once

#include "core/client/quenzor_action_id.h"
#include "core/client/write_outbox.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

class KanbanService;

// The board's and the cards' writes left unanswered outlive their screen, their dialog and a
// restart, in the board's own rows of the outbox: each on the record it writes, with its id and
// request, sent again as it was, so the back end applies it once.
class APP_EXPORT KanbanKeptWrites
{
public:
    static WriteOutbox outbox(const KanbanService &client);
    // The record a write of `operation` on the card `card` writes: the card itself, its map, or
    // (an addition or a removal) a row of its own named by the write's id.
    static QString cardRecord(const QString &card, const QString &operation, const QString &comId);
    // Keeps the write of `comId` on `record` while `id` holds it (it may have been applied),
    // else lets it go.
    static void keep(const KanbanService &client, const QString &record, const QString &operation, const QString &query,
                     const QuenzorActionId &id, const QString &comId, const Row &fields);
    // Sends again, oldest first, every kept write of one of `operations` whose record starts
    // with `recordPrefix`; true when any was answered. One still unanswered stays kept; one
    // refused is let go.
    static QCoro::Task<bool> resend(std::shared_ptr<KanbanService> client, QStringList operations, QString recordPrefix);
};
