#include "repair/board/kanban_board_writes.h"

#include "core/errors/office_failure_text.h"
#include "repair/board/kanban_column_color_dialog.h"
#include "repair/board/kanban_screen_state.h"
#include "repair/records/kanban_kept_writes.h"
#include "repair/records/kanban_service.h"

namespace {
const QString kanbanCreateRetryNote =
    QStringLiteral("A próxima tentativa usa o mesmo identificador para não duplicar o cartão.");

// A column's colour is the column's; a move is its card's.
QString recordOf(const QString &operation, const QString &id, const QString &comId)
{
    return operation == u"Column.Color" ? QStringLiteral("Column/") + id
                                        : KanbanKeptWrites::cardRecord(id, operation, comId);
}
} // namespace

KanbanBoardWrites::KanbanBoardWrites(KanbanScreenState &board)
    : m_board(board)
    , m_colorPicker(&KanbanColumnColorDialog::ask)
{
}

bool KanbanBoardWrites::mayChange(const KanbanCard &card) const
{
    const QString creator = card.text("user").trimmed();
    const QString user = m_board.m_session.user.trimmed();
    return creator.isEmpty() || user.isEmpty() || creator.compare(user, Qt::CaseInsensitive) == 0;
}

std::optional<QString> KanbanBoardWrites::fullColumnText(const KanbanBoard &board)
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

QCoro::Task<std::optional<KanbanKeptOutcome>> KanbanBoardWrites::decideKept(QPointer<KanbanScreenState> board,
                                                                      std::shared_ptr<KanbanService> client,
                                                                      QStringList codes)
{
    const QStringList cardWrites{QStringLiteral("Create"), QStringLiteral("Delete"), QStringLiteral("Move")};
    const KanbanKeptOutcome cards =
        co_await KanbanKeptWrites::decide(client, cardWrites, QStringLiteral("Card/"), codes);
    if (!board) {
        co_return std::nullopt;
    }
    const QStringList columnWrites{QStringLiteral("Column.Color")};
    const KanbanKeptOutcome columns =
        co_await KanbanKeptWrites::decide(client, columnWrites, QStringLiteral("Column/"), codes);
    if (!board) {
        co_return std::nullopt;
    }
    KanbanKeptOutcome both;
    both.answered = cards.answered || columns.answered;
    both.done = cards.done + columns.done;
    both.said = cards.said + columns.said;
    co_return both;
}

QCoro::Task<void> KanbanBoardWrites::create()
{
    KanbanScreenState &state = m_board;
    const QString templateCode = state.query().templateCode();
    if (state.m_busy || templateCode.isEmpty()) {
        co_return;
    }
    QPointer<KanbanScreenState> self(&state);
    const std::shared_ptr<KanbanService> client = state.api();
    state.m_busy = true;
    state.m_error.reset();
    if (!m_pendingId) {
        m_pendingId = KanbanService::newId();
    }
    const QString id = *m_pendingId;
    const QString operation = QStringLiteral("Create");
    const Row fields{{QStringLiteral("Cards"), templateCode}};
    KanbanCard created = KanbanCard::local(id, QStringLiteral("Novo cartão"));
    // The card's creation is one action until answered: every try of it carries one request id,
    // and one left unanswered is sent again when the board opens next.
    // Kept before it goes, so that leaving the board while it runs does not forget it.
    const QString comId = m_createId.forFields(operation + QLatin1Char(' ') + id, fields);
    const QString kept = KanbanKeptWrites::cardRecord(id, operation, comId);
    QuenzorActionId sent = m_createId;
    KanbanKeptWrites::keep(*client, kept, operation, id, sent, comId, fields);
    Q_EMIT state.changed();
    try {
        co_await client->write(operation, id, fields, comId);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        sent.settle(failure, comId);
        KanbanKeptWrites::keep(*client, kept, operation, id, sent, comId, fields);
        if (self) {
            m_createId.settle(failure, comId);
            state.m_error = OfficeFailureText::describe(failure) + QLatin1Char('\n') + kanbanCreateRetryNote;
            state.m_busy = false;
            Q_EMIT state.changed();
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
    state.m_busy = false;
    Q_EMIT state.changed();
    co_await state.open(std::move(created));
}

QCoro::Task<void> KanbanBoardWrites::move(KanbanCard card, KanbanBoard board)
{
    KanbanScreenState &state = m_board;
    if (state.m_busy || card.boardId() == board.id()) {
        co_return;
    }
    if (!mayMove(card)) {
        state.refuse(QStringLiteral("Não tem permissão para mover este cartão: só quem o criou o pode fazer."));
        co_return;
    }
    // A full column takes no more cards; the board says so instead of asking the back end.
    if (const std::optional<QString> full = fullColumnText(board)) {
        state.refuse(*full);
        co_return;
    }
    // The column it is in goes too: a move chosen before another user's is refused, not laid over it.
    const Row fields{{QStringLiteral("State"), board.id()}, {QStringLiteral("From"), card.boardId()}};
    co_await writeAndLoad(QStringLiteral("Move"), card.id(), fields);
}

QCoro::Task<void> KanbanBoardWrites::changeBoardColor(KanbanBoard board)
{
    KanbanScreenState &state = m_board;
    if (state.m_dialogOpen || state.m_busy) {
        co_return;
    }
    QPointer<KanbanScreenState> self(&state);
    state.m_dialogOpen = true;
    Q_EMIT state.changed();
    std::optional<QString> colour;
    try {
        colour = co_await m_colorPicker(state.m_host, board);
    } catch (...) {
        // A dialog that went away gives no colour.
    }
    if (!self) {
        co_return;
    }
    state.m_dialogOpen = false;
    Q_EMIT state.changed();
    if (!colour || state.m_busy) {
        co_return;
    }
    const Row fields{{QStringLiteral("Cards"), state.query().templateCode()},
                     {QStringLiteral("Color"), *colour},
                     {QStringLiteral("Before"), KanbanKeptWrites::storedColor(board)}};
    co_await writeAndLoad(QStringLiteral("Column.Color"), board.id(), fields);
}

QCoro::Task<void> KanbanBoardWrites::writeAndLoad(QString operation, QString id, Row fields)
{
    KanbanScreenState &state = m_board;
    QPointer<KanbanScreenState> self(&state);
    const std::shared_ptr<KanbanService> client = state.api();
    state.m_busy = true;
    state.m_error.reset();
    Q_EMIT state.changed();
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
                co_await state.load();
                if (!self) {
                    co_return;
                }
            }
            state.m_error = text;
            state.m_busy = false;
            Q_EMIT state.changed();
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
    co_await state.load();
    if (!self) {
        co_return;
    }
    state.m_busy = false;
    Q_EMIT state.changed();
}
