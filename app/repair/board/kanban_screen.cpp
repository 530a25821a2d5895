/*
 * Puts the kanban page together and keeps its parts in step with one shared KanbanScreenState. The
 * toolbar, filters, banner and board view all receive that state, and its changed signal runs
 * sync(), which refreshes them and decides what is visible. The state's preparation starts at the
 * first show, not in the constructor, and the destructor closes the state before the widgets go.
 */
#include "repair/board/kanban_screen.h"

#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page_bar.h"
#include "platform/ui/task_runner.h"
#include "repair/board/kanban_board_view.h"
#include "repair/board/kanban_screen_banner.h"
#include "repair/board/kanban_screen_filters.h"
#include "repair/board/kanban_screen_state.h"
#include "repair/board/kanban_screen_toolbar.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

KanbanScreen::KanbanScreen(QuenzorService *service, QuenzorSession session, QWidget *parent)
    : QWidget(parent)
    , m_state(new KanbanScreenState(service, session, this))
{
    setObjectName(QStringLiteral("kanbanScreen"));
    m_state->setHost(this);
    m_bar = new PageBar(QStringLiteral("Kanban · ") + session.description, QStringLiteral("Voltar"),
                           [this] {
                               // Outside a Navigator there is no route to leave, and the button
                               // does nothing.
                               if (Navigator *navigator = Navigator::of(this)) {
                                   navigator->popRoute(this);
                               }
                           },
                           this);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("kanbanBody"));
    m_toolbar = new KanbanScreenToolbar(m_state, body);
    m_filters = new KanbanScreenFilters(m_state, body);
    m_busy = new QProgressBar(body);
    m_busy->setObjectName(QStringLiteral("kanbanBusyBar"));
    // An empty range makes Qt draw a moving bar without a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedHeight(4);
    m_banner = new KanbanScreenBanner(m_state, body);
    m_noTemplate = new QLabel(QStringLiteral("Não há quadros Kanban ativos nesta empresa."), body);
    m_noTemplate->setObjectName(QStringLiteral("kanbanNoTemplate"));
    KivoStyle::setKind(m_noTemplate, KivoStyle::Kind::help);
    m_board = new KanbanBoardView(m_state, body);

    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(18, 18, 18, 18);
    bodyLayout->setSpacing(KivoStyle::spaceM);
    bodyLayout->addWidget(m_toolbar);
    bodyLayout->addWidget(m_filters);
    bodyLayout->addWidget(m_busy);
    bodyLayout->addWidget(m_banner);
    bodyLayout->addWidget(m_noTemplate);
    // The board takes the height left: its columns scroll their cards, never squeeze them.
    m_board->setMinimumHeight(360);
    bodyLayout->addWidget(m_board, 1);
    // This stretch must stay the last item of the layout: sync() finds it by position to change
    // its factor.
    bodyLayout->addStretch(0);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("kanbanPageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width and the page scrolls vertically only, so wide content
    // has to be handled inside the board view.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(scroll, 1);

    connect(m_state, &KanbanScreenState::changed, this, &KanbanScreen::sync);
    // The columns' boxes: a light background with rounded corners.
    KivoStyle::apply(this, QStringLiteral("QFrame[kanbanColumn=\"true\"] { background: #F9F9FC; border-radius: 12px; }"
                                          "QFrame[kanbanColumn=\"true\"][kanbanDropTarget=\"true\"] { background: #D4ECEF; }"));
    // Sets the first look, such as hiding the board while there are none, without waiting for a
    // changed signal.
    sync();
}

// The state is a child of this widget and is still alive here; Qt deletes the children after this
// body has run.
KanbanScreen::~KanbanScreen()
{
    m_state->close();
}

void KanbanScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the page is hidden and shown, so the flag limits the
    // preparation to the first.
    if (!m_prepared) {
        m_prepared = true;
        TaskRunner::run(this, m_state->prepare());
    }
}

void KanbanScreen::sync()
{
    m_toolbar->sync();
    m_filters->sync();
    m_busy->setVisible(m_state->loading() || m_state->busy());
    m_banner->sync();
    // Held back while loading, when a missing template code doesn't yet mean that the company has
    // no boards.
    m_noTemplate->setVisible(!m_state->loading() && m_state->query().templateCode().isEmpty());
    const bool showsBoard = !m_state->boards().isEmpty();
    m_board->setVisible(showsBoard);
    if (auto *body = qobject_cast<QVBoxLayout *>(m_board->parentWidget()->layout())) {
        // With the board hidden, the trailing stretch takes the spare height and holds the other
        // parts at the top. With it shown, the factor is 0 and the board gets that height.
        body->setStretch(body->count() - 1, showsBoard ? 0 : 1);
    }
    m_board->sync();
}
