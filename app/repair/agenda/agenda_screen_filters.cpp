/*
 * Lets the clerk edit the agenda's filter and start a search with it. User edits run store(),
 * which copies the inputs into the state's draft, while the button and the Enter key start load().
 * In the other direction, showFilter() writes the draft into the text fields and sync() refills
 * the boxes when the look-ups change. The inputs are connected to signals that Qt sends for user
 * actions only, so values written by code do not loop back into store().
 */
#include "repair/agenda/agenda_screen_filters.h"

#include "platform/seams.h"
#include "platform/ui/date_pick_dialog.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/wheel_guard.h"
#include "repair/agenda/agenda_screen_state.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Adding the input to the layout makes `box` its parent, whatever parent it was created with, so
// caption and input are shown, hidden and deleted together.
QWidget *captioned(const QString &caption, QWidget *input, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(KivoStyle::spaceXs);
    auto *label = new QLabel(caption, box);
    KivoStyle::setKind(label, KivoStyle::Kind::help);
    layout->addWidget(label);
    layout->addWidget(input);
    return box;
}
} // namespace

AgendaScreenFilters::AgendaScreenFilters(AgendaScreenState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("agendaFilters"));
    auto *flow = new FlowLayout(KivoStyle::spaceM, KivoStyle::spaceM, FlowLayout::Placement::left, this);
    flow->addWidget(filterBox(&m_stateBox, QStringLiteral("agendaFilterState"), QStringLiteral("Estado")));
    flow->addWidget(filterBox(&m_positionBox, QStringLiteral("agendaFilterPosition"), QStringLiteral("Posição")));
    flow->addWidget(filterBox(&m_attendantBox, QStringLiteral("agendaFilterAttendant"), QStringLiteral("Atendente")));
    flow->addWidget(dateField(&m_from, QStringLiteral("agendaFrom"), QStringLiteral("De")));
    flow->addWidget(dateField(&m_to, QStringLiteral("agendaTo"), QStringLiteral("A")));

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("agendaSearch"));
    m_search->setFixedWidth(220);
    // textEdited, unlike textChanged, stays silent on setText(), so showFilter() can fill one
    // field after another without storing a half-written filter.
    connect(m_search, &QLineEdit::textEdited, this, [this] { store(); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Enter follows the button's state, so it cannot start a second load while one is running.
        if (m_searchButton->isEnabled()) {
            TaskRunner::run(m_state, m_state->load());
        }
    });
    flow->addWidget(captioned(QStringLiteral("Pesquisa"), m_search, this));

    m_searchButton = new QPushButton(QStringLiteral("Pesquisar"), this);
    m_searchButton->setObjectName(QStringLiteral("agendaSearchButton"));
    KivoStyle::setKind(m_searchButton, KivoStyle::Kind::outlinedButton);
    connect(m_searchButton, &QPushButton::clicked, this, [this] { TaskRunner::run(m_state, m_state->load()); });
    // Level with the inputs, under their captions.
    auto *buttonBox = new QWidget(this);
    auto *buttonLayout = new QVBoxLayout(buttonBox);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(m_searchButton);
    flow->addWidget(buttonBox);
    // Runs after the inputs have been created, because showFilter() and sync() use their pointers
    // without a test.
    showFilter();
    sync();
}

// `out` receives the bare combo box for later reads, while the returned widget is the captioned
// wrapper that goes into the row. The box stays empty until sync() fills it from the look-ups.
QWidget *AgendaScreenFilters::filterBox(QComboBox **out, const QString &objectName, const QString &label)
{
    auto *box = new QComboBox(this);
    box->setObjectName(objectName);
    box->setMinimumWidth(170);
    WheelGuard::install(box);
    // activated is sent only when the user picks an entry, so refilling the box does not store
    // anything.
    connect(box, &QComboBox::activated, this, [this] { store(); });
    *out = box;
    return captioned(label, box, this);
}

