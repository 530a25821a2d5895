#pragma once

#include "core/client/quenzor_action_id.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "repair/records/kanban_board.h"
#include "repair/records/kanban_card.h"
#include "repair/records/kanban_kept_writes.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class KanbanScreenState;
class KanbanService;
class QWidget;

// The board's own writes: a card created, a card moved, a column's colour. Each is one action
// with its request id until answered, kept in the board's rows of the outbox meanwhile, and the
// ones an earlier board or run left unanswered are decided when the board opens. What is
// refused on the board itself (a card of someone else, a full column) never leaves it.
class APP_EXPORT KanbanBoardWrites
{
public:
    // Asks for a column colour over `host`; none when the dialog was closed without one.
    using ColorPicker = std::function<QCoro::Task<std::optional<QString>>(QWidget *host, KanbanBoard board)>;

    explicit KanbanBoardWrites(KanbanScreenState &board);

    void setColorPicker(ColorPicker picker) { m_colorPicker = std::move(picker); }

    // Whoever created a card may move, change and delete it; anyone else only looks. A card
    // that names no creator is left to the back end to judge.
    bool mayChange(const KanbanCard &card) const;
    bool mayMove(const KanbanCard &card) const { return mayChange(card); }
    // The sentence refusing a move into `board` when it holds as many cards as its capacity.
    static std::optional<QString> fullColumnText(const KanbanBoard &board);
    // The id of a card whose creation went unanswered: the next try goes under it.
    const std::optional<QString> &pendingId() const { return m_pendingId; }

    QCoro::Task<void> create();
    // Moves `card` to `board` and reads the board again; nothing while busy or onto the
    // card's own board.
    QCoro::Task<void> move(KanbanCard card, KanbanBoard board);
    // Asks for a new colour of `board`'s column, stores it and reads the board again.
    QCoro::Task<void> changeBoardColor(KanbanBoard board);

    // Sends the cards' and columns' writes left unanswered again under their ids, each settled
    // by its answer. What to say, or none when `board` went away meanwhile.
    static QCoro::Task<std::optional<KanbanKeptOutcome>> decideKept(QPointer<KanbanScreenState> board,
                                                              std::shared_ptr<KanbanService> client,
                                                              QStringList codes);

private:
    // Runs `operation` with `fields` for `id` as a write, then reads the board again, all in
    // one busy period; a failure goes to the banner. The same write tried again after an
    // unanswered try keeps its request id; a different choice goes after it under its own.
    QCoro::Task<void> writeAndLoad(QString operation, QString id, Row fields);

    KanbanScreenState &m_board;
    ColorPicker m_colorPicker;
    std::optional<QString> m_pendingId;
    QHash<QString, QuenzorActionId> m_writeIds; // by operation
    QHash<QString, Row> m_writeFields;          // as each held id's write first went
    QuenzorActionId m_createId;
};
