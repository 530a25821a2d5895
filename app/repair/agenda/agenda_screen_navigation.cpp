/*
 * Moves the agenda through time and between its views, and opens the editor for a new appointment.
 * The buttons hold no period of their own: a click starts a task on AgendaScreenState, and sync()
 * then reads title, view and loading flag back from it. sync() must therefore run after a change
 * of the state, which AgendaScreen sees to.
 */
#include "repair/agenda/agenda_screen_navigation.h"

#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "repair/agenda/agenda_screen_state.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

AgendaScreenNavigation::AgendaScreenNavigation(AgendaScreenState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("agendaNavigation"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(KivoStyle::spaceS);

    // Builds one arrow and appends it at once, so the order of the calls is the order on screen.
    // `step` is copied into the click handler: -1 goes one period back, 1 one forward.
    const auto arrow = [this, layout](const QString &name, const QString &text, const QString &tip, int step) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(tip);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, step] { TaskRunner::run(m_state, m_state->shift(step)); });
        layout->addWidget(button);
    };
    arrow(QStringLiteral("agendaPrevious"), QStringLiteral("‹"), QStringLiteral("Anterior"), -1);
    arrow(QStringLiteral("agendaNext"), QStringLiteral("›"), QStringLiteral("Seguinte"), 1);
    auto *today = new QPushButton(QStringLiteral("Hoje"), this);
    today->setObjectName(QStringLiteral("agendaToday"));
    KivoStyle::setKind(today, KivoStyle::Kind::textButton);
    connect(today, &QPushButton::clicked, this, [this] { TaskRunner::run(m_state, m_state->goToToday()); });
    layout->addWidget(today);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("agendaPeriodTitle"));
    KivoStyle::setKind(m_title, KivoStyle::Kind::heading);
    // The stretch lets the title take the spare width, which pushes the view chips and the new
    // button to the right edge.
    layout->addWidget(m_title, 1);

    const QList<AgendaView> views{AgendaView::month, AgendaView::week, AgendaView::day, AgendaView::agenda};
    for (int i = 0; i < views.size(); ++i) {
        // A copy for each round, so that each chip's handler keeps its own view.
        const AgendaView view = views.at(i);
        auto *chip = new QPushButton(AgendaCalendar::viewLabel(view), this);
        chip->setObjectName(QStringLiteral("agendaChip") + AgendaCalendar::viewLabel(view));
        chip->setCheckable(true);
        KivoStyle::setKind(chip, KivoStyle::Kind::segment);
        // The first and last chips are marked as ends. With four views, index 0 is first, 3 is
        // last, and 1 and 2 are middle.
        KivoStyle::setSegmentEnd(chip, i == 0                      ? KivoStyle::SegmentEnd::first
                                       : i == views.size() - 1 ? KivoStyle::SegmentEnd::last
                                                               : KivoStyle::SegmentEnd::middle);
        connect(chip, &QPushButton::clicked, this, [this, view] {
            TaskRunner::run(m_state, m_state->changeView(view));
        });
        m_chips.insert(int(view), chip);
        layout->addWidget(chip);
    }
    layout->addSpacing(KivoStyle::spaceM);
    m_new = new QPushButton(QStringLiteral("Nova marcação"), this);
    m_new->setObjectName(QStringLiteral("agendaNew"));
    m_new->setIcon(KivoIcons::add(Qt::white));
    KivoStyle::setKind(m_new, KivoStyle::Kind::filledButton);
    connect(m_new, &QPushButton::clicked, this, [this] {
        // Neither an event nor a slot is given: the editor starts a new appointment without a
        // chosen time.
        TaskRunner::run(m_state, m_state->openEditor(std::nullopt, std::nullopt));
    });
    layout->addWidget(m_new);
    sync();
}

void AgendaScreenNavigation::sync()
{
    m_title->setText(m_state->periodTitle());
    // A click toggles a checkable button by itself, even the one already active. Setting the chips
    // from the state makes the state decide, and leaves only the chip of the current view checked.
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it) {
        it.value()->setChecked(it.key() == int(m_state->view()));
    }
    m_new->setEnabled(!m_state->loading());
}
