/*
 * Shows the state's boards as a row of columns and rebuilds the whole row on each sync. Columns
 * report the start and end of an interaction to hold, which postpones rebuilding until the last
 * one ends. A change of width also leads to a sync, because the columns are built for the width
 * available at the time.
 */
#include "screens/service/kanban/kanban_board_view.h"

#include "screens/service/kanban/kanban_board_settings.h"
#include "screens/service/kanban/kanban_column.h"
#include "screens/service/kanban/kanban_screen_state.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

KanbanBoardView::KanbanBoardView(KanbanScreenState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("kanbanBoardView"));
    m_scroll->setObjectName(QStringLiteral("kanbanBoardScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content keeps its own size instead of being fitted to the viewport, which is what lets
    // it scroll sideways.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

void KanbanBoardView::hold(bool active)
{
    // Holds are counted: two starts and one end leave 1, still held. The floor of 0 stops an
    // unmatched end from cancelling a later start.
    m_holds = qMax(0, m_holds + (active ? 1 : -1));
    // Several syncs asked for during a hold become one here; the flag is cleared before that sync
    // runs.
    if (m_holds == 0 && std::exchange(m_syncPending, false)) {
        sync();
    }
}

void KanbanBoardView::sync()
{
    if (m_holds > 0) {
        m_syncPending = true;
        return;
    }
    // The old columns go later: a column button that changed the settings is still
    // delivering its click.
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_columns.clear();
    const KanbanBoardSettings &settings = m_state->settings();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("kanbanBoardContent"));
    QFont scaled = font();
    // Scaled from the view's own font, which stays unchanged, so repeated syncs do not multiply
    // the factor.
    scaled.setPointSizeF(font().pointSizeF() * settings.fontScale);
    content->setFont(scaled);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const int available = m_scroll->viewport()->width();
    m_builtForWidth = available;
    for (const KanbanBoard &board : KanbanBoardRules::shownBoards(m_state->boards(), settings)) {
        auto *column = new KanbanColumn(board, m_state, available, content);
        connect(column, &KanbanColumn::interaction, this, &KanbanBoardView::hold);
        m_columns.append(column);
        row->addWidget(column, 0, Qt::AlignTop);
    }
    row->addStretch(1);
    content->adjustSize();
    m_scroll->setWidget(content);
    // Room for the horizontal bar is always included, since with the vertical bar off a covered
    // strip could not be scrolled into view.
    m_scroll->setFixedHeight(content->height() + m_scroll->horizontalScrollBar()->sizeHint().height());
}

void KanbanBoardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Column widths are capped by the view's width.
    if (event->size().width() != event->oldSize().width() && m_builtForWidth >= 0
        && m_scroll->viewport()->width() != m_builtForWidth) {
        sync();
    }
}
