/*
 * Runs the board's reads as coroutines and announces their outcome through changed(). prepare()
 * comes first: it fetches the lookup rows, selects the first template, settles writes kept from
 * earlier and passes on to load(), which later reads call directly. The object may be destroyed
 * during a wait, so a coroutine that touches members afterwards takes a QPointer beforehand and
 * tests it first. load() also takes a ticket, so a late answer cannot replace a newer one.
 * Failures end as text in m_error, and a refusal is copied to m_refusal as well, which decides
 * whether a retry is offered.
 */
#include "repair/board/kanban_screen_state.h"

#include "core/errors/office_failure_text.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/board/card/kanban_card_dialog.h"
#include "repair/records/kanban_service.h"

#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>

// m_writes receives a reference to this object while it is still being built. It is declared last,
// so the other members exist before it and outlive it; keep that order.
KanbanScreenState::KanbanScreenState(QuenzorService *service, QuenzorSession session, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_cardOpener(&KanbanScreenState::showCard)
    , m_query(new KanbanBoardQuery(this))
    , m_writes(*this)
{
    // What the query changes the board shows.
    connect(m_query, &KanbanBoardQuery::changed, this, &KanbanScreenState::changed);
}

KanbanScreenState::~KanbanScreenState()
{
    close();
}

// Created on first use and shared from then on. Coroutines hold their own shared_ptr across a
// wait, so the client lives until they finish even if this object goes first.
std::shared_ptr<KanbanService> KanbanScreenState::api()
{
    if (!m_api) {
        m_api = std::make_shared<KanbanService>(m_service, m_session);
    }
    return m_api;
}

// Keeps the order of the lookup answer, which is what makes prepare()'s first template well
// defined.
Rows KanbanScreenState::templates() const
{
    Rows out;
    for (const Row &row : m_lookups) {
        if (row.value(QStringLiteral("Kind")) == QLatin1String("Template")) {
            out.append(row);
        }
    }
    return out;
}

void KanbanScreenState::setHost(QWidget *host)
{
    m_host = host;
}

QTimer *KanbanScreenState::refreshTimer() const
{
    return m_refreshTimer;
}

// Returns a copy, so the caller's board stays valid when the next read replaces m_boards. If ids
// repeat, the first match wins.
std::optional<KanbanBoard> KanbanScreenState::board(const QString &id) const
{
    for (const KanbanBoard &candidate : m_boards) {
        if (candidate.id() == id) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Once a template is found, m_loading is left set for load() to clear, which holds tick() off
// while the kept writes are settled.
QCoro::Task<void> KanbanScreenState::prepare()
{
    QPointer<KanbanScreenState> self(this);
    const std::shared_ptr<KanbanService> client = api();
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    try {
        const QString operation = QStringLiteral("Lookup");
        const Rows rows = co_await client->call(operation);
        if (!self) {
            co_return;
        }
        // Must be stored before templates() is called, since that filters m_lookups.
        m_lookups = rows;
        const Rows found = templates();
        {
            // Taken as read: the board says it once it has read or found nothing.
            const QSignalBlocker quiet(m_query);
            m_query->setTemplate(found.isEmpty() ? QString() : found.first().value(QStringLiteral("Code")));
        }
        // m_loading has to be cleared here: load() returns at once for an empty code and would
        // leave the page looking busy.
        if (m_query->templateCode().isEmpty()) {
            m_loading = false;
            Q_EMIT changed();
            co_return;
        }
    } catch (...) {
        // A failure can also arrive after the object is gone, so the catch needs its own test
        // before it touches a member.
        if (!self) {
            co_return;
        }
        m_loading = false;
        m_error = OfficeFailureText::describe(std::current_exception());
        Q_EMIT changed();
        co_return;
    }
    // A card made, moved or deleted, or a column's colour, that an earlier board or run left
    // unanswered is sent again under its id before the board is read, and settled by its answer:
    // a move or colour laid over another user's later change is refused by its stamp, and said.
    QStringList codes;
    // Codes of all templates are gathered, not just the selected one's.
    for (const Row &row : templates()) {
        codes.append(row.value(QStringLiteral("Code")));
    }
    const std::optional<KanbanKeptOutcome> kept = co_await KanbanBoardWrites::decideKept(self, client, codes);
    if (!self || !kept) {
        co_return;
    }
    co_await load();
    if (!self) {
        co_return;
    }
    if (!m_error) {
        // Said once over the board as it now is; a retry would not change it.
        if (!kept->said.isEmpty()) {
            // Refusals come first and successes follow in the same sentence line; refuse() then
            // keeps the retry button away. Successes alone go out as a notice below.
            refuse((kept->said + kept->done).join(QLatin1Char(' ')));
        } else if (!kept->done.isEmpty()) {
            m_notice = kept->done.join(QLatin1Char(' '));
            Q_EMIT changed();
        }
    }
}

// The empty-code return comes before a ticket is taken, so it leaves a read already under way
// untouched.
QCoro::Task<void> KanbanScreenState::load()
{
    if (m_query->templateCode().isEmpty()) {
        co_return;
    }
    QPointer<KanbanScreenState> self(this);
    const std::shared_ptr<KanbanService> client = api();
    const int ticket = m_loads.start();
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    try {
        // The query is captured before the wait; changing the period or template meanwhile affects
        // the next read, not this one.
        const Row fields = m_query->readFields(m_session.user);
        QList<KanbanBoard> boards = co_await client->boards(fields);
        // If a second load() starts while the first waits, the first one's answer is dropped here.
        // It must leave m_loading alone too, because that flag now belongs to the second.
        if (!self || !m_loads.isLatest(ticket)) {
            co_return;
        }
        // Cleared before applyBoards(), whose changed() then shows the new boards and the end of
        // loading together.
        m_loading = false;
        applyBoards(std::move(boards));
    } catch (...) {
        if (!self || !m_loads.isLatest(ticket)) {
            co_return;
        }
        m_loading = false;
        // m_boards is not touched, so the boards read last remain available beside the error.
        m_error = OfficeFailureText::describe(std::current_exception());
        Q_EMIT changed();
    }
}

QCoro::Task<void> KanbanScreenState::open(KanbanCard card)
{
    // Tested and set before the first wait, so a second click cannot open another dialog. A
    // running read does not prevent opening.
    if (m_busy || m_dialogOpen) {
        co_return;
    }
    QPointer<KanbanScreenState> self(this);
    m_dialogOpen = true;
    Q_EMIT changed();
    try {
        co_await m_cardOpener(m_host, api(), std::move(card), m_lookups);
    } catch (...) {
        // The dialog reports its own failures; the board is read again in any case.
    }
    if (!self) {
        co_return;
    }
    // Reached after a failed dialog as well; a flag left set would stop tick() and any further
    // open().
    m_dialogOpen = false;
    Q_EMIT changed();
    co_await load();
}

QCoro::Task<void> KanbanScreenState::retry()
{
    // Lookups that were read but came back empty count as missing, so they are asked for again.
    if (m_lookups.isEmpty()) {
        co_await prepare();
    } else {
        co_await load();
    }
}

// True means a read was started, not that it finished. A skipped tick is not made up for; the next
// one comes a full interval later.
bool KanbanScreenState::tick()
{
    if (m_dialogOpen || m_loading || m_busy) {
        return false;
    }
    TaskRunner::run(this, load());
    return true;
}

// May run more than once, as the destructor calls it again: the QPointer turns null when the timer
// is deleted, and deleting null does nothing.
void KanbanScreenState::close()
{
    m_loads.dropAll();
    delete m_refreshTimer;
}

void KanbanScreenState::applyBoards(QList<KanbanBoard> boards)
{
    m_boards = std::move(boards);
    Q_EMIT changed();
}

void KanbanScreenState::resetFilters()
{
    // A refused move belongs to the view it was tried in; a failure to read stays until read.
    if (m_error && m_error == m_refusal) {
        m_error.reset();
        m_refusal.reset();
        Q_EMIT changed();
    }
    // Default-constructed settings replace the old ones whole. The refresh interval lives in this
    // class and is not reset.
    m_query->setSettings(KanbanBoardSettings{});
}

// m_error and m_refusal must be set together, since their equality is what marks the error as a
// refusal. The notice is dropped so that old good news does not reappear once the error is
// cleared.
void KanbanScreenState::refuse(const QString &text)
{
    m_notice.reset();
    m_error = text;
    m_refusal = m_error;
    Q_EMIT changed();
}

void KanbanScreenState::setRefreshMinutes(int minutes)
{
    // 0 switches the periodic read off; 25 becomes 20 and -3 becomes 0.
    m_refreshMinutes = qBound(0, minutes, 20);
    // The old timer goes before a new one is made, so two never tick side by side.
    delete m_refreshTimer;
    if (m_refreshMinutes > 0) {
        m_refreshTimer = new QTimer(this);
        m_refreshTimer->setObjectName(QStringLiteral("kanbanRefreshTimer"));
        // With the default minute of 60000 ms, 5 gives 300000 ms.
        m_refreshTimer->setInterval(m_refreshMinutes * m_minuteMs);
        connect(m_refreshTimer, &QTimer::timeout, this, [this] { tick(); });
        m_refreshTimer->start();
    }
    Q_EMIT changed();
}

// The card, lookups and client are taken by value and so live in the coroutine while the dialog is
// open; a read that replaces m_lookups meanwhile does not affect them.
QCoro::Task<void> KanbanScreenState::showCard(QWidget *host, std::shared_ptr<KanbanService> api, KanbanCard card,
                                              Rows lookups)
{
    co_await KanbanCardDialog::show(host, std::move(api), std::move(card), std::move(lookups));
}
