#pragma once

#include "models/service/kanban_board.h"
#include "platform/app_export.h"

#include <QFrame>
#include <QList>

class KanbanCardTile;
class KanbanScreenState;

// One board of the card board as a column: colour strip, title with count and capacity, the
// column buttons (or "Expandir coluna" when collapsed) and the card tiles.
class APP_EXPORT KanbanColumn : public QFrame
{
    Q_OBJECT
public:
    KanbanColumn(KanbanBoard board, KanbanScreenState *state, int availableWidth, QWidget *parent = nullptr);

    const KanbanBoard &board() const { return m_board; }
    QList<KanbanCardTile *> tiles() const { return m_tiles; }

private:
    void addButtons(class QBoxLayout *layout);

    KanbanBoard m_board;
    KanbanScreenState *m_state;
    QList<KanbanCardTile *> m_tiles;
};
