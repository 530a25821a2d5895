#pragma once

#include "platform/app_export.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class DocumentFormDialogState;
class FieldSentenceLine;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// What one plain input of the editor edits and how it looks. A width of 0 asks for the
// widest the screen allows.
struct DocumentInputSpec
{
    enum class Keyboard { text, number, date };

    QString field;
    QString label;
    int width = 0;
    Keyboard keyboard = Keyboard::text;
    int lines = 1;
    bool readOnly = false;
};

// A labelled text input bound to one field of the editor: typing writes the field, a change
// of the field from elsewhere shows here. Its check runs only when the form validates.
class APP_EXPORT DocumentTextInput : public QWidget
{
    Q_OBJECT
public:
    using Check = std::function<std::optional<QString>(const QString &)>;

    DocumentTextInput(DocumentFormDialogState *state, DocumentInputSpec spec, QWidget *parent = nullptr);

    const DocumentInputSpec &spec() const { return m_spec; }
    QString text() const;
    // The one-line editor, or the several-line one when the field asks for more lines.
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_text; }
    // A button at the input's end (the pickers'), with the theme's icon when it has one.
    QToolButton *addButton(const QString &objectName, const QString &themeIcon, const QString &toolTip);
    QToolButton *button() const { return m_button; }

    // A checked input keeps the room of its message, so nothing below moves when one shows.
    void setCheck(Check check);
    // Runs the check and shows its message under the input; true when there is none.
    bool validate();
    // Shows `message` under the input and marks it (clears both without one); true without one.
    bool showError(const std::optional<QString> &message);
    std::optional<QString> errorText() const { return m_errorText; }

    // The width for a screen `screenWidth` wide: the requested one within what the screen allows.
    void fitTo(int screenWidth);

private:
    void showField(const QString &name);

    QPointer<DocumentFormDialogState> m_state;
    DocumentInputSpec m_spec;
    QLabel *m_caption = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QToolButton *m_button = nullptr;
    FieldSentenceLine *m_error = nullptr;
    Check m_check;
    std::optional<QString> m_errorText;
};
