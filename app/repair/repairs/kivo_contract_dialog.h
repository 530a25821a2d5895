#pragma once

#include "core/client/kept_write_rule.h"
#include "core/client/write_outbox.h"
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
    // The outbox the form of `args` keeps its unanswered writes in.
    static WriteOutbox outboxOf(const KivoContractDialogArgs &args);

    // The current value of every field, by name in contract order.
    const Row &values() const { return m_values; }
    bool isSaving() const { return m_saving; }
    std::optional<QString> errorText() const { return m_error; }
    // What went well, said in the same line in the colour of good news.
    std::optional<QString> noticeText() const { return m_notice; }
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
    // The series list again for the document type now chosen.
    void offerSeries();
    QString messageFor(const Input &input) const;
    // Shows or clears the input's message; true when there is none.
    bool showMessage(const Input &input);
    bool checkInputs();
    void setSaving(bool saving);
    void showError(std::optional<QString> text);
    void showNotice(const QString &text);
    QCoro::Task<void> loadLookups();
    QCoro::Task<void> save();

    KivoContractDialogArgs m_args;
    Row m_values;
    Row m_opened; // the values as the dialog opened: what "unsaved" is measured against
    UnsavedEditsGuard *m_guard = nullptr;
    QHash<QString, Rows> m_lookupRows;
    QList<Input> m_inputs;
    bool m_saving = false;
    // The record is being read when the form opens.
    bool m_reading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_notice;
    // One write as it went: a retry sends exactly this, under its id.
    struct Sent
    {
        QString operation;
        Row fields;
        QString comId;
        QString record;
    };
    // Sends `write`; the first row of its answer, or nothing on a failure, which is shown (and
    // `write` kept when it may have been applied).
    QCoro::Task<std::optional<Row>> send(Sent write);
    // Sends the creates an earlier form of this kind left unanswered, each as itself under its
    // id, before this form's own; false while one of them is still unanswered.
    QCoro::Task<bool> confirmEarlier();
    QCoro::Task<void> confirmEarlierOnly();

    // This form's write left unanswered (or offered again on its own record): the next
    // "Guardar" sends it as it went, and what was edited since after it, under an id of its own.
    std::optional<Sent> m_held;
    // Whether m_held lies in the outbox on disk (a write carrying a secret is not put there).
    bool m_heldKept = false;
    // m_held was left by an earlier form of this record: it is settled by its own answer before
    // this form sends anything, and this form's values were never laid over it.
    bool m_heldEarlier = false;
    // The stamp the record was read with, sent with a change of it; the answer of each change
    // gives the next one.
    QString m_stamp;
    // Reads the record this form changes, as stored; nothing when it cannot be read.
    QCoro::Task<std::optional<Row>> readRecord();
    // Sends the held write of an earlier form again under its id and settles it by the answer,
    // then shows the stored record with what was typed since laid over it, and says what happened.
    QCoro::Task<KeptWriteAnswer> settleHeld();
    // At opening: an earlier form's held change settled first, then the record read to show.
    QCoro::Task<void> openRecord();
    // Takes `record` as the form's starting values, with the edits typed since laid over it;
    // "Marca: guardado "A", escrito "B"" for each edit that differs from what is stored.
    QString takeRecord(const Row &record);
    // Puts m_values into the inputs.
    void showValues();
    // The first request id of this form's create: it names the new record until it is made.
    QString m_token;
    // When a create was answered after edits, the write that changes what it made and the
    // fields that name it: the later saves send that.
    QString m_followUp;
    Row m_made;
    // The first try was answered after edits that nothing can change afterwards (a document
    // issued): the clerk has been told, and the next "Guardar" only closes the form.
    bool m_doneWithoutEdits = false;
    WriteOutbox m_outbox;
    // In a new record's form, the same kind of create an earlier form left unanswered: its own
    // record, perhaps another customer's, confirmed as it was sent before this one is saved.
    QList<OutboxWrite> m_earlier;
    void takeKept();
    // Whom or what an earlier unanswered create was for, as the clerk reads it.
    static QString earlierName(const OutboxWrite &write);
    QPushButton *m_confirmEarlier = nullptr;
    int m_placedColumns = 0;

    QToolButton *m_close = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_form = nullptr;
    QGridLayout *m_grid = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};
