/*
 * Keeps the state of one card's dialog and runs its reads and writes as coroutines, telling the
 * widgets through stateChanged(). load() reads a tab, and its first run also settles writes kept
 * from an earlier opening. The tab actions build their fields from m_inputs and hand them to
 * perform(), which sends them under an action id through send() and then reads the tab again;
 * save() and toggleHold() take the same path for the Data tab, while deleteCard() calls send()
 * directly with an id of its own. m_writing lets one write run at a time. After a wait the code
 * checks that the object still exists and was not closed before it shows a result.
 */
#include "repair/board/card/kanban_card_dialog_state.h"

#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "platform/plugins/plugin_registry.h"
#include "platform/plugins/url_launcher.h"
#include "repair/board/card/kanban_tab_actions.h"
#include "repair/records/kanban_kept_writes.h"
#include "repair/records/kanban_service.h"

#include <QPointer>

namespace {
// The card's own writes sent again when it opens (a deletion is the board's: a card that is gone
// is not opened again).
QStringList cardWrites()
{
    // Apart from "Move", these are the names the methods below pass to perform(), which keeps an
    // unanswered write under that same name; a new kind of write needs its name here to be sent
    // again.
    return {QStringLiteral("Move"),     QStringLiteral("Save"),       QStringLiteral("Wait"),
            QStringLiteral("Maps.Save"), QStringLiteral("Note.Add"),   QStringLiteral("Note.React"),
            QStringLiteral("File.Add"),  QStringLiteral("File.Delete"), QStringLiteral("Link.Add"),
            QStringLiteral("Link.Delete"), QStringLiteral("User.Add"), QStringLiteral("User.Delete")};
}
} // namespace

// `client` must not be null, as its session is read at once. m_waiting is worked out from m_card
// and not from the moved-from parameter, which relies on m_card being declared before it in the
// class.
KanbanCardDialogState::KanbanCardDialogState(std::shared_ptr<KanbanService> client, KanbanCard card, Rows lookups,
                                             QObject *parent)
    : QObject(parent)
    , m_client(std::move(client))
    , m_card(std::move(card))
    , m_lookups(std::move(lookups))
    , m_waiting(m_card.text("Wait").toLower() == QLatin1String("yes"))
{
    // Notes go to the signed-in user until another is chosen; the users tab starts on that user too.
    m_inputs.recipient = m_client->session().user;
    m_inputs.selectedUser = m_client->session().user;
}

QString KanbanCardDialogState::readOperation(int tab)
{
    // In the order of enum Tab, as the tab number is the index: maps is 5 and gives "Maps". The
    // first slot only keeps the place of the Data tab, which is read through fields() instead.
    static const char *const operations[] = {"", "Users", "Notes", "Files", "History", "Maps", "Links"};
    return tab > 0 && tab < tabCount ? QString::fromLatin1(operations[tab]) : QString();
}

QString KanbanCardDialogState::title(int tab)
{
    // Same order as enum Tab. Decoded as UTF-8 because of the accent in "Histórico", unlike the
    // plain Latin-1 operation names above.
    static const char *const titles[] = {"Dados", "Utilizadores", "Notas", "Ficheiros", "Histórico", "Mapa", "Links"};
    return tab >= 0 && tab < tabCount ? QString::fromUtf8(titles[tab]) : QString();
}

QString KanbanCardDialogState::user() const
{
    return m_client->session().user;
}

// Compares without regard to case, so "Yes" and "YES" both count; another text, or none, means not
// canceled.
bool KanbanCardDialogState::canceled() const
{
    return m_card.text("Canceled").toLower() == QLatin1String("yes");
}

// No value means the tab was not read yet, while an empty list means it was read and holds
// nothing. After a failed new read the rows of the earlier one are still returned.
std::optional<Rows> KanbanCardDialogState::rows(int tab) const
{
    const auto found = m_rows.constFind(tab);
    return found == m_rows.cend() ? std::nullopt : std::optional<Rows>(*found);
}

// Lasts until the next read of that tab starts, since load() removes it first.
std::optional<QString> KanbanCardDialogState::tabError(int tab) const
{
    const auto found = m_tabErrors.constFind(tab);
    return found == m_tabErrors.cend() ? std::nullopt : std::optional<QString>(*found);
}

