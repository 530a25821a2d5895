/*
 * Loads the lists attached to a document, one action at a time, and keeps the rows and the failure
 * text of each. A load takes the document number from the state and awaits the state's execute
 * callback. On success it stores the rows and clears that action's error; on failure it records
 * the error and leaves the earlier rows in place. Changes are announced through the state's
 * signals, so after the wait nothing here may be touched until the state is known to be alive.
 */
#include "office/documents/editor/document_form_sections.h"

#include "core/errors/office_failure_text.h"
#include "office/documents/editor/document_form_dialog_state.h"

#include <QPointer>

#include <algorithm>
#include <exception>

namespace {
QString sectionKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// The fields of a request about one document.
Row documentFields(const QString &number)
{
    Row fields;
    fields.insert(sectionKey("Documento"), number);
    return fields;
}
} // namespace

const QStringList &DocumentFormSections::sectionActions()
{
    static const QStringList actions{sectionKey("Document.Duplicate.Query"), sectionKey("Document.File.Query"),
                                     sectionKey("Document.Seal.Query"), sectionKey("Document.Payment.Query"),
                                     sectionKey("Document.Tax.Query"), sectionKey("Document.Import.Query")};
    return actions;
}

DocumentFormSections::DocumentFormSections(DocumentFormDialogState &state)
    : m_state(state)
{
}

void DocumentFormSections::setSelectedTab(int tab)
{
    if (m_selectedTab != tab) {
        m_selectedTab = tab;
        Q_EMIT m_state.selectedTabChanged();
    }
}

QCoro::Task<void> DocumentFormSections::loadSection(QString action)
{
    // Without a number there is nothing to ask for: rows and errors stay as they are and no signal
    // goes out.
    const QString number = m_state.field(sectionKey("Documento")).trimmed();
    if (number.isEmpty()) {
        co_return;
    }
    // The state owns this part: while it lives, so does `this`.
    QPointer<DocumentFormDialogState> self(&m_state);
    // A copy held by the coroutine, so the callable stays valid if the state goes while the
    // request runs.
    const auto execute = m_state.callbacks().execute;
    std::exception_ptr failure;
    Rows rows;
    try {
        rows = co_await execute(action, number, documentFields(number));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        setSectionError(action, OfficeFailureText::describe(failure));
        co_return;
    }
    applySection(action, std::move(rows));
    setSectionError(action, std::nullopt);
}

void DocumentFormSections::applySection(const QString &action, Rows rows)
{
    m_sections.insert(action, std::move(rows));
    Q_EMIT m_state.sectionChanged(action);
}

// No message removes the action's entry. Removing one that is not there, or setting the same text
// again, emits nothing. A repeated failure with another text keeps its place in the list, while
// one that follows a success goes to the end.
void DocumentFormSections::setSectionError(const QString &action, const std::optional<QString> &message)
{
    const auto found = std::find_if(m_sectionErrors.begin(), m_sectionErrors.end(),
                                    [&action](const auto &entry) { return entry.first == action; });
    if (!message) {
        if (found == m_sectionErrors.end()) {
            return;
        }
        m_sectionErrors.erase(found);
    } else if (found != m_sectionErrors.end()) {
        if (found->second == *message) {
            return;
        }
        found->second = *message;
    } else {
        m_sectionErrors.append({action, *message});
    }
    Q_EMIT m_state.errorsChanged();
}
