#pragma once

#include "models/service/kanban_board.h"
#include "platform/app_export.h"

#include <QFrame>
#include <QList>

#include <optional>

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
    QList<KanbanCardTile *> tiles() const { return m_tiles; }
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
    QList<KanbanCardTile *> m_tiles;
    bool m_dropHighlighted = false;
};