// A card on hold or canceled, a running write, or a creator other than the signed-in user each
// block saving, as does a card without one editable field.
bool KanbanCardDialogState::canSaveData() const
{
    return KanbanCardData::anyEditable(m_fields) && !m_waiting && !canceled() && !m_writing && mayChange();
}

// Adds to canSaveData() that the Data tab is the one shown and is not being read: a read that ends
// replaces the fields and the draft.
bool KanbanCardDialogState::canSave() const
{
    return m_tabIndex == data && canSaveData() && !m_card.canceled() && !loading(data);
}

void KanbanCardDialogState::setText(const QString &fieldId, const QString &text)
{
    // An id that did not come with the fields is ignored, so the draft holds only fields that were
    // read. No stateChanged() is sent for a changed text; a caller whose display depends on it has
    // to refresh it.
    if (!m_draft.texts.contains(fieldId) || m_draft.texts.value(fieldId) == text) {
        return;
    }
    m_draft.texts.insert(fieldId, text);
}

void KanbanCardDialogState::setTabIndex(int tab)
{
    // Out-of-range numbers go to the nearest tab: -1 becomes 0 and 9 becomes 6. Choosing a tab
    // does not read it; that takes a call to load().
    const int chosen = qBound(0, tab, tabCount - 1);
    // A message about another tab's action is no longer true of what is shown.
    if (chosen != m_tabIndex && !m_writing) {
        // With the error gone, a notice that was waiting behind it shows, as noticeText() gives
        // way only to an error.
        m_errorText.reset();
    }
    m_tabIndex = chosen;
    Q_EMIT stateChanged();
}

QCoro::Task<void> KanbanCardDialogState::load(int tab, bool force)
{
    // A tab whose read is running is left alone even with `force`, so two answers never compete
    // for the same rows.
    if (tab < 0 || tab >= tabCount || m_loadingTabs.contains(tab)) {
        co_return;
    }
    // The Data tab counts as read once it has fields, so an answer without any is asked for again.
    // Another tab counts as read once it has an entry, even an empty one.
    const bool read = tab == data ? !m_fields.isEmpty() : m_rows.contains(tab);
    if (read && !force) {
        co_return;
    }
    // Taken before the first wait, because the dialog may be deleted while the coroutine is
    // suspended. The QPointer then turns null, and the copied client keeps the service alive for
    // the call under way.
    QPointer<KanbanCardDialogState> self(this);
    const std::shared_ptr<KanbanService> client = m_client;
    const QString id = m_card.id();
    // Marked before the first wait, so that a second call for this tab finds it and returns.
    m_loadingTabs.insert(tab);
    m_tabErrors.remove(tab);
    Q_EMIT stateChanged();
    // A write of this card left unanswered goes first, so that what is read holds it.
    if (!m_keptResent) {
        // Set before the wait, not after it: another tab's load started meanwhile would otherwise
        // send the same kept writes a second time.
        m_keptResent = true;
        // Card 57 gives "Card/57". The same key finds the kept writes here and the kept deletion
        // below.
        const QString record = QStringLiteral("Card/") + id;
        QStringList codes;
        for (const Row &row : m_lookups) {
            if (row.value(QStringLiteral("Kind")) == u"Template") {
                codes.append(row.value(QStringLiteral("Code")));
            }
        }
        const KanbanKeptOutcome kept = co_await KanbanKeptWrites::decide(client, cardWrites(), record, codes);
        if (!self || gone()) {
            co_return;
        }
        // A kept write answered now counts as a change of this opening, even if the operator then
        // only looks at the card.
        m_changed = m_changed || kept.answered;
        // A kept write done, refused or still unanswered is said, never dropped in silence; done
        // alone is good news.
        if (!kept.said.isEmpty()) {
            // Put together as one error, what needs attention first: "A" said and "B" done reads
            // "A B".
            m_errorText = (kept.said + kept.done).join(QLatin1Char(' '));
        } else if (!kept.done.isEmpty()) {
            m_noticeText = kept.done.join(QLatin1Char(' '));
        }
        // A deletion left unanswered is offered: "Eliminar" confirms it under the id it went with.
        const std::optional<OutboxWrite> deletion =
            KanbanKeptWrites::outbox(*client).forRecord(QStringLiteral("Delete"), record);
        if (deletion) {
            // With the earlier id restored, take() in deleteCard() hands out that id again instead
            // of starting a new deletion.
            m_deleteId.restore(deletion->comId, QString(), QString());
            m_errorText = QStringLiteral("A eliminação deste cartão ficou sem resposta e pode já estar feita. "
                                         "\"Eliminar\" confirma-a sem a repetir.");
        }
    }
    try {
        if (tab == data) {
            QList<KanbanField> fields = co_await client->fields(id);
            if (!self || gone()) {
                co_return;
            }
            m_fields = std::move(fields);
            // The draft starts over from the fields just read, so texts typed and not saved are
            // lost on each Data read. Fields, draft and input errors change together, with no wait
            // between them, and the new generation tells the tab to rebuild.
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
            if (tab == maps) {
                // Overwrites the address and coordinates typed on the map tab with the stored
                // ones, after a forced read as well.
                fillPlace();
            }
        }
    } catch (...) {
        if (!self || gone()) {
            co_return;
        }
        // Only the error is recorded. Rows or fields of an earlier read stay as they were, so a
        // failed refresh loses nothing.
        m_tabErrors.insert(tab, OfficeFailureText::describe(std::current_exception()));
    }
    m_loadingTabs.remove(tab);
    Q_EMIT stateChanged();
}

