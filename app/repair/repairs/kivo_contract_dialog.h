#pragma once

#include "core/client/office_pending_writes.h"
#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "repair/records/kivo_contract.h"

#include <QCoroTask>
#include <QDialog>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QuenzorService;
class UnsavedEditsGuard;

struct APP_EXPORT KivoContractDialogArgs
{
    QuenzorService *service = nullptr; // outlives the dialog
    QuenzorSession session;
    QString operation;
    QString title;
    KivoContract contract;
    Row values;
    QSet<QString> hidden;
    // Given, it receives the first row of the write's reply once the back end confirmed it.
    std::shared_ptr<Row> reply;
};

// The form of one service-module write, built from its contract: fills the inputs from the
// values given, loads the look-up lists one at a time, checks the input and sends the
// non-empty values. While a save runs it cannot be closed, so a failure is always seen.
class APP_EXPORT KivoContractDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KivoContractDialog(KivoContractDialogArgs args, QWidget *parent = nullptr);

    // Shows the dialog over `context`'s window and waits until it closes, whatever the outcome.
    static QCoro::Task<void> open(QWidget *context, KivoContractDialogArgs args);
    // The list of unanswered writes the form of `args` keeps its own in.
    static QString pendingScope(const KivoContractDialogArgs &args);

    // The current value of every field, by name in contract order.
    const Row &values() const { return m_values; }
    bool isSaving() const { return m_saving; }
    std::optional<QString> errorText() const { return m_error; }
    // True when a value differs from what the dialog opened with.
    bool hasEdits() const;
    UnsavedEditsGuard *guard() const { return m_guard; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Input
    {
        KivoContractField field;
        QWidget *editor = nullptr;
        QLabel *message = nullptr;
        QWidget *box = nullptr;
    };

    void buildForm();
    QWidget *buildEditor(const KivoContractField &field, QWidget *parent);
    void fillLookup(const QString &name);
    void placeInputs();
    void setValue(const QString &name, const QString &value);
    QString messageFor(const Input &input) const;
    // Shows or clears the input's message; true when there is none.
    bool showMessage(const Input &input);
    bool checkInputs();
    void setSaving(bool saving);
    void showError(std::optional<QString> text);
    QCoro::Task<void> loadLookups();
    QCoro::Task<void> save();

    KivoContractDialogArgs m_args;
    Row m_values;
    Row m_opened; // the values as the dialog opened: what "unsaved" is measured against
    UnsavedEditsGuard *m_guard = nullptr;
    QHash<QString, Rows> m_lookupRows;
    QList<Input> m_inputs;
    bool m_saving = false;
    std::optional<QString> m_error;
    // This dialog's write, kept across its retries until answered, whatever is edited in
    // between: a lost reply never makes a second record.
    QuenzorActionId m_saveId;
    // When the answer came after edits, the write that changes what this dialog's first save
    // made and the fields that name it: the later saves send that.
    QString m_followUp;
    Row m_made;
    // The first try was answered after edits that nothing can change afterwards (a document
    // issued): the clerk has been told, and the next "Guardar" only closes the form.
    bool m_doneWithoutEdits = false;
    // A save left unanswered outlives the dialog: the next one of the same operation and
    // repair opens with it and sends it under its id.
    OfficePendingWrites m_pending;
    QString pendingKey() const;
    void takePending();
    int m_placedColumns = 0;

    QToolButton *m_close = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_form = nullptr;
    QGridLayout *m_grid = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};
