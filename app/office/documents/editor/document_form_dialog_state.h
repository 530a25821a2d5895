#pragma once

#include "controls/lookup_value.h"
#include "office/documents/editor/document_action_screen.h"
#include "office/documents/editor/document_form_actions.h"
#include "office/documents/editor/document_form_lookups.h"
#include "office/documents/editor/document_form_sections.h"
#include "office/documents/editor/document_form_values.h"
#include "office/shell/workspace_extensions.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

// Everything one open document editor holds: the document's values, its busy flag and error
// line, and its parts: the value lists (lookups()), the lists that hang off the document and
// the tabs (sections()), and the writes (actions()). Loads run on it without widgets; an answer
// that arrives after it is gone is dropped. Most fields are not on screen, so each change is
// signalled by name; the parts' changes are signalled here too.
class APP_EXPORT DocumentFormDialogState : public QObject
{
    Q_OBJECT
public:
    DocumentFormDialogState(Row row, bool isNew, WorkspaceEditorCallbacks callbacks, QObject *parent = nullptr);

    // The opening: value lists always; for an existing document its reread and its lists; the
    // entity's addresses when it has one. Runs once.
    void open();

    DocumentFormLookups &lookups() { return m_lookups; }
    const DocumentFormLookups &lookups() const { return m_lookups; }
    DocumentFormSections &sections() { return m_sections; }
    const DocumentFormSections &sections() const { return m_sections; }
    DocumentFormActions &actions() { return m_actions; }
    const DocumentFormActions &actions() const { return m_actions; }

    const Row &row() const { return m_row; }
    bool isNew() const { return m_isNew; }
    // "Estado", compared exactly: a closed or cancelled document's lines no longer change,
    // and a cancelled one is read-only.
    bool linesLocked() const;
    bool cancelled() const;
    const WorkspaceEditorCallbacks &callbacks() const { return m_callbacks; }

    const DocumentFormValues &values() const { return m_values; }
    QString field(const QString &name) const { return m_values.field(name); }
    void setField(const QString &name, const QString &text);
    // A field changed by the user (typed, chosen, picked): it counts as unsaved until the
    // document is saved, unless it is set back to what it was (a reread keeps it).
    void editField(const QString &name, const QString &text);
    // What leaving the editor would lose: typed fields that no write carries yet. A closed or
    // cancelled document's header can no longer be saved, so only a payment being typed on a
    // closed one counts; a header change that a save kept unanswered in the outbox does not.
    bool hasUnsavedEdits() const;
    // Typed fields the back end does not hold yet, leaving out the payment and command fields:
    // they go with their own write.
    bool hasUnsavedDocumentEdits() const;
    // What was typed is saved: nothing is unsaved.
    void forgetEdits()
    {
        m_editedFrom = Row();
        m_keptSave = Row();
    }
    // What was typed in `names` went into the document (a line made from the creator, a payment).
    void forgetEdits(const QStringList &names);
    // A save of `sent` got no answer and waits in the outbox: it goes again when the document
    // is next saved or opened, so those values are no longer lost by leaving.
    void keptUnanswered(const Row &sent) { m_keptSave = sent; }
    const Rows &lines() const { return m_values.lines; }
    // A kept write was answered but the document could not be read after it: it is read again
    // before the next write, so nothing goes on a document the clerk has not seen.
    void markUnshown() { m_unshown = true; }
    // Changes the document's values in one step (lines included); each changed field is signalled.
    template <typename Change>
    void update(Change change)
    {
        DocumentFormValues next = m_values;
        change(next);
        replaceValues(std::move(next));
    }

    const std::optional<QString> &error() const { return m_error; }
    void setError(std::optional<QString> error);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);

    // Reads the header and the lines again, then the series and the taxes. A failed read
    // sets the error line; nothing is thrown.
    QCoro::Task<void> reloadDocument();
    // The rereads applied so far and the last one's header: a read that changed neither failed.
    int rereadsApplied() const { return m_rereadsApplied; }
    const Row &lastReread() const { return m_lastReread; }

    // What the writes ask of the screen: the check of the inputs on it before a save or a
    // close, and the cancellation's reason and the A4 preview.
    void setInputCheck(std::function<bool()> check) { m_inputCheck = std::move(check); }
    void setActionScreen(DocumentActionScreen screen) { m_actionScreen = std::move(screen); }

    // `list` as offered for the current code `current`.
    static QList<LookupValue> withCurrent(const QList<LookupValue> &list, const QString &current);

    // Today for new documents and payment dates; tests fix it.
    static void setTodayForTesting(std::optional<QDate> day);
    static QDate today();

Q_SIGNALS:
    void fieldChanged(const QString &name);
    void linesChanged();
    void lookupsChanged();
    void addressesChanged();
    void sectionChanged(const QString &action);
    void errorsChanged();
    void busyChanged();
    void selectedTabChanged();

private:
    // The writes read the screen's check and its action screen, and tell from the reads
    // applied whether a reread said what state the document is in.
    friend class DocumentFormActions;

    void applyReread(const Row &row, const Rows &serverLines);
    void replaceValues(DocumentFormValues next);

    Row m_row;
    bool m_isNew = false;
    WorkspaceEditorCallbacks m_callbacks;
    DocumentFormValues m_values;
    bool m_opened = false;
    std::optional<QString> m_error;
    Row m_editedFrom; // each field the user changed, with its value before the first change
    Row m_keptSave;   // the header of a save kept unanswered in the outbox
    bool m_busy = false;
    std::function<bool()> m_inputCheck;
    DocumentActionScreen m_actionScreen;
    // The reads applied and the last one, to tell whether the reread after a cancellation
    // said what state the document is in.
    int m_rereadsApplied = 0;
    Row m_lastReread;
    bool m_unshown = false;

    // The parts hold this state and die with it.
    DocumentFormLookups m_lookups{*this};
    DocumentFormSections m_sections{*this};
    DocumentFormActions m_actions{*this};
};