// Sends one write of the card under `comId`. On a failure `id` is settled (kept when the write
// may have been applied), the failure is shown and the result is false.
QCoro::Task<bool> KanbanCardDialogState::send(QuenzorActionId *id, QString operation, Row fields, QString comId)
{
    QPointer<KanbanCardDialogState> self(this);
    const std::shared_ptr<KanbanService> client = m_client;
    const QString card = m_card.id();
    // m_saveSecret keeps its value from the last save, so it is asked only for "Save"; a note sent
    // later must not be taken for a secret one.
    const bool secret = operation == u"Save" && m_saveSecret;
    try {
        co_await client->write(operation, card, fields, comId);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        QString notKept;
        if (self) {
            // Done even when the dialog has closed, as long as the object lives, so that an
            // unanswered write is still kept. `id` points to a member of this object and must not
            // be touched once `self` is null. settle() comes first because keep() is given the id
            // in its settled state.
            id->settle(failure, comId);
            notKept = KanbanKeptWrites::keep(*client, KanbanKeptWrites::cardRecord(card, operation, comId), operation,
                                             card, *id, comId, fields, secret);
            // Kept on disk, it comes back with the card: leaving then loses nothing to ask about.
            const bool onDisk = id->held() && id->current() == comId && notKept.isEmpty() && !secret;
            if (onDisk && operation == u"Save") {
                m_keptSave = fields.value(QStringLiteral("Values"));
            } else if (onDisk && operation == u"Note.Add") {
                m_keptNote = fields.value(QStringLiteral("Message")).trimmed();
            }
        }
        if (self && !gone()) {
            m_errorText = OfficeFailureText::describe(failure) + (notKept.isEmpty() ? QString() : QLatin1Char(' ') + notKept);
            // A failed write frees the dialog here, so callers that get false do not clear
            // m_writing themselves.
            m_writing = false;
            Q_EMIT stateChanged();
        }
        co_return false;
    }
    // m_writing is still on at this point: perform() clears it after the new read, deleteCard()
    // once it has confirmed the id.
    co_return true;
}

