/*
 * Keeps a scrolling area filled with a dashboard built from the state's rows. Both the constructor
 * and the state's changed signal go through sync(), which rebuilds only when the row revision has
 * moved; a resize just lays the present dashboard out again.
 */
#include "office/home/home_body.h"

#include "office/home/home_dashboard.h"
#include "office/shell/workspace_screen_state.h"

#include <QResizeEvent>

namespace {
// The dashboard's room inside the scrolling area: its margins and the scroll bar.
constexpr int kDashboardInset = 36;
} // namespace

HomeBody::HomeBody(WorkspaceScreenState *state, QWidget *parent)
    : QScrollArea(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("homeScroll"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    connect(state, &WorkspaceScreenState::changed, this, &HomeBody::sync);
    sync();
}

void HomeBody::sync()
{
    // The signal may come without new rows, and an equal revision then keeps the present widgets.
    if (m_shownRevision == m_state->rowsRevision) {
        return;
    }
    m_shownRevision = m_state->rowsRevision;
    m_dashboard = new HomeDashboard(m_state->rows);
    m_dashboard->layoutFor(viewport()->width() - kDashboardInset);
    setWidget(m_dashboard); // deletes the previous one
}

void HomeBody::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (m_dashboard) {
        m_dashboard->layoutFor(viewport()->width() - kDashboardInset);
    }
}
