#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class KanbanColumn;
class KanbanScreenState;
class QScrollArea;

// The boards of the chosen template side by side, scrolling sideways; each column scrolls its
// cards. Every text inside is scaled by the font scale. Synced from the state on every change:
// a column whose board and settings did not change is kept, the others are made again. While a
// card is dragged or its move menu is open the sync waits until that ends, so the tile stays.
class APP_EXPORT KanbanBoardView : public QWidget
{
    Q_OBJECT
public:
    explicit KanbanBoardView(KanbanScreenState *state, QWidget *parent = nullptr);

    void sync();
    QList<KanbanColumn *> columns() const { return m_columns; }
    // How many columns were made since the view was: a column that stays counts once.
    int columnsMade() const { return m_columnsMade; }
    // A tile's drag or move menu starts (true) or ends (false).
    void hold(bool active);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    KanbanScreenState *m_state;
    QScrollArea *m_scroll;
    QList<KanbanColumn *> m_columns;
    QWidget *m_content = nullptr;
    class QHBoxLayout *m_row = nullptr;
    int m_columnsMade = 0;
    int m_builtForWidth = -1;
    int m_holds = 0;
    bool m_syncPending = false;
};