QWidget *AgendaScreenFilters::dateField(QLineEdit **out, const QString &objectName, const QString &label)
{
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(KivoStyle::spaceXs);
    auto *edit = new QLineEdit(row);
    edit->setObjectName(objectName);
    edit->setPlaceholderText(QStringLiteral("aaaa-mm-dd"));
    edit->setFixedWidth(120);
    connect(edit, &QLineEdit::textEdited, this, [this] { store(); });
    auto *pick = new QToolButton(row);
    pick->setObjectName(objectName + QStringLiteral("Pick"));
    pick->setToolTip(QStringLiteral("Escolher ") + label);
    pick->setIcon(QIcon::fromTheme(QStringLiteral("x-office-calendar")));
    // Without an icon theme, as is common outside Linux desktops, the button would be blank; the
    // ellipsis gives it something to show.
    if (pick->icon().isNull()) {
        pick->setText(QStringLiteral("…"));
    }
    connect(pick, &QToolButton::clicked, this, [this, edit] { TaskRunner::run(this, pickDay(edit)); });
    rowLayout->addWidget(edit);
    rowLayout->addWidget(pick);
    *out = edit;
    return captioned(label, row, this);
}

void AgendaScreenFilters::fillBox(QComboBox *box, const QString &kind, const QString &current)
{
    // Clearing and refilling moves the current index several times; the blocker hides those steps
    // from listeners.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItem(QStringLiteral("<Todos>"), QStringLiteral("%"));
    for (const Row &row : m_state->lookupsOf(kind)) {
        box->addItem(row.value(QStringLiteral("Description")), row.value(QStringLiteral("Code")));
    }
    const int index = box->findData(current);
    box->setCurrentIndex(index < 1 ? 0 : index);
}

void AgendaScreenFilters::sync()
{
    // Refilling only when the look-ups differ leaves an open or just changed box alone on the many
    // calls that merely report loading. On a refill the selection comes from the draft, not from
    // the old box.
    if (m_shownLookups != m_state->lookups()) {
        m_shownLookups = m_state->lookups();
        const AgendaFilterDraft &filter = m_state->filter();
        fillBox(m_stateBox, QStringLiteral("Estado"), filter.state);
        fillBox(m_positionBox, QStringLiteral("Posicao"), filter.position);
        fillBox(m_attendantBox, QStringLiteral("Atendente"), filter.attendant);
    }
    // Dates and search text stay editable during a load; their edits go to the draft and wait for
    // the next search.
    const bool idle = !m_state->loading();
    for (QWidget *w : std::initializer_list<QWidget *>{m_stateBox, m_positionBox, m_attendantBox, m_searchButton}) {
        w->setEnabled(idle);
    }
}

void AgendaScreenFilters::showFilter()
{
    const AgendaFilterDraft &filter = m_state->filter();
    m_from->setText(filter.from);
    m_to->setText(filter.to);
    m_search->setText(filter.search);
}

void AgendaScreenFilters::store()
{
    // Starts from a copy of the current draft, so a field that has no input here keeps its value.
    AgendaFilterDraft filter = m_state->filter();
    const auto code = [](const QComboBox *box) {
        const QString value = box->currentData().toString();
        return value.isEmpty() ? QStringLiteral("%") : value;
    };
    filter.state = code(m_stateBox);
    filter.position = code(m_positionBox);
    filter.attendant = code(m_attendantBox);
    filter.from = m_from->text();
    filter.to = m_to->text();
    filter.search = m_search->text();
    m_state->setFilter(filter);
}

QCoro::Task<void> AgendaScreenFilters::pickDay(QLineEdit *edit)
{
    // The page can be closed while the dialog is open. The pointer then turns null, and the check
    // after the await ends the task before `edit`, which lives inside this widget, is used.
    QPointer<AgendaScreenFilters> self(this);
    // Text that is not an ISO date, an empty field included, opens the calendar on today's date.
    QDate initial = QDate::fromString(edit->text().trimmed(), Qt::ISODate);
    if (!initial.isValid()) {
        initial = Clock::now().date();
    }
    const std::optional<QDate> chosen = co_await pickDate(this, initial, QDate(1900, 1, 1), QDate(2100, 1, 1));
    if (!self || !chosen) {
        co_return;
    }
    // setText() does not send textEdited, so store() has to be called by hand. Cancelling returned
    // earlier and leaves both field and draft as they were.
    edit->setText(chosen->toString(QStringLiteral("yyyy-MM-dd")));
    store();
}