QCoro::Task<bool> KanbanCardDialogState::perform(QString operation, Row fields, int tab)
{
    // Refused without a message, which leaves the texts of the running write alone. The flag goes
    // on before the first wait, so a second click cannot get past this check.
    if (m_writing) {
        co_return false;
    }
    QPointer<KanbanCardDialogState> self(this);
    m_writing = true;
    m_errorText.reset();
    m_noticeText.reset();
    Q_EMIT stateChanged();
    bool offered = false;
    for (bool again = true; again;) {
        const QString before = m_writeId.current();
        const QString comId = m_writeId.forFields(operation + QLatin1Char(' ') + m_card.id(), fields);
        if (comId != before) {
            // A new id means a new write, whose values are remembered. When the id stays the same
            // this is a retry, and m_writeFields must go on holding what was sent first.
            m_writeFields = fields;
        }
        const bool edited = m_writeId.edited();
        const KanbanTabActions::Retry retry = KanbanTabActions::retryOf(operation);
        // The answer to a retry may be the first try's, given before the edits since. A write by
        // key goes once more as the clerk has it now; the held id is the first try's own write
        // otherwise, so it goes as it went: another row is another action after it, and an
        // addition edited since is offered to the clerk instead of being made a second time.
        const Row sending = edited ? m_writeFields : fields;
        // Example: a save of "A" got no answer and the clerk has since typed "B". The first pass
        // sends "A" under the held id; once that is confirmed, a second pass sends "B" under a new
        // one. For an offered addition there is no second pass, and "B" stays in its input.
        again = edited && retry != KanbanTabActions::Retry::offered;
        offered = edited && retry == KanbanTabActions::Retry::offered;
        const bool sent = co_await send(&m_writeId, operation, sending, comId);
        if (!sent && self && !gone() && m_writeId.held() && tab != data) {
            // It may have been applied: the list shows what is stored, not what was read before
            // (the data tab keeps what was typed).
            const std::optional<QString> said = m_errorText;
            co_await load(tab, true);
            if (self && !gone()) {
                // The text is put back because it can change during the read: switching tabs
                // clears it, for one.
                m_errorText = said;
                Q_EMIT stateChanged();
            }
        }
        if (!sent || !self || gone()) {
            co_return false;
        }
        // Confirmed before keep() is called, since keep() is given the id and has to see it as
        // settled.
        m_writeId.confirm(comId);
        KanbanKeptWrites::keep(*m_client, KanbanKeptWrites::cardRecord(m_card.id(), operation, comId), operation,
                               m_card.id(), m_writeId, comId, sending, operation == u"Save" && m_saveSecret);
    }
    m_changed = true;
    // m_writing stays on during this read, so no other write starts until the tab shows the
    // result. If the read fails, the tab shows its own error and the write still counts as done.
    co_await load(tab, true);
    if (offered && self && !gone()) {
        // What was typed since stays in its input, to be added as a new one if the clerk wants.
        m_errorText = KanbanTabActions::offeredText(operation);
        m_writing = false;
        Q_EMIT stateChanged();
        // False although the first version was applied: addNote(), addFile() and addLink() clear
        // their inputs only on true, and here the edited text has to remain.
        co_return false;
    }
    if (!self || gone()) {
        co_return true;
    }
    m_writing = false;
    Q_EMIT stateChanged();
    co_return true;
}

bool KanbanCardDialogState::mayChange() const
{
    // Spaces around the names and upper or lower case do not matter: " OP7 " and "op7" are the
    // same user. An unknown signed-in user is let through too, like a card without a creator.
    const QString creator = m_card.text("user").trimmed();
    return creator.isEmpty() || user().trimmed().isEmpty() || creator.compare(user().trimmed(), Qt::CaseInsensitive) == 0;
}

