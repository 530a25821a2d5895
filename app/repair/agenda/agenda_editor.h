#pragma once

#include "core/client/office_pending_writes.h"
#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "repair/agenda/agenda_editor_draft.h"

#include <QCoroTask>
#include <QDateTime>
#include <QDialog>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QuenzorService;
class UnsavedEditsGuard;

struct APP_EXPORT AgendaEditorArgs
{
    QuenzorService *service = nullptr; // outlives the dialog
    QuenzorSession session;
    Rows lookups;              // every kind of "Agenda.Lookup"
    std::optional<Row> record; // as "Agenda.Read" answered it; none for a new appointment
    QDateTime slot;            // the suggested day and hour of a new appointment
};

// The dialog that books or changes one appointment. It closes with true only after the back
// end confirmed the write; "Fechar" or any other way of closing counts as not saved.
class APP_EXPORT AgendaEditor : public QDialog
{
    Q_OBJECT
public:
    explicit AgendaEditor(AgendaEditorArgs args, QWidget *parent = nullptr);

    // Shows the dialog over `context`'s window; true after a confirmed save.
    static QCoro::Task<bool> open(QWidget *context, AgendaEditorArgs args);
    // The list of unanswered writes the editor of `args` keeps its own in.
    static QString pendingScope(const AgendaEditorArgs &args);

    // The values as they are in the fields now.
    AgendaEditorDraft draft() const;
    bool isSaving() const { return m_saving; }
    std::optional<QString> errorText() const { return m_error; }
    UnsavedEditsGuard *guard() const { return m_guard; }

    QCoro::Task<void> save();

private:
    QComboBox *choice(const QString &objectName, const QString &kind, const QString &current);
    QLineEdit *field(const QString &objectName, const QString &text);
    // Every text within the length the back end keeps, else each one past it says so beside it.
    bool textsFit();
    QCoro::Task<void> pickDay();
    void setSaving(bool saving);
    void showError(std::optional<QString> text);
    // The stamp of the appointment `id` as stored now, for a change of it.
    static QCoro::Task<QString> readStamp(QuenzorService *service, QuenzorSession session, QString id);
    // The new appointment, or the one opened: what a kept write belongs to.
    QString pendingKey() const;
    // The values and id of a save of this appointment left unanswered, when one is kept.
    std::optional<AgendaEditorDraft> takePending();
    // Keeps the write of `comId` while it may have been applied, else lets it go.
    void keepPending(const QString &comId, const QString &action, const QString &query, const Row &sent);
    // Sends an earlier new appointment's unanswered save again under its id; true once confirmed.
    QCoro::Task<bool> confirmEarlier();

    AgendaEditorArgs m_args;
    AgendaEditorDraft m_opened; // the fields as the editor opened
    UnsavedEditsGuard *m_guard = nullptr;
    bool m_saving = false;
    std::optional<QString> m_error;
    // The save in progress: "Gravar" again after a lost reply, edited or not, sends the same
    // id, so the appointment is made once.
    QuenzorActionId m_saveId;
    // The appointment this editor's create made when the answer came after edits, and the stamp
    // it was read with: the later saves change it.
    QString m_made;
    QString m_madeStamp;
    // A save left unanswered outlives the dialog: the next one of the same appointment (or the
    // next new one) opens with it and sends it under its id, with the stamp it was sent with.
    OfficePendingWrites m_pending;
    QString m_sentStamp;
    // In a new appointment's editor, an earlier new one left unanswered: it is its own booking,
    // perhaps of another customer, so it is confirmed as it was sent before this one is saved,
    // never turned into this one.
    std::optional<OfficePendingWrites::Write> m_earlier;

    QLineEdit *m_date = nullptr;
    QToolButton *m_pickDate = nullptr;
    QComboBox *m_time = nullptr;
    QComboBox *m_attendant = nullptr;
    QComboBox *m_position = nullptr;
    QComboBox *m_state = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_mobile = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_card = nullptr;
    QLineEdit *m_keyId = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_close = nullptr;
    QPushButton *m_save = nullptr;
};
