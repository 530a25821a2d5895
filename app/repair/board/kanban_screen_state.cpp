#include "repair/board/kanban_screen_state.h"

#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/board/card/kanban_card_dialog.h"
#include "repair/board/kanban_column_color_dialog.h"
#include "repair/records/kanban_kept_writes.h"
#include "repair/records/kanban_service.h"

#include <QDate>
#include <QTimer>
#include <QWidget>

namespace {
constexpr qint64 kanbanPeriodSeconds = 2592000; // 30 days
const QString kanbanCreateRetryNote =
    QStringLiteral("A próxima tentativa usa o mesmo identificador para não duplicar o cartão.");

QString kanbanIsoDay(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

KanbanScreenState::KanbanScreenState(QuenzorService *service, QuenzorSession session, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_cardOpener(&KanbanScreenState::showCard)
    , m_colorPicker(&KanbanColumnColorDialog::ask)
{
    const QDateTime now = Clock::now();
    m_fromDate = kanbanIsoDay(now.addSecs(-kanbanPeriodSeconds).date());
    m_toDate = kanbanIsoDay(now.date());
}

KanbanScreenState::~KanbanScreenState()
{
    close();
}

std::shared_ptr<KanbanService> KanbanScreenState::api()
{
    if (!m_api) {
        m_api = std::make_shared<KanbanService>(m_service, m_session);
    }
    return m_api;
}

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

bool KanbanScreenState::matches(const KanbanCard &card) const
{
    return KanbanBoardRules::matches(card, m_settings);
}

std::optional<KanbanBoard> KanbanScreenState::board(const QString &id) const
{
    for (const KanbanBoard &candidate : m_boards) {
        if (candidate.id() == id) {
            return candidate;
        }
    }
    return std::nullopt;
}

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
        m_lookups = rows;
        const Rows found = templates();
        m_template = found.isEmpty() ? QString() : found.first().value(QStringLiteral("Code"));
        if (m_template.isEmpty()) {
            m_loading = false;
            Q_EMIT changed();
            co_return;
        }
    } catch (...) {
        if (!self) {
            co_return;
        }
        m_loading = false;
        m_error = OfficeFailureText::describe(std::current_exception());
        Q_EMIT changed();
        co_return;
    }
    // A card made, moved or deleted, or a column's colour, that an earlier board or run left
    // unanswered is decided before the board is read: found on the board, settled; a move or
    // colour laid over another user's later change is refused and said, never sent over it.
    QStringList codes;
    for (const Row &row : templates()) {
        codes.append(row.value(QStringLiteral("Code")));
    }
    const QStringList cardWrites{QStringLiteral("Create"), QStringLiteral("Delete"), QStringLiteral("Move")};
    const KanbanKeptOutcome cards = co_await KanbanKeptWrites::decide(client, cardWrites, QStringLiteral("Card/"), codes);
    if (!self) {
        co_return;
    }
    const QStringList columnWrites{QStringLiteral("Column.Color")};
    const KanbanKeptOutcome columns =
        co_await KanbanKeptWrites::decide(client, columnWrites, QStringLiteral("Column/"), codes);
    if (!self) {
        co_return;
    }
    co_await load();
    if (!self) {
        co_return;
    }
    const QStringList said = cards.said + columns.said;
    if (!said.isEmpty() && !m_error) {
        // Said once over the board as it now is; a retry would not change it.
        m_error = said.join(QLatin1Char(' '));
        m_refusal = m_error;
        Q_EMIT changed();
    }
}

QCoro::Task<void> KanbanScreenState::load()
{
    if (m_template.isEmpty()) {
        co_return;
    }
    QPointer<KanbanScreenState> self(this);
    const std::shared_ptr<KanbanService> client = api();
    const int ticket = m_loads.start();
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    try {
        const QDate from = QDate::fromString(m_fromDate.trimmed(), Qt::ISODate);
        const QDate to = QDate::fromString(m_toDate.trimmed(), Qt::ISODate);
        if (!from.isValid() || !to.isValid() || from > to) {
            throw QuenzorException(QStringLiteral("Verifique o intervalo de datas."), QStringLiteral("SERVICE_ERROR"));
        }
        const Row fields{{QStringLiteral("Cards"), m_template},
                         {QStringLiteral("User"), m_session.user},
                         {QStringLiteral("Begin"), m_fromDate},
                         {QStringLiteral("End"), m_toDate},
                         {QStringLiteral("Open"), m_openOnly ? QStringLiteral("1") : QStringLiteral("0")},
                         {QStringLiteral("Agenda"), QStringLiteral("0")}};
        QList<KanbanBoard> boards = co_await client->boards(fields);
        if (!self || !m_loads.isLatest(ticket)) {
            co_return;
        }
        m_loading = false;
        applyBoards(std::move(boards));
    } catch (...) {
        if (!self || !m_loads.isLatest(ticket)) {
            co_return;
        }
        m_loading = false;
        m_error = OfficeFailureText::describe(std::current_exception());
        Q_EMIT changed();
    }
}

QCoro::Task<void> KanbanScreenState::create()
{
    if (m_busy || m_template.isEmpty()) {
        co_return;
    }
    QPointer<KanbanScreenState> self(this);
    const std::shared_ptr<KanbanService> client = api();
    m_busy = true;
    m_error.reset();
    if (!m_pendingId) {
        m_pendingId = KanbanService::newId();
    }
    const QString id = *m_pendingId;
    const QString operation = QStringLiteral("Create");
    const Row fields{{QStringLiteral("Cards"), m_template}};
    KanbanCard created = KanbanCard::local(id, QStringLiteral("Novo cartão"));
    // The card's creation is one action until answered: every try of it carries one request id,
    // and one left unanswered is sent again when the board opens next.
    // Kept before it goes, so that leaving the board while it runs does not forget it.
    const QString comId = m_createId.forFields(operation + QLatin1Char(' ') + id, fields);
    const QString kept = KanbanKeptWrites::cardRecord(id, operation, comId);
    QuenzorActionId sent = m_createId;
    KanbanKeptWrites::keep(*client, kept, operation, id, sent, comId, fields);
    Q_EMIT changed();
    try {
        co_await client->write(operation, id, fields, comId);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        sent.settle(failure, comId);
        KanbanKeptWrites::keep(*client, kept, operation, id, sent, comId, fields);
        if (self) {
            m_createId.settle(failure, comId);
            m_error = OfficeFailureText::describe(failure) + QLatin1Char('\n') + kanbanCreateRetryNote;
            m_busy = false;
            Q_EMIT changed();
        }
        co_return;
    }
    sent.confirm(comId);
    KanbanKeptWrites::keep(*client, kept, operation, id, sent, comId, fields);
    if (!self) {
        co_return;
    }
    m_createId.confirm(comId);
    m_pendingId.reset();
    m_busy = false;
    Q_EMIT changed();
    co_await open(std::move(created));
}

QCoro::Task<void> KanbanScreenState::open(KanbanCard card)
{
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
    m_dialogOpen = false;
    Q_EMIT changed();
    co_await load();
}

QCoro::Task<void> KanbanScreenState::move(KanbanCard card, KanbanBoard board)
{
    if (m_busy || card.boardId() == board.id()) {
        co_return;
    }
    if (!mayMove(card)) {
        m_error = QStringLiteral("Não tem permissão para mover este cartão: só quem o criou o pode fazer.");
        m_refusal = m_error;
        Q_EMIT changed();
        co_return;
    }
    // A full column takes no more cards; the board says so instead of asking the back end.
    if (const std::optional<QString> full = KanbanScreenState::fullColumnText(board)) {
        m_error = *full;
        m_refusal = m_error;
        Q_EMIT changed();
        co_return;
    }
    // The column it is in goes too: a move chosen before another user's is refused, not laid over it.
    const Row fields{{QStringLiteral("State"), board.id()}, {QStringLiteral("From"), card.boardId()}};
    co_await writeAndLoad(QStringLiteral("Move"), card.id(), fields);
}

bool KanbanScreenState::mayChange(const KanbanCard &card) const
{
    const QString creator = card.text("user").trimmed();
    return creator.isEmpty() || m_session.user.trimmed().isEmpty()
        || creator.compare(m_session.user.trimmed(), Qt::CaseInsensitive) == 0;
}

std::optional<QString> KanbanScreenState::fullColumnText(const KanbanBoard &board)
{
    bool limited = false;
    const int capacity = board.capacity().trimmed().toInt(&limited);
    const qsizetype held = board.cards().size();
    if (!limited || capacity <= 0 || held < capacity) {
        return std::nullopt;
    }
    return QStringLiteral("A coluna %1 está cheia (%2 de %3 cartões): liberte um lugar antes de mover.")
        .arg(board.title())
        .arg(held)
        .arg(capacity);
}

QCoro::Task<void> KanbanScreenState::changeBoardColor(KanbanBoard board)
{
    if (m_dialogOpen || m_busy) {
        co_return;
    }
    QPointer<KanbanScreenState> self(this);
    m_dialogOpen = true;
    Q_EMIT changed();
    std::optional<QString> colour;
    try {
        colour = co_await m_colorPicker(m_host, board);
    } catch (...) {
        // A dialog that went away gives no colour.
    }
    if (!self) {
        co_return;
    }
    m_dialogOpen = false;
    Q_EMIT changed();
    if (!colour || m_busy) {
        co_return;
    }
    const Row fields{{QStringLiteral("Cards"), m_template},
                     {QStringLiteral("Color"), *colour},
                     {QStringLiteral("Before"), KanbanKeptWrites::storedColor(board)}};
    co_await writeAndLoad(QStringLiteral("Column.Color"), board.id(), fields);
}

namespace {
// A column's colour is the column's; a move is its card's.
QString recordOf(const QString &operation, const QString &id, const QString &comId)
{
    return operation == u"Column.Color" ? QStringLiteral("Column/") + id
                                        : KanbanKeptWrites::cardRecord(id, operation, comId);
}
} // namespace

QCoro::Task<void> KanbanScreenState::writeAndLoad(QString operation, QString id, Row fields)
{
    QPointer<KanbanScreenState> self(this);
    const std::shared_ptr<KanbanService> client = api();
    m_busy = true;
    m_error.reset();
    Q_EMIT changed();
    // A move and a colour change are actions of their own, each with its id until answered.
    for (bool again = true; again;) {
        QuenzorActionId &writeId = m_writeIds[operation];
        const QString before = writeId.current();
        const QString comId = writeId.forFields(operation + QLatin1Char(' ') + id, fields);
        if (comId != before) {
            m_writeFields.insert(operation, fields);
        }
        // The held id is the first try's own write: it goes as it went (the back end applies it
        // once, or answers it as then), and the clerk's later choice follows under an id of its own.
        again = writeId.edited();
        const Row sending = again ? m_writeFields.value(operation) : fields;
        std::exception_ptr failure;
        try {
            co_await client->write(operation, id, sending, comId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            co_return;
        }
        if (failure) {
            QuenzorActionId &held = m_writeIds[operation];
            held.settle(failure, comId);
            KanbanKeptWrites::keep(*client, recordOf(operation, id, comId), operation, id, held, comId, sending);
            const QString text = OfficeFailureText::describe(failure);
            // Unanswered, it may have been applied: the board is read again so the card shows
            // where the back end has it, and the failure stays in view over it.
            if (held.current() == comId) {
                co_await load();
                if (!self) {
                    co_return;
                }
            }
            m_error = text;
            m_busy = false;
            Q_EMIT changed();
            co_return;
        }
        m_writeIds[operation].confirm(comId);
        KanbanKeptWrites::keep(*client, recordOf(operation, id, comId), operation, id, m_writeIds[operation], comId,
                               sending);
        if (again) {
            // The choice made since changes what the held write left.
            fields = KanbanKeptWrites::following(operation, sending, fields);
        }
    }
    co_await load();
    if (!self) {
        co_return;
    }
    m_busy = false;
    Q_EMIT changed();
}

QCoro::Task<void> KanbanScreenState::retry()
{
    if (m_lookups.isEmpty()) {
        co_await prepare();
    } else {
        co_await load();
    }
}

bool KanbanScreenState::tick()
{
    if (m_dialogOpen || m_loading || m_busy) {
        return false;
    }
    TaskRunner::run(this, load());
    return true;
}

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

void KanbanScreenState::setTemplate(const QString &code)
{
    m_template = code;
    Q_EMIT changed();
}

void KanbanScreenState::setFromDate(const QString &text)
{
    m_fromDate = text;
}

void KanbanScreenState::setToDate(const QString &text)
{
    m_toDate = text;
}

void KanbanScreenState::setOpenOnly(bool openOnly)
{
    m_openOnly = openOnly;
    Q_EMIT changed();
}

void KanbanScreenState::setSettings(const KanbanBoardSettings &settings)
{
    if (settings == m_settings) {
        return;
    }
    m_settings = settings;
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
    setSettings(KanbanBoardSettings{});
}

void KanbanScreenState::setRefreshMinutes(int minutes)
{
    m_refreshMinutes = qBound(0, minutes, 20);
    delete m_refreshTimer;
    if (m_refreshMinutes > 0) {
        m_refreshTimer = new QTimer(this);
        m_refreshTimer->setObjectName(QStringLiteral("kanbanRefreshTimer"));
        m_refreshTimer->setInterval(m_refreshMinutes * m_minuteMs);
        connect(m_refreshTimer, &QTimer::timeout, this, [this] { tick(); });
        m_refreshTimer->start();
    }
    Q_EMIT changed();
}

QCoro::Task<void> KanbanScreenState::showCard(QWidget *host, std::shared_ptr<KanbanService> api, KanbanCard card,
                                              Rows lookups)
{
    co_await KanbanCardDialog::show(host, std::move(api), std::move(card), std::move(lookups));
}
