#pragma once

#include "controls/lookup_value.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class BusySpinner;
class EntityTabChips;
class EntityTabPicker;
class JqEntityTabPickers;
class QLabel;
class QPushButton;
class QWidget;
class UnsavedEditsGuard;

// What the office row dialog of a customer's sub-record is opened with. The dialog knows no
// tabs: every read and write goes through these callbacks.
struct JqEntityTabDialogArgs
{
    QString title;
    Row fields; // shown and returned in this order, with their first texts
    QHash<QString, QList<LookupValue>> lookups;
    QStringList lockedFields; // no control; kept and returned
    std::function<QCoro::Task<QList<LookupValue>>(QString country)> addressStates;
    std::function<QCoro::Task<QList<LookupValue>>(QString country, QString state)> addressCities;
    std::function<QCoro::Task<QList<LookupValue>>(QString brand)> brandModels;
    std::function<QCoro::Task<QStringList>(QString variable)> variableValues;
    std::function<QCoro::Task<Rows>(QString text)> relatedSearch;
    std::function<QCoro::Task<Rows>(QString text)> referenceSearch;
    bool canDelete = false;
    bool readOnly = false;
    std::function<QCoro::Task<void>(Row values)> onSave;
    std::function<QCoro::Task<void>()> onDelete;
    // A stored row: a field emptied here keeps its value on the server, and says so.
    bool existing = false;
};

// The modal dialog that creates, changes or deletes one sub-record row: a control per shown
// field, dependent lists kept in step, an entity and an article picker, the checks before a
// save, and a delete after asking. It ends with true after a save or delete that went
// through; "Fechar", Esc or the window's close end it without a result, never while a write
// runs, and ask first when a field was changed.
class APP_EXPORT JqEntityTabDialog : public QDialog
{
    Q_OBJECT
public:
    explicit JqEntityTabDialog(JqEntityTabDialogArgs args, QWidget *parent = nullptr);
    ~JqEntityTabDialog() override;

    // Every field's text as it stands, untrimmed, hidden ones included, in field order.
    Row values() const { return m_values; }
    QString text(const QString &field) const { return m_values.value(field); }
    // The control of a shown field (a picker for "Relacionado" and "Referencia"); null for a
    // hidden one.
    QWidget *control(const QString &field) const { return m_controls.value(field); }
    // The value list of `field` as it stands now.
    QList<LookupValue> list(const QString &field) const { return m_lookups.value(field); }
    QStringList variableValues() const;
    std::optional<QString> error() const { return m_error; }
    bool isBusy() const { return m_busy; }
    EntityTabPicker *relatedPicker() const;
    EntityTabPicker *referencePicker() const;
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *saveButton() const { return m_save; }
    // A field differs from what the dialog was opened with, and nothing saved it.
    bool hasUnsavedEdits() const;
    // The note under a field, empty when none shows.
    QString note(const QString &field) const;

    // Chooses `code` ("" for none) in the value list of `field`, as the operator would.
    void choose(const QString &field, const QString &code);

    QCoro::Task<void> loadStates(QString country);
    QCoro::Task<void> loadCities(QString country, QString state);
    QCoro::Task<void> loadModels(QString brand);
    QCoro::Task<void> loadVariableValues();
    void scheduleRelatedSearch(const QString &text);
    QCoro::Task<void> pickRelated();
    void scheduleReferenceSearch(const QString &text);
    QCoro::Task<void> pickReference();
    QCoro::Task<void> save();
    QCoro::Task<void> remove();

    // Shows the dialog over `context` and waits: true after a save or delete went through.
    static QCoro::Task<bool> run(QWidget *context, JqEntityTabDialogArgs args);

public Q_SLOTS:
    void reject() override;

private:
    QWidget *field(const QString &name);
    QWidget *textInput(const QString &name);
    QWidget *valueList(const QString &name);
    void applyPicked(const QString &field, const QString &code, const QString &name);
    void setText(const QString &field, const QString &text);
    void setList(const QString &field, QList<LookupValue> items);
    void refreshList(const QString &field);
    void refreshNote(const QString &field);
    // The line above the buttons: a refusal in the error colour, a notice (a write kept for its
    // answer) in the quieter one.
    void setError(std::optional<QString> error, bool notice = false);
    void setBusy(bool busy);
    struct WriteOutcome
    {
        bool done = false;
        std::optional<QString> refused; // a refusal in the operator's words
        bool kept = false;              // no answer: the write is kept, not refused
    };
    // Runs the save with the values, or the delete, with the dialog busy meanwhile.
    QCoro::Task<WriteOutcome> runWrite(bool remove);
    bool isLocked(const QString &field) const;
    bool referenceLocked() const;
    bool alive() const { return !m_finished; }
    void stop();
    void finish();

    JqEntityTabDialogArgs m_args;
    Row m_values;
    Row m_opened;
    QHash<QString, QList<LookupValue>> m_lookups;
    std::optional<QString> m_error;
    bool m_busy = false;
    bool m_finished = false;

    QHash<QString, QWidget *> m_controls;
    QHash<QString, QLabel *> m_notes;
    QHash<QString, bool> m_choosable;
    JqEntityTabPickers *m_pickers = nullptr;
    EntityTabChips *m_chips = nullptr;
    QLabel *m_errorLine = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_save = nullptr;
    BusySpinner *m_saveBusy = nullptr;
    UnsavedEditsGuard *m_guard = nullptr;
};
