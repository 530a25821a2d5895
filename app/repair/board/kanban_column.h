#pragma once

#include "platform/app_export.h"
#include "repair/board/kanban_board_settings.h"
#include "repair/records/kanban_board.h"

#include <QFrame>
#include <QList>

#include <optional>

class KanbanCardList;
class KanbanCardTile;
class KanbanScreenState;

// One board of the card board as a column: colour strip, title with count and capacity, the
// column buttons (or "Expandir coluna" when collapsed) and the card tiles. It takes a dragged
// card when the card's board lists it among its destinations, and then moves the card.
class APP_EXPORT KanbanColumn : public QFrame
{
    Q_OBJECT
public:
    KanbanColumn(KanbanBoard board, KanbanScreenState *state, int availableWidth, QWidget *parent = nullptr);

    const KanbanBoard &board() const { return m_board; }
    // The same board from a newer read (its column is kept).
    void setBoard(KanbanBoard board) { m_board = std::move(board); }
    // The tiles made for the cards in view, in card order.
    QList<KanbanCardTile *> tiles() const;
    // None when the column is collapsed or shows no card.
    KanbanCardList *cardList() const { return m_list; }
    // A write or a read runs: what it disables, changed in place.
    void setBusy(bool busy, bool loading);
    // Whether the column already shows `board` as these settings, this width and these
    // destinations would: then a re-read need not make it again.
    bool shows(const KanbanBoard &board, const KanbanBoardSettings &settings, int width,
               const QList<KanbanBoard> &destinations) const;
    // A dragged card that the column would take is over it.
    bool dropHighlighted() const { return m_dropHighlighted; }

Q_SIGNALS:
    // One of its tiles starts (true) or ends (false) a drag or its move menu.
    void interaction(bool active);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void addButtons(class QBoxLayout *layout);
    // The card that `event` carries when this column takes it.
    std::optional<KanbanCard> acceptedCard(const class QDropEvent *event) const;
    void setDropHighlighted(bool on);

    KanbanBoard m_board;
    KanbanScreenState *m_state;
    KanbanBoardSettings m_settings;
    QList<KanbanBoard> m_destinations;
    int m_width = 0;
    QWidget *m_strip = nullptr;
    KanbanCardList *m_list = nullptr;
    bool m_dropHighlighted = false;
};
