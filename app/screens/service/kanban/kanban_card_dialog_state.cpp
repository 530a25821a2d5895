/*
 * Holds what a card's dialog shows and edits: the fields and their draft for the data tab, rows
 * for the others, and an error per tab. load reads a tab; save checks the draft and hands the
 * changes to perform, which writes them and reads the tab again. The coroutines may resume after
 * this object has been destroyed, so they test `self` and then gone() before touching members.
 * m_writing admits one write at a time, and m_loadingTabs one read per tab.
 */
#include "screens/service/kanban/kanban_card_dialog_state.h"

#include "services/quenzor_error_text.h"
#include "services/service/kanban_service.h"

#include <QPointer>

// m_waiting is read from m_card because the `card` argument has been moved from by then; m_card
// must therefore be declared before it in the class.
KanbanCardDialogState::KanbanCardDialogState(std::shared_ptr<KanbanService> client, KanbanCard card, Rows lookups,
                                             QObject *parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_card(std::move(card))
    , m_lookups(std::move(lookups))
    , m_waiting(m_card.text("Wait").toLower() == QLatin1String("yes"))
{
}

// The data tab, 0, gives an empty name because load reads it through fields() instead; tab 1 gives
// "Users".
QString KanbanCardDialogState::readOperation(int tab)
{
    static const char *const operations[] = {"", "Users", "Notes", "Files", "History", "Maps", "Links"};
    return tab > 0 && tab < tabCount ? QString::fromLatin1(operations[tab]) : QString();
}

QString KanbanCardDialogState::title(int tab)
{
    static const char *const titles[] = {"Data", "Users", "Notas", "Ficheiros", "Histórico", "Maps", "Link"};
    return tab >= 0 && tab < tabCount ? QString::fromUtf8(titles[tab]) : QString();
}

QString KanbanCardDialogState::user() const
{
    return m_client->session().user;
}

bool KanbanCardDialogState::canceled() const
{
    return m_card.text("Canceled").toLower() == QLatin1String("yes");
}

std::optional<Rows> KanbanCardDialogState::rows(int tab) const
{
    const auto found = m_rows.constFind(tab);
    return found == m_rows.cend() ? std::nullopt : std::optional<Rows>(*found);
}

std::optional<QString> KanbanCardDialogState::tabError(int tab) const
{
    const auto found = m_tabErrors.constFind(tab);
    return found == m_tabErrors.cend() ? std::nullopt : std::optional<QString>(*found);
}

bool KanbanCardDialogState::canSaveData() const
{
    return KanbanCardData::anyEditable(m_fields) && !m_waiting && !canceled() && !m_writing;
}

bool KanbanCardDialogState::canSave() const
{
    return m_tabIndex == data && canSaveData() && !m_card.canceled() && !loading(data);
}

void KanbanCardDialogState::setText(const QString &fieldId, const QString &text)
{
    // Ids the draft does not know are ignored. No signal follows an edit, so listeners are not
    // told of it here.
    if (!m_draft.texts.contains(fieldId) || m_draft.texts.value(fieldId) == text) {
        return;
    }
    m_draft.texts.insert(fieldId, text);
}

void KanbanCardDialogState::setTabIndex(int tab)
{
    m_tabIndex = qBound(0, tab, tabCount - 1);
    Q_EMIT stateChanged();
}

QCoro::Task<void> KanbanCardDialogState::load(int tab, bool force)
{
    if (tab < 0 || tab >= tabCount || m_loadingTabs.contains(tab)) {
        co_return;
    }
    // Data counts as read once it has fields, so an empty reply is fetched again next time;
    // another tab counts as read even with zero rows.
    const bool read = tab == data ? !m_fields.isEmpty() : m_rows.contains(tab);
    if (read && !force) {
        co_return;
    }
    QPointer<KanbanCardDialogState> self(this);
    // The local copy keeps the service alive for the whole call, even if this object goes away
    // meanwhile.
    const std::shared_ptr<KanbanService> client = m_client;
    const QString id = m_card.id();
    m_loadingTabs.insert(tab);
    m_tabErrors.remove(tab);
    Q_EMIT stateChanged();
    try {
        if (tab == data) {
            QList<KanbanField> fields = co_await client->fields(id);
            if (!self || gone()) {
                co_return;
            }
            m_fields = std::move(fields);
            // The draft starts over from the fields just read, so a forced read of the data tab
            // discards unsaved edits.
            m_draft = KanbanDataDraft::fromFields(m_fields);
            m_inputErrors.clear();
            ++m_fieldsGeneration;
        } else {
            const QString operation = readOperation(tab);
            Rows rows = co_await client->call(operation, id);
            if (!self || gone()) {
                co_return;
            }
            m_rows.insert(tab, std::move(rows));
        }
    } catch (...) {
        if (!self || gone()) {
            co_return;
        }
        // Rows or fields from an earlier read stay in place beside the error, which the next read
        // of this tab clears.
        m_tabErrors.insert(tab, QuenzorErrorText::forDisplay(std::current_exception()));
    }
    m_loadingTabs.remove(tab);
    Q_EMIT stateChanged();
}

// The arguments are taken by value because the coroutine still needs them after it has suspended,
// when a caller's temporaries may be gone.
QCoro::Task<bool> KanbanCardDialogState::perform(QString operation, Row fields, int tab)
{
    if (m_writing) {
        co_return false;
    }
    QPointer<KanbanCardDialogState> self(this);
    const std::shared_ptr<KanbanService> client = m_client;
    m_writing = true;
    m_errorText.reset();
    Q_EMIT stateChanged();
    try {
        co_await client->write(operation, m_card.id(), fields);
    } catch (...) {
        if (self && !gone()) {
            m_errorText = QuenzorErrorText::forDisplay(std::current_exception());
            m_writing = false;
            Q_EMIT stateChanged();
        }
        co_return false;
    }
    if (!self || gone()) {
        co_return false;
    }
    // Set as soon as the write succeeds, so it holds even if the read that follows fails; such a
    // failure is kept as the tab's error and the result is still true.
    m_changed = true;
    // m_writing stays set during this read, so no other write starts until the tab has been
    // refreshed.
    co_await load(tab, true);
    if (!self || gone()) {
        co_return true;
    }
    m_writing = false;
    Q_EMIT stateChanged();
    co_return true;
}

QCoro::Task<KanbanCardDialogState::SaveResult> KanbanCardDialogState::save()
{
    if (m_writing || m_fields.isEmpty()) {
        co_return SaveResult::refused;
    }
    const KanbanSaveCheck check = KanbanCardData::checkSave(m_fields, m_draft);
    m_inputErrors = check.inputErrors;
    // Input errors stop the save before the draft is touched. Past this point the checked draft
    // replaces it, even when a message then refuses the save.
    if (!check.inputErrors.isEmpty()) {
        Q_EMIT stateChanged();
        co_return SaveResult::refused;
    }
    m_draft = check.draft;
    if (check.message) {
        m_errorText = check.message;
        Q_EMIT stateChanged();
        co_return SaveResult::refused;
    }
    Q_EMIT stateChanged();
    if (check.empty()) {
        // Kept apart from a refusal so that a caller such as toggleHold can carry on when there
        // was nothing to write.
        co_return SaveResult::nothing;
    }
    const Row fields{{QStringLiteral("Values"), check.changes}};
    const bool saved = co_await perform(QStringLiteral("Save"), fields, data);
    co_return saved ? SaveResult::saved : SaveResult::refused;
}

QCoro::Task<void> KanbanCardDialogState::saveFromButton()
{
    co_await save();
}

QCoro::Task<void> KanbanCardDialogState::toggleHold(bool wait)
{
    if (m_writing) {
        co_return;
    }
    QPointer<KanbanCardDialogState> self(this);
    // A hold re-reads the fields, which would drop edits not yet saved: they go first.
    if (KanbanCardData::changes(m_fields, m_draft) != QLatin1String(KanbanCardData::noChanges)) {
        const SaveResult saved = co_await save();
        // A refused save ends the hold request too, leaving the edits and the hold state as they
        // were.
        if (!self || gone() || saved == SaveResult::refused) {
            co_return;
        }
    }
    const Row fields{{QStringLiteral("Wait"), wait ? QStringLiteral("1") : QStringLiteral("0")}};
    const bool done = co_await perform(QStringLiteral("Wait"), fields, data);
    if (done && self && !gone()) {
        // Changed after the write succeeded, and by hand, because perform reads the fields again
        // but does not update m_card.
        m_waiting = wait;
        Q_EMIT stateChanged();
    }
}
