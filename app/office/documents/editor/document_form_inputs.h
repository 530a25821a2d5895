#pragma once

#include "office/documents/editor/document_lookup_input.h"
#include "office/documents/editor/document_text_input.h"
#include "platform/app_export.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTime>

#include <optional>

class DocumentFormDialogState;

// A date input: the field, its label, width, and whether it is read-only or required.
struct DocumentDateSpec
{
    QString field;
    QString label;
    int width = 0;
    bool readOnly = false;
    bool required = false;
};

// Builds the inputs every view of one editor shares and keeps them: they are fitted to the
// screen together, and the form's check runs over those of the view on screen.
class APP_EXPORT DocumentFormInputs : public QObject
{
    Q_OBJECT
public:
    // `editor` is the widget whose width stands for the screen and over which pickers open.
    DocumentFormInputs(DocumentFormDialogState *state, QWidget *editor);

    DocumentTextInput *input(DocumentInputSpec spec, QWidget *parent);
    DocumentTextInput *dateInput(const DocumentDateSpec &spec, QWidget *parent);
    // A date that may not fall before the date of `startField` (a due date, a delivery).
    DocumentTextInput *dateNotBefore(DocumentTextInput *input, const QString &startField, bool required);
    // A percentage from 0 to 100 (the header's general discounts).
    DocumentTextInput *percentInput(DocumentInputSpec spec, QWidget *parent);
    DocumentTextInput *timeInput(const QString &field, const QString &label, QWidget *parent);
    DocumentLookupInput *lookup(DocumentLookupSpec spec, QWidget *parent);
    // A lookup over the entity's addresses unless `spec.values` names another list.
    DocumentLookupInput *addressLookup(DocumentLookupSpec spec, QWidget *parent);

    // Checks every input shown in the editor; true when none has a message.
    bool validateOnScreen();
    void setScreenWidth(int width);
    int screenWidth() const { return m_screenWidth; }

    // The pickers: each writes its field when something was picked, nothing when cancelled.
    QCoro::Task<void> pickDate(QString field);
    QCoro::Task<void> pickTime(QString field);

    // The message of a date input's text, or none.
    static std::optional<QString> documentDateError(const QString &text, bool required);
    // The message of a time input's text, or none.
    static std::optional<QString> documentTimeError(const QString &text);
    // Where the pickers start for a field's text.
    static QDate pickerStartDate(const QString &text, const QDate &today);
    static QTime pickerStartTime(const QString &text, const QTime &now);

    static QDate firstPickableDate() { return QDate(2000, 1, 1); }
    static QDate lastPickableDate() { return QDate(2100, 1, 1); }

private:
    void keep(QWidget *input);
    void fit(QWidget *input) const;

    QPointer<DocumentFormDialogState> m_state;
    QPointer<QWidget> m_editor;
    QList<QPointer<QWidget>> m_inputs;
    int m_screenWidth = 1400;
};
