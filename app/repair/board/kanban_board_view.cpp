/*
 * Lays out one column widget per shown board and rebuilds as few of them as it can. sync() takes
 * the boards and settings from the screen state, reuses each old column that still shows the same
 * thing, makes the rest and drops the leftovers. hold() puts syncs off during a tile interaction,
 * and resizeEvent() asks for one when the usable width changes.
 */
#include "repair/board/kanban_board_view.h"

#include "repair/board/kanban_board_settings.h"
#include "repair/board/kanban_column.h"
#include "repair/board/kanban_screen_state.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QLayoutItem>

#include <utility>

KanbanBoardView::KanbanBoardView(KanbanScreenState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("kanbanBoardView"));
    m_scroll->setObjectName(QStringLiteral("kanbanBoardScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The columns take the view's height and scroll their cards themselves.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

// Holds are counted, so overlapping interactions must all end before the view changes. If two are
// active and three syncs are asked for, the first end does nothing and the second runs a single
// sync. The count stops at 0, so a stray end cannot cancel a later start.
void KanbanBoardView::hold(bool active)
{
    m_holds = qMax(0, m_holds + (active ? 1 : -1));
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
    const KanbanBoardSettings &settings = m_state->query().settings();
    if (!m_content) {
        m_content = new QWidget;
        m_content->setObjectName(QStringLiteral("kanbanBoardContent"));
        m_row = new QHBoxLayout(m_content);
        m_row->setContentsMargins(0, 0, 0, 0);
        m_row->setSpacing(12);
        m_scroll->setWidget(m_content);
    }
    QFont scaled = font();
    // The size is taken from the view's own font, not the content's, so repeated syncs do not
    // multiply the scale: at 10 points and 0.8 the content is 8 points each time.
    scaled.setPointSizeF(font().pointSizeF() * settings.fontScale);
    m_content->setFont(scaled);
    const int available = m_scroll->viewport()->width();
    m_builtForWidth = available;

    // A column whose board, settings and width are as before stays as it is: a move makes
    // again only the two columns it changed.
    QList<KanbanColumn *> old = std::exchange(m_columns, {});
    // Deleting a layout item leaves its widget alive, so the columns survive to be reused. This
    // also removes the stretch at the end, which is added again after the new columns.
    while (QLayoutItem *item = m_row->takeAt(0)) {
        delete item;
    }
    for (const KanbanBoard &board : KanbanBoardRules::shownBoards(m_state->boards(), settings)) {
        const int width = KanbanBoardRules::columnWidth(board.id(), settings, available);
        const QList<KanbanBoard> destinations = KanbanBoardRules::destinations(board, m_state->boards());
        KanbanColumn *column = nullptr;
        for (qsizetype i = 0; i < old.size(); ++i) {
            if (old.at(i)->board().id() == board.id() && old.at(i)->shows(board, settings, width, destinations)) {
                // Taking the match out of old means it cannot be used twice, and whatever is left
                // in old after the loop is what must go.
                column = old.takeAt(i);
                break;
            }
        }
        if (column) {
            // A kept column still receives the fresh board and busy state, since it was made from
            // earlier ones.
            column->setBoard(board);
            column->setBusy(m_state->busy(), m_state->loading());
        } else {
            column = new KanbanColumn(board, m_state, available, m_content);
            connect(column, &KanbanColumn::interaction, this, &KanbanBoardView::hold);
            ++m_columnsMade;
        }
        m_columns.append(column);
        m_row->addWidget(column);
    }
    m_row->addStretch(1);
    // The old columns go later: a column button that changed the settings is still
    // delivering its click.
    for (KanbanColumn *column : std::as_const(old)) {
        // Already out of the layout, the column would otherwise stay painted at its old place
        // until the event loop deletes it.
        column->hide();
        column->deleteLater();
    }
    // A child widget added to a parent that is already visible stays hidden until it is shown.
    for (KanbanColumn *column : std::as_const(m_columns)) {
        column->show();
    }
    // Applies the new geometry now instead of waiting for the layout's posted event.
    m_row->activate();
}

// A change of height alone needs no sync. Before the first sync m_builtForWidth is -1, so a resize
// does not trigger the first build. The viewport's width is compared because that is the width the
// columns were computed from.
void KanbanBoardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Column widths are capped by the view's width.
    if (event->size().width() != event->oldSize().width() && m_builtForWidth >= 0
        && m_scroll->viewport()->width() != m_builtForWidth) {
        sync();
    }
}
