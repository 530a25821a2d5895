#pragma once

#include "controls/lookup_value.h"
#include "office/documents/editor/document_action_screen.h"
#include "office/documents/editor/document_form_values.h"
#include "office/shell/workspace_extensions.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The value lists the editor offers, filled together once every list has answered.
struct APP_EXPORT DocumentFormLookups
{
    QList<LookupValue> documentTypes;
    QList<LookupValue> lineTypes;
    QList<LookupValue> series;
    QList<LookupValue> paymentMethods;
    QList<LookupValue> paymentAccounts;
    QList<LookupValue> vatCodes;
    // The rate in percent of each VAT code, by the code in capitals.
    QHash<QString, QString> vatRates;
    QList<LookupValue> currencies;
    QList<LookupValue> sellers;
    QList<LookupValue> warehouses;
    QList<LookupValue> codentValues;
    QList<LookupValue> nattraValues;
    QList<LookupValue> transportModes;
    QList<LookupValue> aeatInvoiceTypes;
    QList<LookupValue> companyAddresses;
    QList<LookupValue> destinations;

    bool operator==(const DocumentFormLookups &other) const = default;
};

// Everything one open document editor holds: the document's values, its value lists, the
// company header, the entity's addresses, the lists that hang off the document and the error
// lines. Loads run on it without widgets; an answer that arrives after it is gone is dropped.
// Most fields are not on screen, so each change is signalled by name.
class APP_EXPORT DocumentFormDialogState : public QObject
{
    Q_OBJECT
public:
    // The lists of the document that the editor loads, by their actions.
    static const QStringList &sectionActions();

    DocumentFormDialogState(Row row, bool isNew, WorkspaceEditorCallbacks callbacks, QObject *parent = nullptr);

    // The opening: value lists always; for an existing document its reread and its lists; the
    // entity's addresses when it has one. Runs once.
    void open();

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
    // document is saved or read again, unless it is set back to what it was.
    void editField(const QString &name, const QString &text);
    bool hasUnsavedEdits() const;
    // What was typed is saved or read again: nothing is unsaved.
    void forgetEdits() { m_editedFrom = Row(); }
    // What was typed in `names` went into the document (a line made from the creator).
    void forgetEdits(const QStringList &names);
    const Rows &lines() const { return m_values.lines; }
    // Changes the document's values in one step (lines included); each changed field is signalled.
    template <typename Change>
    void update(Change change)
    {
        DocumentFormValues next = m_values;
        change(next);
        replaceValues(std::move(next));
    }

    const DocumentFormLookups &lookups() const { return m_lookups; }
    bool lookupsLoaded() const { return m_lookupsLoaded; }
    // None until the value lists arrived; then the header, maybe empty.
    const std::optional<QString> &companyHeader() const { return m_companyHeader; }
    const QList<LookupValue> &entityAddresses() const { return m_entityAddresses; }
    const QMap<QString, QString> &addressTexts() const { return m_addressTexts; }
    // Rows of one of sectionActions().
    Rows section(const QString &action) const { return m_sections.value(action); }
    // Section loads whose last attempt failed: action and message, in the order they failed.
    const QList<std::pair<QString, QString>> &sectionErrors() const { return m_sectionErrors; }
    const std::optional<QString> &error() const { return m_error; }
    void setError(std::optional<QString> error);

    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    bool paymentPending() const { return m_paymentPending; }
    void setPaymentPending(bool pending) { m_paymentPending = pending; }
    int selectedTab() const { return m_selectedTab; }
    void setSelectedTab(int tab);

    // Value lists one after the other, then all at once, with the company header.
    QCoro::Task<void> loadLookups();
    // The addresses of `entity` and their one-line texts.
    QCoro::Task<void> loadAddresses(QString entity);
    // Reads the header and the lines again, then the series and the taxes. A failed read
    // sets the error line; nothing is thrown.
    QCoro::Task<void> reloadDocument();
    // The series of the current type; keeps the chosen series when the list holds it.
    // Throws what the request threw, leaving the list and the series as they were.
    QCoro::Task<void> reloadSeriesForType();
    // One list of the document; a failure becomes that section's error line.
    QCoro::Task<void> loadSection(QString action);

    // Saving: checks the inputs on screen (through the check the screen gives), then sends
    // the save map through saveDocument, applies the row that comes back and reads the
    // document again. A failure becomes the error line; nothing is applied once the editor
    // is gone. One write at a time.
    void setInputCheck(std::function<bool()> check) { m_inputCheck = std::move(check); }
    QCoro::Task<void> save();

    // Document actions (document_form_actions.cpp). Any write of the whole document but the
    // save: "Document.Close" (then the A4 preview), "Document.Cancel" (asks the reason),
    // "Document.Payment.Save" (checks the payment fields first) and the commands. Nothing
    // happens without a number or while busy. A failure becomes the error line.
    void setActionScreen(DocumentActionScreen screen) { m_actionScreen = std::move(screen); }
    QCoro::Task<void> documentAction(QString action);
    // The A4 preview of the document; a failure becomes the error line. Leaves busy alone.
    QCoro::Task<void> printDocument();
    // The host's delete (it asks first); busy until it ends; its failure is not shown here.
    QCoro::Task<void> removeDocument();
    // The check of the payment fields before a payment is sent.
    static bool paymentIsValid(const DocumentFormValues &values);

    // The value list of `rows`: one item per code, ignoring case, the first winning.
    static QList<LookupValue> parseLookup(const Rows &rows, const QStringList &codes, const QStringList &labels);
    // Series labelled by their code, then their description.
    static QList<LookupValue> seriesItems(const QList<LookupValue> &items);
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
    // The steps after each load's answer, kept out of the coroutines.
    void applyLookups(const QList<Rows> &replies, const QString &askedType);
    void applyAddresses(const std::optional<Rows> &rows);
    void applyReread(const Row &row, const Rows &serverLines);
    void applySeries(const Rows &rows, const QString &remembered);
    void replaceValues(DocumentFormValues next);
    void applySection(const QString &action, Rows rows);
    void setSectionError(const QString &action, const std::optional<QString> &message);

    Row m_row;
    bool m_isNew = false;
    WorkspaceEditorCallbacks m_callbacks;
    DocumentFormValues m_values;
    DocumentFormLookups m_lookups;
    bool m_lookupsLoaded = false;
    bool m_opened = false;
    std::optional<QString> m_companyHeader;
    QList<LookupValue> m_entityAddresses;
    QMap<QString, QString> m_addressTexts;
    QMap<QString, Rows> m_sections;
    QList<std::pair<QString, QString>> m_sectionErrors;
    std::optional<QString> m_error;
    Row m_editedFrom; // each field the user changed, with its value before the first change
    bool m_busy = false;
    bool m_paymentPending = false;
    int m_selectedTab = 0;
    std::function<bool()> m_inputCheck;

    // Document actions: the screen they ask, and the reads applied, to tell whether the
    // reread after a cancellation said what state the document is in.
    DocumentActionScreen m_actionScreen;
    int m_rereadsApplied = 0;
    Row m_lastReread;
};
