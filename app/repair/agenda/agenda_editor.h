#pragma once

#include "core/client/write_outbox.h"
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
    // The outbox the editor of `args` keeps its unanswered writes in.
    static WriteOutbox outboxOf(const AgendaEditorArgs &args);

    // The values as they are in the fields now.
    AgendaEditorDraft draft() const;
    bool isSaving() const { return m_saving; }
    // Reading the appointment again to decide a change of it kept unanswered: the form waits.
    bool isDeciding() const { return m_deciding; }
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
    // One write as it went: a retry sends exactly this, under its id.
    struct Sent
    {
        QString action;
        QString query;
        Row fields;  // as sent, the stamp of a change included
        Row content; // the clerk's values it carried
        QString comId;
        QString record;
    };
    // The record a write of this editor is about: "Appointment/<id>", or "Appointment/new/<token>".
    QString recordOf(const QString &query) const;
    // Reads the appointment again and decides the change of it kept unanswered, before the
    // clerk can change or save it.
    QCoro::Task<void> decideKept();
    // Holds `kept` to be sent again as it went, under its id; the form shows its values.
    void hold(const OutboxWrite &kept);
    void showValues(const AgendaEditorDraft &values);
    void setDeciding(bool deciding);
    // Sends an earlier new appointment's unanswered save again under its id; true once it is
    // answered. Refused for good, it is dropped and said; unanswered, it stays kept.
    QCoro::Task<bool> confirmEarlier();

    AgendaEditorArgs m_args;
    AgendaEditorDraft m_opened; // the fields as the editor opened
    UnsavedEditsGuard *m_guard = nullptr;
    bool m_saving = false;
    bool m_deciding = false;
    std::optional<QString> m_error;
    // The save left unanswered: "Gravar" sends it again as it went, under its id, and the edits
    // made since after it, under an id of their own.
    std::optional<Sent> m_held;
    QString m_token; // the first id of this editor's create: it names the new appointment
    // The appointment this editor's create made when the answer came after edits: the later
    // saves change it, with its stamp read anew.
    QString m_made;
    WriteOutbox m_outbox;
    // In a new appointment's editor, an earlier new one left unanswered: it is its own booking,
    // perhaps of another customer, so it is confirmed as it was sent before this one is saved,
    // never turned into this one.
    std::optional<OutboxWrite> m_earlier;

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