QCoro::Task<bool> KanbanCardDialogState::deleteCard()
{
    if (m_writing) {
        co_return false;
    }
    QPointer<KanbanCardDialogState> self(this);
    const QString label = m_card.label().isEmpty() ? QStringLiteral("este cartão") : QStringLiteral("\"%1\"").arg(m_card.label());
    const bool yes = co_await confirmed(QStringLiteral("Eliminar %1? As notas, os ficheiros e o histórico do cartão "
                                                       "também são eliminados.")
                                            .arg(label));
    // m_writing is looked at again because another write may have started while the question was
    // open.
    if (!self || gone() || !yes || m_writing) {
        co_return false;
    }
    m_writing = true;
    m_errorText.reset();
    m_noticeText.reset();
    // "Eliminar" pressed again after an unanswered try is the same deletion.
    const QString comId = m_deleteId.take();
    Q_EMIT stateChanged();
    const bool sent = co_await send(&m_deleteId, QStringLiteral("Delete"), Row(), comId);
    // send() has already shown the failure and cleared m_writing, and the id keeps its state for
    // the next press.
    if (!sent) {
        co_return false;
    }
    if (!self) {
        // The deletion is confirmed even though the dialog is gone, so the answer is still true;
        // no member may be used here.
        co_return true;
    }
    m_deleteId.confirm(comId);
    const QString deleted = QStringLiteral("Delete");
    KanbanKeptWrites::keep(*m_client, KanbanKeptWrites::cardRecord(m_card.id(), deleted, comId), deleted, m_card.id(),
                           m_deleteId, comId, Row());
    if (gone()) {
        co_return true;
    }
    m_changed = true;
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
    // Replaces the earlier errors as a whole, so the mark on an input corrected since then goes
    // away.
    m_inputErrors = check.inputErrors;
    if (!check.inputErrors.isEmpty()) {
        Q_EMIT stateChanged();
        co_return SaveResult::refused;
    }
    // Trimmed as it is sent; the amounts stay in the office's way of writing them.
    m_draft = KanbanCardData::shown(m_fields, check.draft);
    if (check.message) {
        m_errorText = check.message;
        Q_EMIT stateChanged();
        co_return SaveResult::refused;
    }
    Q_EMIT stateChanged();
    if (check.empty()) {
        // Nothing to send is not a refusal: toggleHold() goes on after it, while it stops on
        // `refused`.
        co_return SaveResult::nothing;
    }
    const Row fields{{QStringLiteral("Values"), check.changes}};
    // Set before perform(), because send() and keep() read it to decide how the values may be
    // stored. No wait lies between the m_writing check above and this line, so it cannot change
    // under a save that is still running.
    m_saveSecret = check.secret;
    const bool saved = co_await perform(QStringLiteral("Save"), fields, data);
    co_return saved ? SaveResult::saved : SaveResult::refused;
}

QCoro::Task<void> KanbanCardDialogState::saveFromButton()
{
    // The result can be dropped: save() has already put its errors where the tab and the message
    // line read them.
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
        if (!self || gone() || saved == SaveResult::refused) {
            co_return;
        }
    }
    // With the state it was read in: one laid over another user's later change is refused.
    const Row fields{{QStringLiteral("Wait"), wait ? QStringLiteral("1") : QStringLiteral("0")},
                     {QStringLiteral("From"), m_waiting ? QStringLiteral("1") : QStringLiteral("0")}};
    // Putting a free card on hold sends Wait 1 and From 0; releasing it sends Wait 0 and From 1.
    const bool done = co_await perform(QStringLiteral("Wait"), fields, data);
    if (done && self && !gone()) {
        // Set by hand after the confirmation, since perform() reads only the fields again and
        // m_card keeps the hold it was opened with.
        m_waiting = wait;
        Q_EMIT stateChanged();
    }
}

// X is taken as the latitude and Y as the longitude, the same pairing saveMaps() relies on.
// Without a stored row, or without these columns, both become "0".
void KanbanCardDialogState::fillPlace()
{
    const Rows rows = m_rows.value(maps);
    const Row first = rows.isEmpty() ? Row() : rows.first();
    m_inputs.address = first.value(QStringLiteral("Morada"));
    m_inputs.latitude = first.value(QStringLiteral("X"), QStringLiteral("0"));
    m_inputs.longitude = first.value(QStringLiteral("Y"), QStringLiteral("0"));
    m_inputs.mapAddress = KanbanTabActions::mapAddressFor(m_inputs.address);
}

void KanbanCardDialogState::showTypedAddress()
{
    // Takes the address exactly as typed, without mapAddressFor(), and saves nothing; the next
    // read of the map tab replaces it.
    m_inputs.mapAddress = m_inputs.address;
    Q_EMIT stateChanged();
}

