/*
 * Holds the document's values and tracks which of them the user has changed since the back end
 * last gave them. Changes pass through update, which alters a copy, and replaceValues, which
 * stores it and then signals what differs. editField also records the value from before the
 * typing; setField alone leaves no such record, and the unsaved checks compare that record with
 * the present values. A reread lays the server's row under the typed values and measures the edits
 * again. The reload checks that the state still exists after waiting for its replies.
 */
#include "office/documents/editor/document_form_dialog_state.h"

#include "core/errors/office_failure_text.h"
#include "platform/async/when_all.h"
#include "platform/ui/task_runner.h"

#include <QPointer>

#include <exception>
#include <vector>

namespace {
std::optional<QDate> &fixedToday()
{
    // One day shared by every editor in the process; while it is empty the real date is used.
    static std::optional<QDate> day;
    return day;
}

QString formKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}
} // namespace

DocumentFormDialogState::DocumentFormDialogState(Row row, bool isNew, WorkspaceEditorCallbacks callbacks, QObject *parent)
    : QObject(parent)
    , m_row(std::move(row))
    , m_isNew(isNew)
    , m_callbacks(std::move(callbacks))
    , m_values(DocumentForm::openValues(m_row, m_isNew, today()))
{
}

// The loads are started side by side and none waits for another, so their answers can arrive in
// any order.
void DocumentFormDialogState::open()
{
    if (m_opened) {
        return;
    }
    // Set before the first load starts, so a second call made meanwhile returns at once.
    m_opened = true;
    TaskRunner::run(this, m_lookups.loadLookups());
    if (!m_isNew) {
        TaskRunner::run(this, reloadDocument());
        for (const QString &action : DocumentFormSections::sectionActions()) {
            TaskRunner::run(this, m_sections.loadSection(action));
        }
    }
    // Asked for new documents too: a row that already names an entity needs its addresses from the
    // start.
    const QString entity = field(formKey("Entidade")).trimmed();
    if (!entity.isEmpty()) {
        TaskRunner::run(this, m_lookups.loadAddresses(entity));
    }
}

bool DocumentFormDialogState::linesLocked() const
{
    const QString status = field(formKey("Estado"));
    return status == u"Fechado" || status == u"Anulado";
}

bool DocumentFormDialogState::cancelled() const
{
    return field(formKey("Estado")) == u"Anulado";
}

void DocumentFormDialogState::setField(const QString &fieldName, const QString &text)
{
    // A new document's totals are the editor's own: a general discount changes them at once.
    const bool discount = fieldName == u"DescontoGeral1" || fieldName == u"DescontoGeral2";
    // The discount and the totals worked out from it are stored in one step, so a slot told of
    // either already reads both. For an existing document only the field itself changes here.
    update([&](DocumentFormValues &values) {
        values.setField(fieldName, text);
        if (discount && m_isNew) {
            DocumentForm::recalculateTotals(values);
        }
    });
}

void DocumentFormDialogState::editField(const QString &fieldName, const QString &text)
{
    // Only the value before the first change is kept, and it must be taken before setField
    // overwrites it. Typing "12" and then "15" over "10" keeps "10", so going back to "10" is no
    // edit.
    if (!m_editedFrom.contains(fieldName)) {
        m_editedFrom.insert(fieldName, field(fieldName));
    }
    setField(fieldName, text);
}

// The values stay on screen; only their record goes, so the next edit of a name is measured from
// what it holds then. The kept save's copy goes too, or typing that same value again would pass as
// already on its way.
void DocumentFormDialogState::forgetEdits(const QStringList &names)
{
    for (const QString &name : names) {
        m_editedFrom.remove(name);
        m_keptSave.remove(name);
    }
}

bool DocumentFormDialogState::hasUnsavedEdits() const
{
    const bool final = linesLocked();
    for (const auto &[name, before] : m_editedFrom) {
        const QString now = field(name);
        if (now == before) {
            continue;
        }
        const bool payment = name.startsWith(u"Pagamento_");
        const bool ownWrite = payment || name.startsWith(u"Comando");
        // On a closed document only payment fields get past this; on a cancelled one nothing does.
        if (final && (!payment || cancelled())) {
            continue;
        }
        // Only a value still equal to the one sent is covered: with "A" waiting in the outbox, a
        // later "B" counts as unsaved. Payment and command fields are never excused this way.
        if (!ownWrite && m_keptSave.contains(name) && m_keptSave.value(name) == now) {
            continue;
        }
        return true;
    }
    return false;
}

// Stricter than hasUnsavedEdits about a kept save: a header value waiting in the outbox still
// counts here, since the back end has not confirmed it. The document's lock plays no part either.
bool DocumentFormDialogState::hasUnsavedDocumentEdits() const
{
    for (const auto &[name, before] : m_editedFrom) {
        const bool ownWrite = name.startsWith(u"Pagamento_") || name.startsWith(u"Comando");
        if (!ownWrite && field(name) != before) {
            return true;
        }
    }
    return false;
}

