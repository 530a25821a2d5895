/*
 * Builds the calendar page and keeps it in step with AgendaScreenState, which holds the view,
 * period, events, error and loading flag. User actions in the views start tasks on the state; the
 * state answers with its changed signal, and sync() redraws from it. No view calls another
 * directly. The first showing of the page starts the state's prepare(), and the destructor closes
 * the state. The body is a stack with one page for progress, one shared by month and week, one for
 * the day and one for the list.
 */
#include "repair/agenda/agenda_screen.h"

#include "platform/ui/kivo_style.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page_bar.h"
#include "platform/ui/task_runner.h"
#include "repair/agenda/agenda_day_view.h"
#include "repair/agenda/agenda_grid_view.h"
#include "repair/agenda/agenda_list_view.h"
#include "repair/agenda/agenda_screen_filters.h"
#include "repair/agenda/agenda_screen_navigation.h"
#include "repair/agenda/agenda_screen_state.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

AgendaScreen::AgendaScreen(QuenzorService *service, QuenzorSession session, QWidget *parent)
    : QWidget(parent)
    , m_state(new AgendaScreenState(service, session, this))
{
    setObjectName(QStringLiteral("agendaScreen"));
    m_state->setHost(this);
    m_bar = new PageBar(QStringLiteral("Agenda · ") + session.description, QStringLiteral("Voltar"),
                        [this] {
                            // The navigator is looked up at the click and not at construction,
                            // when the page may not yet sit inside one. Without one the button
                            // does nothing.
                            if (Navigator *navigator = Navigator::of(this)) {
                                navigator->popRoute(this);
                            }
                        },
                        this);

    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("agendaContent"));
    m_filters = new AgendaScreenFilters(m_state, content);
    m_navigation = new AgendaScreenNavigation(m_state, content);
    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("agendaError"));
    m_error->setWordWrap(true);
    // Plain text keeps an error message that contains markup from being rendered as rich text.
    m_error->setTextFormat(Qt::PlainText);
    KivoStyle::setKind(m_error, KivoStyle::Kind::errorText);

    m_body = new QStackedWidget(content);
    m_body->setObjectName(QStringLiteral("agendaBody"));
    m_progress = new QWidget(m_body);
    auto *progressLayout = new QVBoxLayout(m_progress);
    auto *busy = new QProgressBar(m_progress);
    busy->setObjectName(QStringLiteral("agendaProgress"));
    // An empty range makes the bar run as a busy indicator, since no share of the work is known.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(160);
    progressLayout->addStretch(1);
    progressLayout->addWidget(busy, 0, Qt::AlignCenter);
    progressLayout->addStretch(1);
    m_body->addWidget(m_progress);

    auto *gridScroll = new QScrollArea(m_body);
    gridScroll->setObjectName(QStringLiteral("agendaGridScroll"));
    gridScroll->setFrameShape(QFrame::NoFrame);
    // Lets the grid grow to the width of the scroll area; it scrolls only when its cells need more
    // room than there is.
    gridScroll->setWidgetResizable(true);
    m_grid = new AgendaGridView(gridScroll);
    gridScroll->setWidget(m_grid);
    m_gridPage = gridScroll;
    m_body->addWidget(m_gridPage);
    m_day = new AgendaDayView(m_body);
    m_body->addWidget(m_day);
    m_list = new AgendaListView(m_body);
    m_body->addWidget(m_list);

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(18, 18, 18, 18);
    contentLayout->setSpacing(KivoStyle::spaceM);
    contentLayout->addWidget(m_filters);
    contentLayout->addWidget(m_navigation);
    contentLayout->addWidget(m_error);
    contentLayout->addWidget(m_body, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(content, 1);

    // Shared by the grid, the day and the list. An existing event goes in the first argument with
    // no slot; a click on a free slot does the reverse, with no event and the time in the second.
    const auto openEvent = [this](const Row &event) {
        TaskRunner::run(m_state, m_state->openEditor(event, std::nullopt));
    };
    connect(m_grid, &AgendaGridView::eventClicked, this, openEvent);
    connect(m_grid, &AgendaGridView::dayClicked, this,
            [this](const QDate &day) { TaskRunner::run(m_state, m_state->openDay(day)); });
    connect(m_day, &AgendaDayView::eventClicked, this, openEvent);
    connect(m_day, &AgendaDayView::slotClicked, this,
            [this](const QDateTime &slot) { TaskRunner::run(m_state, m_state->openEditor(std::nullopt, slot)); });
    connect(m_list, &AgendaListView::eventClicked, this, openEvent);
    connect(m_state, &AgendaScreenState::changed, this, &AgendaScreen::sync);
    // Kept apart from changed, so an ordinary refresh does not write over the text the clerk is
    // typing in the filter fields.
    connect(m_state, &AgendaScreenState::filterReset, m_filters, &AgendaScreenFilters::showFilter);

    KivoStyle::apply(this, QStringLiteral("QFrame[agendaCell=\"true\"] { background: #FFFFFF; border: 1px solid #E0E3E8; "
                                          "border-radius: 6px; }"
                                          "QFrame[agendaHour=\"true\"] { background: #FFFFFF; border-bottom: 1px solid "
                                          "#E0E3E8; }"
                                          "QFrame[agendaTile=\"true\"] { background: #F5F8FA; border-radius: 6px; }"));
    // The state may not signal before its first read, so the page is brought to a defined look
    // here.
    sync();
}

AgendaScreen::~AgendaScreen()
{
    // Runs while the child widgets still exist; the state itself, a child of this page, is deleted
    // later by QObject.
    m_state->close();
}

void AgendaScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt sends a show event each time the page becomes visible again, so the flag keeps prepare()
    // to the first one. It is set before the task starts.
    if (!m_prepared) {
        m_prepared = true;
        TaskRunner::run(m_state, m_state->prepare());
    }
}

void AgendaScreen::sync()
{
    m_filters->sync();
    m_navigation->sync();
    m_error->setText(m_state->error().value_or(QString()));
    m_error->setVisible(m_state->error().has_value());
    // Returns before m_shown is touched, so the memory of what was last drawn survives a load. If
    // the load brings back equal data, the old widgets are shown again without a rebuild.
    if (m_state->loading()) {
        m_body->setCurrentWidget(m_progress);
        return;
    }
    const Shown now{m_state->view(), m_state->reference(), m_state->today(), m_state->events()};
    // One snapshot serves all views. Going from month to day and back to month rebuilds twice,
    // because the view is part of the comparison; a change of the error text alone rebuilds
    // nothing. A new input to any view's show() has to be added to Shown, or its changes will not
    // appear.
    const bool rebuild = !m_shown || !(*m_shown == now);
    m_shown = now;
    switch (now.view) {
    case AgendaView::month:
    case AgendaView::week:
        if (rebuild) {
            m_grid->show(now.view, now.reference, now.events, now.today);
        }
        m_body->setCurrentWidget(m_gridPage);
        break;
    case AgendaView::day:
        if (rebuild) {
            m_day->show(now.reference, now.events);
        }
        m_body->setCurrentWidget(m_day);
        break;
    case AgendaView::agenda:
        if (rebuild) {
            m_list->show(now.events);
        }
        m_body->setCurrentWidget(m_list);
        break;
    }
}