QCoro::Task<bool> KanbanCardDialogState::confirmed(QString question)
{
    // A local copy, because the question can stay open for long: the function object and what it
    // captured must outlive the wait even if this object is deleted meanwhile.
    const Confirm confirm = m_confirm;
    if (!confirm) {
        co_return false;
    }
    QPointer<KanbanCardDialogState> self(this);
    const bool yes = co_await confirm(question);
    // A yes that arrives after the dialog has closed counts as no.
    co_return yes && self && !gone();
}

QCoro::Task<void> KanbanCardDialogState::deleteRow(QString operation, std::optional<Row> fields, QString question, int tab)
{
    // Checked before asking, so no question appears for a row that cannot be sent or during
    // another write. A write started while the question is open is caught by perform().
    if (!fields || m_writing) {
        co_return;
    }
    QPointer<KanbanCardDialogState> self(this);
    const bool yes = co_await confirmed(question);
    if (!yes || !self) {
        co_return;
    }
    co_await perform(operation, *fields, tab);
}

QCoro::Task<void> KanbanCardDialogState::addUser()
{
    if (m_inputs.selectedUser.isEmpty()) {
        co_return;
    }
    // The chosen user and the co-owner mark stay as they are afterwards; only notes, files and
    // links clear their inputs.
    const Row fields = KanbanTabActions::userAdd(m_inputs.selectedUser, m_inputs.coOwner);
    co_await perform(QStringLiteral("User.Add"), fields, users);
}

QCoro::Task<void> KanbanCardDialogState::deleteUser(Row row)
{
    co_await deleteRow(QStringLiteral("User.Delete"), KanbanTabActions::userDelete(row),
                       QStringLiteral("Remover este utilizador do cartão?"), users);
}

QCoro::Task<void> KanbanCardDialogState::addNote()
{
    // A note of spaces alone sends nothing and shows no message.
    if (m_inputs.noteText.trimmed().isEmpty()) {
        co_return;
    }
    QPointer<KanbanCardDialogState> self(this);
    const Row fields = KanbanTabActions::noteAdd(m_inputs.recipient, m_inputs.noteText);
    const bool done = co_await perform(QStringLiteral("Note.Add"), fields, notes);
    // The text goes only after a confirmed write, so after a failure it is still there to be sent
    // again under the same id.
    if (done && self && !gone()) {
        m_inputs.noteText.clear();
        Q_EMIT stateChanged();
    }
}

QCoro::Task<void> KanbanCardDialogState::react(Row row, bool like)
{
    const std::optional<Row> fields = KanbanTabActions::noteReact(row, like);
    // Unlike the deletions, a reaction goes without a question.
    if (fields) {
        co_await perform(QStringLiteral("Note.React"), *fields, notes);
    }
}

QCoro::Task<void> KanbanCardDialogState::addFile()
{
    // A description alone is not enough; without a picked file nothing is sent.
    if (!m_inputs.pickedFile) {
        co_return;
    }
    QPointer<KanbanCardDialogState> self(this);
    const Row fields = KanbanTabActions::fileAdd(*m_inputs.pickedFile, m_inputs.fileDescription);
    const bool done = co_await perform(QStringLiteral("File.Add"), fields, files);
    if (done && self && !gone()) {
        m_inputs.pickedFile.reset();
        m_inputs.fileDescription.clear();
        Q_EMIT stateChanged();
    }
}

QCoro::Task<void> KanbanCardDialogState::deleteFile(Row row)
{
    co_await deleteRow(QStringLiteral("File.Delete"), KanbanTabActions::fileDelete(row),
                       QStringLiteral("Eliminar o ficheiro do cartão?"), files);
}

QCoro::Task<void> KanbanCardDialogState::saveMaps()
{
    // Coordinates out of range never leave the dialog.
    if (const std::optional<QString> wrong = KanbanTabActions::coordinatesError(m_inputs.latitude, m_inputs.longitude)) {
        m_errorText = *wrong;
        Q_EMIT stateChanged();
        co_return;
    }
    Row fields = KanbanTabActions::mapsSave(m_inputs.address, m_inputs.latitude, m_inputs.longitude);
    // The address as it was read: the back end refuses one laid over another user's later one.
    const Rows read = m_rows.value(maps);
    const Row stored = read.isEmpty() ? Row() : read.first();
    // Built from the rows as read, not from m_inputs, which already hold the new values. The parts
    // go in the order address, X, Y, for example "Rua Nova|41.1|-8.6".
    fields.insert(QStringLiteral("Before"), read.isEmpty() ? QStringLiteral("")
                                                           : QStringList{stored.value(QStringLiteral("Morada")),
                                                                         stored.value(QStringLiteral("X")),
                                                                         stored.value(QStringLiteral("Y"))}
                                                                 .join(QLatin1Char('|')));
    // The read that follows runs fillPlace(), so the inputs, the map and the next "Before" all
    // start from what is now stored.
    co_await perform(QStringLiteral("Maps.Save"), fields, maps);
}

