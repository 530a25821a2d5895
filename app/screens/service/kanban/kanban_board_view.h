#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class KanbanColumn;
class KanbanScreenState;
class QScrollArea;

// The boards of the chosen template side by side, scrolling sideways. Every text inside is
// scaled by the font scale. Rebuilt from the state on every sync, except while a card is dragged
// or its move menu is open: the rebuild waits until that ends, so the tile stays meanwhile.
class APP_EXPORT KanbanBoardView : public QWidget
{
    Q_OBJECT
public:
    explicit KanbanBoardView(KanbanScreenState *state, QWidget *parent = nullptr);

    void sync();
    QList<KanbanColumn *> columns() const { return m_columns; }
    // A tile's drag or move menu starts (true) or ends (false).
    void hold(bool active);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    KanbanScreenState *m_state;
    QScrollArea *m_scroll;
    QList<KanbanColumn *> m_columns;
    int m_builtForWidth = -1;
    int m_holds = 0;
    bool m_syncPending = false;
};
