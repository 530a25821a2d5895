/*
 * Holds the agenda's filter, reference day, look-ups and appointments, and runs the requests that
 * fill them. The navigation calls end in shift, which turns the view and the reference day into a
 * date range, and shift ends in load, which queries that range and emits changed before and after
 * the request. A coroutine that waits on the service keeps a QPointer to its object and tests it
 * before touching members again, because the object may be destroyed meanwhile. load also numbers
 * its requests, so an answer overtaken by a newer load is dropped.
 */
#include "repair/agenda/agenda_screen_state.h"

#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/keyed_error.h"
#include "core/texts/office_texts.h"
#include "platform/errors/state_error.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "repair/agenda/agenda_editor.h"

#include <QTime>
#include <QWidget>

namespace {
QString isoDay(const QDate &day)
{
    // load and hasValidRange parse this text back with Qt::ISODate, so the format must stay ISO.
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

Row AgendaFilterDraft::queryFields() const
{
    // Only the search is trimmed, and only here: the draft keeps it as typed.
    return Row{{QStringLiteral("Data_Inicio"), from},     {QStringLiteral("Data_Fim"), to},
               {QStringLiteral("Estado"), state},          {QStringLiteral("Posicao"), position},
               {QStringLiteral("Atendente"), attendant}, {QStringLiteral("Pesquisa"), search.trimmed()}};
}

bool AgendaFilterDraft::hasValidRange() const
{
    const QDate first = QDate::fromString(from, Qt::ISODate);
    const QDate last = QDate::fromString(to, Qt::ISODate);
    // Empty or unreadable text parses to an invalid date and fails here; the same day twice passes
    // as a range of one day.
    return first.isValid() && last.isValid() && first <= last;
}

AgendaScreenState::AgendaScreenState(QuenzorService *service, QuenzorSession session, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_editorOpener(&AgendaScreenState::showEditor)
{
    m_reference = today();
    // A range of one day fits the initial day view and makes the filter valid before the first
    // load.
    m_filter.from = isoDay(m_reference);
    m_filter.to = isoDay(m_reference);
}

AgendaScreenState::~AgendaScreenState()
{
    close();
}

void AgendaScreenState::setHost(QWidget *host)
{
    m_host = host;
}

QDate AgendaScreenState::today() const
{
    return Clock::now().date();
}

QString AgendaScreenState::periodTitle() const
{
    return AgendaCalendar::periodTitle(m_view, m_reference, m_filter.from, m_filter.to, AgendaCalendar::dateLocale());
}

Rows AgendaScreenState::lookupsOf(const QString &kind) const
{
    Rows out;
    for (const Row &row : m_lookups) {
        if (row.value(QStringLiteral("Kind")) == kind) {
            out.append(row);
        }
    }
    return out;
}

void AgendaScreenState::setFilter(const AgendaFilterDraft &filter)
{
    m_filter = filter;
}

QCoro::Task<void> AgendaScreenState::prepare()
{
    QPointer<AgendaScreenState> self(this);
    // The service pointer and a copy of the session live in the coroutine's frame, so the request
    // does not lean on members that may go while it runs.
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    try {
        const QString action = QStringLiteral("Agenda.Lookup");
        Rows rows = co_await service->execute(session, action);
        if (!self) {
            co_return;
        }
        m_lookups = std::move(rows);
        Q_EMIT changed();
    } catch (...) {
        if (self) {
            // m_loading starts out true and load is not reached after this failure, so it has to
            // be cleared here.
            m_loading = false;
            m_error = OfficeFailureText::describe(std::current_exception());
            Q_EMIT changed();
        }
        co_return;
    }
    co_await load();
}

QCoro::Task<void> AgendaScreenState::load()
{
    // Refused before a number is taken: a load already on its way stays the newest, and the
    // appointments held are not cleared.
    if (!m_filter.hasValidRange()) {
        m_error = officeTexts().ui(QStringLiteral("agendaRangeInvalid"));
        Q_EMIT changed();
        co_return;
    }
    QPointer<AgendaScreenState> self(this);
    QuenzorService *service = m_service;
    const QuenzorSession session = m_session;
    const int ticket = m_loads.start();
    const Row fields = m_filter.queryFields();
    const QDate from = QDate::fromString(m_filter.from, Qt::ISODate);
    m_loading = true;
    m_error.reset();
    m_events.clear();
    Q_EMIT changed();
    try {
        const QString action = QStringLiteral("Agenda.Query");
        Rows rows = co_await service->execute(session, action, QString(), 0, fields);
        // self is tested first because m_loads is a member and goes with the object. An overtaken
        // answer leaves without touching m_loading, which now belongs to the newer load.
        if (!self || !m_loads.isLatest(ticket)) {
            co_return;
        }
        m_events = std::move(rows);
        m_loading = false;
        // The chosen day stays while it is in the range shown: a change of view never moves it.
        const QDate to = QDate::fromString(m_filter.to, Qt::ISODate);
        // With a range from the 6th to the 12th, a chosen 20th falls back to the 6th, while a
        // chosen 9th stays.
        if (!m_reference.isValid() || m_reference < from || (to.isValid() && m_reference > to)) {
            m_reference = from;
        }
        Q_EMIT changed();
    } catch (...) {
        if (!self || !m_loads.isLatest(ticket)) {
            co_return;
        }
        m_loading = false;
        m_error = OfficeFailureText::describe(std::current_exception());
        Q_EMIT changed();
    }
}

// A step of 0 keeps the reference day and only works out the range again, which is how changeView
// and goToToday use it.
QCoro::Task<void> AgendaScreenState::shift(int step)
{
    m_reference = AgendaCalendar::shifted(m_view, m_reference, step);
    const auto [first, last] = AgendaCalendar::range(m_view, m_reference);
    m_filter.from = isoDay(first);
    m_filter.to = isoDay(last);
    // Emitted once both dates are written and before the load, so a listener reading filter() gets
    // the new range.
    Q_EMIT filterReset();
    co_await load();
}

QCoro::Task<void> AgendaScreenState::changeView(AgendaView view)
{
    m_view = view;
    co_await shift(0);
}

QCoro::Task<void> AgendaScreenState::goToToday()
{
    m_reference = today();
    co_await shift(0);
}

QCoro::Task<void> AgendaScreenState::openDay(QDate day)
{
    // Set before the view changes, since the range is worked out from this day.
    m_reference = day;
    co_await changeView(AgendaView::day);
}

QCoro::Task<void> AgendaScreenState::openEditor(std::optional<Row> event, std::optional<QDateTime> slot)
{
    QPointer<AgendaScreenState> self(this);
    // A new appointment is offered the first free half hour from now on the chosen day.
    const QDateTime proposed = slot.value_or(AgendaCalendar::nextFreeSlot(m_reference, Clock::now(), m_events));
    // The request holds its own copies of the session and look-ups, so the read below works on
    // them even if this object goes.
    EditorRequest request{m_service, m_session, m_lookups, std::nullopt, proposed};
    if (event) {
        try {
            const QString action = QStringLiteral("Agenda.Read");
            const QString query = event->value(QStringLiteral("Agenda"));
            const Rows rows = co_await request.service->execute(request.session, action, query);
            // An empty answer is thrown so that it ends in the same handler as a failed request,
            // and no editor opens.
            if (rows.isEmpty()) {
                throw KeyedError<StateError>(QStringLiteral("agendaNotFound"));
            }
            request.record = rows.first();
        } catch (...) {
            if (self) {
                m_error = OfficeFailureText::describe(std::current_exception());
                Q_EMIT changed();
            }
            co_return;
        }
    }
    // The opener and the host are members, so the object must still exist at this point.
    if (!self) {
        co_return;
    }
    QCoro::Task<bool> editor = m_editorOpener(m_host, std::move(request));
    const bool saved = co_await std::move(editor);
    if (saved && self) {
        co_await load();
    }
}

void AgendaScreenState::close()
{
    m_loads.dropAll();
}

QCoro::Task<bool> AgendaScreenState::showEditor(QWidget *host, EditorRequest request)
{
    // Being static, this uses only the request, whose parts are moved on to the editor.
    AgendaEditorArgs args{request.service, std::move(request.session), std::move(request.lookups),
                          std::move(request.record), request.slot};
    QCoro::Task<bool> editor = AgendaEditor::open(host, std::move(args));
    co_return co_await std::move(editor);
}