QCoro::Task<void> KanbanCardDialogState::addLink()
{
    // Only web addresses are kept: a "javascript:" link never leaves the dialog.
    if (!KanbanTabActions::webAddress(m_inputs.linkUrl)) {
        m_errorText = QStringLiteral("Endereço de ficheiro/link inválido.");
        Q_EMIT stateChanged();
        co_return;
    }
    QPointer<KanbanCardDialogState> self(this);
    const Row fields = KanbanTabActions::linkAdd(m_inputs.linkUrl, m_inputs.linkNote);
    const bool done = co_await perform(QStringLiteral("Link.Add"), fields, links);
    if (done && self && !gone()) {
        m_inputs.linkUrl.clear();
        m_inputs.linkNote.clear();
        Q_EMIT stateChanged();
    }
}

QCoro::Task<void> KanbanCardDialogState::deleteLink(Row row)
{
    co_await deleteRow(QStringLiteral("Link.Delete"), KanbanTabActions::linkDelete(row),
                       QStringLiteral("Eliminar este link do cartão?"), links);
}

QCoro::Task<void> KanbanCardDialogState::openUrl(QString text)
{
    QPointer<KanbanCardDialogState> self(this);
    try {
        // Checked again on opening, because the text comes from the caller and need not have
        // passed addLink().
        const std::optional<QUrl> address = KanbanTabActions::webAddress(text);
        if (!address) {
            // Thrown rather than written to the message line directly, so that this refusal, a
            // browser that does not open and a failing launcher all end in the one handler below.
            throw QuenzorException(QStringLiteral("Endereço de ficheiro/link inválido."), QStringLiteral("SERVICE_ERROR"));
        }
        const bool opened = co_await plugin<UrlLauncher>().launch(*address);
        if (!opened) {
            throw QuenzorException(QStringLiteral("Não foi possível abrir o endereço %1 no navegador.")
                                       .arg(address->toDisplayString()),
                                   QStringLiteral("SERVICE_ERROR"));
        }
    } catch (...) {
        if (self && !gone()) {
            m_errorText = OfficeFailureText::describe(std::current_exception());
            Q_EMIT stateChanged();
        }
    }
}

QCoro::Task<void> KanbanCardDialogState::chooseFile()
{
    QPointer<KanbanCardDialogState> self(this);
    std::optional<PickedFile> picked;
    try {
        const QString title = QStringLiteral("Escolher ficheiro");
        const QStringList anyType;
        picked = co_await plugin<FileChooser>().openFile(title, anyType, KanbanTabActions::maxFileBytes);
        // Closing the chooser without a choice leaves the file picked before in place, and so does
        // a refused file.
        if (!self || gone() || !picked) {
            co_return;
        }
        // A file over the limit comes back with its size only: refused like an empty one.
        if (!KanbanTabActions::acceptableFileSize(picked->byteCount()) || picked->bytes.size() != picked->byteCount()) {
            throw QuenzorException(QStringLiteral("Escolha um ficheiro não vazio até 4 MB."), QStringLiteral("SERVICE_ERROR"));
        }
    } catch (...) {
        if (self && !gone()) {
            m_errorText = OfficeFailureText::describe(std::current_exception());
            Q_EMIT stateChanged();
        }
        co_return;
    }
    // `self` needs no new check here, as nothing has been awaited since the one after the chooser.
    m_inputs.pickedFile = std::move(picked);
    m_errorText.reset();
    m_noticeText.reset();
    Q_EMIT stateChanged();
}
