#pragma once

#include "core/client/quenzor_action_id.h"
#include "core/client/write_outbox.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>

class KanbanBoard;
class KanbanService;

// What deciding the kept writes of the board or a card found.
struct KanbanKeptOutcome
{
    // Some kept write is now on the board (found there, or confirmed): it is read again.
    bool answered = false;
    // One sentence per kept write found done, refused, let go or still in doubt, oldest first.
    QStringList said;
};

// The board's and the cards' writes left unanswered outlive their screen, their dialog and a
// restart, in the board's own rows of the outbox: each on the record it writes, with its id and
// request. A move and a column colour carry what the card or column held when they were chosen
// ("From", "Before"): the back end refuses one laid over another user's later change.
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

    // Decides, oldest first, every kept write of one of `operations` whose record starts with
    // `recordPrefix`, before anything else goes for it. A move, a colour and a deletion are
    // looked for on the boards of `templates`, read again: found there, settled; the card or
    // column changed since the write was chosen, let go and the clerk told what the board holds
    // now; otherwise sent as itself with the stamp it went with (a refusal is said); the read
    // failing, kept and said. Other card writes go again as themselves under their ids (their
    // stamps travel inside them), and a refusal is said.
    static QCoro::Task<KanbanKeptOutcome> decide(std::shared_ptr<KanbanService> client, QStringList operations,
                                                 QString recordPrefix, QStringList templates);

    // The boards of `templates` over every day, as rows: one per column (Column, Title, Color as
    // stored, empty when none) and one per card (Card, Column).
    static QCoro::Task<Rows> readBoards(std::shared_ptr<KanbanService> client, QStringList templates);
    // The colour a column holds as the back end stores it (empty when it names none): the
    // stamp a colour change carries.
    static QString storedColor(const KanbanBoard &board);
    // The fields of a write that follows `before` (answered) on the same record, with the stamp
    // `before` left there: a move from where it took the card, a colour over the one it set.
    static Row following(const QString &operation, const Row &before, Row fields);
};