void DocumentFormDialogState::replaceValues(DocumentFormValues next)
{
    QStringList changed;
    for (const Row::Entry &entry : next.fields) {
        // A field that appears for the first time counts as changed even when its text is empty.
        if (!m_values.fields.contains(entry.first) || m_values.fields.value(entry.first) != entry.second) {
            changed.append(entry.first);
        }
    }
    const bool linesChanged = next.lines != m_values.lines;
    m_values = std::move(next);
    // Signalled only after all the values are stored, so a slot for one field can read the others.
    // The names are in a local list, so a slot that changes a field again does not disturb this
    // loop.
    for (const QString &fieldName : changed) {
        Q_EMIT fieldChanged(fieldName);
    }
    if (linesChanged) {
        // The local flag has the signal's name and hides it, hence the explicit this.
        Q_EMIT this->linesChanged();
    }
}

void DocumentFormDialogState::setError(std::optional<QString> error)
{
    if (m_error != error) {
        m_error = std::move(error);
        Q_EMIT errorsChanged();
    }
}

void DocumentFormDialogState::setBusy(bool busy)
{
    // A flag and not a count: after two calls with true, a single false ends the busy state.
    if (m_busy != busy) {
        m_busy = busy;
        Q_EMIT busyChanged();
    }
}

QCoro::Task<void> DocumentFormDialogState::reloadDocument()
{
    // Without a number there is nothing to ask for, so the values and the error line stay as they
    // are.
    const QString number = field(formKey("Documento")).trimmed();
    if (number.isEmpty()) {
        co_return;
    }
    QPointer<DocumentFormDialogState> self(this);
    // Copied into the coroutine, so the callback stays usable here even if the state is destroyed
    // during the wait.
    const auto lookup = m_callbacks.lookup;
    std::exception_ptr failure;
    try {
        std::vector<QCoro::Task<Rows>> reads;
        // The replies are read by position below: the header is 0 and the lines are 1.
        reads.push_back(lookup(formKey("Document.Read"), number));
        reads.push_back(lookup(formKey("Document.Line.Query"), number));
        const QList<Rows> replies = co_await Async::whenAll(std::move(reads));
        if (!self) {
            co_return;
        }
        const Rows &header = replies.at(0);
        const Rows &serverLines = replies.at(1);
        // When both replies are empty nothing is applied and rereadsApplied does not move, which
        // is how a caller can tell. Lines without a header are applied over the row the editor was
        // opened with.
        if (!header.isEmpty() || !serverLines.isEmpty()) {
            applyReread(header.isEmpty() ? m_row : header.constFirst(), serverLines);
            co_await m_lookups.reloadSeriesForType();
        }
    } catch (...) {
        // Held until after the check below, so a failure that arrives once the state is gone is
        // dropped without touching it.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        setError(OfficeFailureText::describe(failure));
        co_return;
    }
    co_await m_sections.loadSection(formKey("Document.Tax.Query"));
}

// Example: a field held "10" and the user typed "12". If the row says "11", "12" stays on screen
// and is now an edit of "11"; if the row says "12", the edit is over; if the row leaves the field
// out, it is still an edit of "10".
void DocumentFormDialogState::applyReread(const Row &row, const Rows &serverLines)
{
    const bool isNew = m_isNew;
    // A reread follows writes of other parts (a line, a payment): what the clerk typed and has
    // not saved yet stays on screen and is still sent by the next save or close.
    Row unsaved;
    for (const auto &[name, before] : m_editedFrom) {
        // A field typed and then set back is not carried over, so it takes the server's value.
        if (field(name) != before) {
            unsaved.insert(name, field(name));
        }
    }
    const Row editedFrom = m_editedFrom;
    Row reread;
    // Going back, applying the row and putting the typing back happen on one copy, so no signal
    // ever shows the server's value in place of the typed one.
    update([&](DocumentFormValues &values) {
        // Read over the values as they were before the typing: a field the row leaves out
        // keeps its earlier value, not the typed one.
        for (const auto &[name, typed] : unsaved) {
            values.setField(name, editedFrom.value(name));
        }
        DocumentForm::applyServerValues(values, row, serverLines, isNew);
        for (const auto &[name, typed] : unsaved) {
            reread.insert(name, values.field(name));
            values.setField(name, typed);
        }
    });
    // Measured against what the back end holds now: a typed value it already holds is no edit.
    m_editedFrom = Row();
    for (const auto &[name, held] : reread) {
        if (held != unsaved.value(name)) {
            m_editedFrom.insert(name, held);
        }
    }
    // Counted only here, once the values are in place, so an unchanged count means that no read
    // was applied.
    ++m_rereadsApplied;
    // The header as it was read, without the typed values laid over it.
    m_lastReread = row;
}

QList<LookupValue> DocumentFormDialogState::withCurrent(const QList<LookupValue> &list, const QString &current)
{
    return lookupWithCurrent(list, current);
}

void DocumentFormDialogState::setTodayForTesting(std::optional<QDate> day)
{
    fixedToday() = day;
}

QDate DocumentFormDialogState::today()
{
    return fixedToday().value_or(QDate::currentDate());
}
