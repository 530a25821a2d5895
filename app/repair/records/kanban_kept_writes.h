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
    // Some kept write was answered (applied or refused): the board is read again.
    bool answered = false;
    // One sentence per kept write applied, oldest first: good news.
    QStringList done;
    // One sentence per kept write refused or still unanswered, oldest first.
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
    // else lets it go. A write carrying a secret (`secret`: a password-type field inside its
    // `Values`) is never written to disk: it is held by `id` only, while its screen is open, and
    // the sentence that says so is returned (empty otherwise).
    static QString keep(const KanbanService &client, const QString &record, const QString &operation,
                        const QString &query, const QuenzorActionId &id, const QString &comId, const Row &fields,
                        bool secret = false);

    // Settles, oldest first, every kept write of one of `operations` whose record starts with
    // `recordPrefix`, before anything else goes for it: each is sent again exactly as first sent,
    // under its id, and its answer settles it (applied, or refused in words: a move or colour
    // carries the stamp it was chosen over, so the back end refuses one laid over a later
    // change). Unanswered, it stays kept and the later writes on its record wait. The boards of
    // `templates` are read only to name what the clerk is told.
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
