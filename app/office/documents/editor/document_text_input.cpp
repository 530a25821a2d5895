/*
 * Ties one document field to a line edit, or to a multi-line box when the spec asks for more than
 * one line. Exactly one of m_line and m_text exists, and the methods branch on m_text. Typing goes
 * to the state through editField, and changes made elsewhere come back through fieldChanged to
 * showField; both directions compare values first, so they do not echo each other. Checking is
 * separate from typing: validate runs the function given to setCheck, and showError shows the
 * outcome.
 */
#include "office/documents/editor/document_text_input.h"

#include "controls/fit_width.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/read_only_field.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace {
constexpr int kTextInputReserve = 190;

// These are hints for the input method, such as an on-screen keyboard; refusing a wrong value is
// left to the check.
Qt::InputMethodHints keyboardHints(DocumentInputSpec::Keyboard keyboard)
{
    switch (keyboard) {
    case DocumentInputSpec::Keyboard::number:
        return Qt::ImhFormattedNumbersOnly;
    case DocumentInputSpec::Keyboard::date:
        return Qt::ImhDate;
    case DocumentInputSpec::Keyboard::text:
        break;
    }
    return Qt::ImhNone;
}
} // namespace

DocumentTextInput::DocumentTextInput(DocumentFormDialogState *state, DocumentInputSpec spec, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_spec(std::move(spec))
{
    setObjectName(QStringLiteral("input_") + m_spec.field);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_caption = new QLabel(m_spec.label, this);
    m_caption->setTextFormat(Qt::PlainText);
    KivoStyle::setKind(m_caption, KivoStyle::Kind::help);
    column->addWidget(m_caption);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(KivoStyle::spaceXs);
    const QString value = state->field(m_spec.field);
    if (m_spec.lines > 1) {
        m_text = new QPlainTextEdit(value, this);
        m_text->setObjectName(QStringLiteral("edit_") + m_spec.field);
        m_text->setReadOnly(m_spec.readOnly);
        if (m_spec.readOnly) {
            ReadOnlyField::mark(m_text);
        }
        // Tab moves on to the next input instead of typing a tab into the text.
        m_text->setTabChangesFocus(true);
        // A line spacing of 16 and 3 lines give 16 * 3 + 14 = 62 pixels; longer text scrolls
        // inside.
        m_text->setFixedHeight(QFontMetrics(m_text->font()).lineSpacing() * m_spec.lines + 14);
        m_text->setInputMethodHints(keyboardHints(m_spec.keyboard));
        connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
            // showField also sets off textChanged. A read-only box must not write to the state,
            // and the comparison keeps an editable one from sending back the value it has just
            // received.
            if (m_state && !m_text->isReadOnly() && m_state->field(m_spec.field) != m_text->toPlainText()) {
                m_state->editField(m_spec.field, m_text->toPlainText());
            }
        });
        row->addWidget(m_text, 1);
    } else {
        m_line = new QLineEdit(value, this);
        m_line->setObjectName(QStringLiteral("edit_") + m_spec.field);
        m_line->setReadOnly(m_spec.readOnly);
        if (m_spec.readOnly) {
            // Changed elsewhere (another view, a picker): here it neither takes focus nor looks typable.
            ReadOnlyField::mark(m_line);
        }
        m_line->setInputMethodHints(keyboardHints(m_spec.keyboard));
        // A new line edit has its cursor at the end, which would show the tail of a long value.
        m_line->setCursorPosition(0);
        connect(m_line, &QLineEdit::textChanged, this, [this](const QString &text) {
            if (m_state && !m_line->isReadOnly() && m_state->field(m_spec.field) != text) {
                m_state->editField(m_spec.field, text);
            }
        });
        row->addWidget(m_line, 1);
    }
    column->addLayout(row);
    m_error = new FieldSentenceLine(this, 2);
    m_error->setObjectName(QStringLiteral("error_") + m_spec.field);
    m_error->setKeepsRoom(false); // until the input is checked
    m_error->hide();
    column->addWidget(m_error);
    // A refused value marks its field too, for the eye and for a screen reader.
    FieldSentence::useLabel(m_text ? static_cast<QWidget *>(m_text) : m_line, m_error);
    connect(state, &DocumentFormDialogState::fieldChanged, this, &DocumentTextInput::showField);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString DocumentTextInput::text() const
{
    return m_text ? m_text->toPlainText() : m_line->text();
}

QToolButton *DocumentTextInput::addButton(const QString &objectName, const QString &themeIcon, const QString &toolTip)
{
    m_button = new QToolButton(this);
    m_button->setObjectName(objectName);
    m_button->setIcon(QIcon::fromTheme(themeIcon));
    // Shown in place of the icon when the theme has none by that name.
    m_button->setText(QStringLiteral("…"));
    m_button->setToolTip(toolTip);
    m_button->setAutoRaise(true);
    // The row with the edit is item 1 of the column, between the caption and the error line, so
    // the order in which the constructor adds them must be kept.
    auto *row = static_cast<QHBoxLayout *>(static_cast<QVBoxLayout *>(layout())->itemAt(1)->layout());
    row->addWidget(m_button);
    return m_button;
}

void DocumentTextInput::setCheck(Check check)
{
    m_check = std::move(check);
    // With a check set, a message can appear at any validation; keeping its room stops the inputs
    // below from moving when it does.
    m_error->setKeepsRoom(true);
}

bool DocumentTextInput::validate()
{
    // Without a check this clears any message shown before and returns true.
    return showError(m_check ? m_check(text()) : std::nullopt);
}

bool DocumentTextInput::showError(const std::optional<QString> &message)
{
    m_errorText = message;
    if (message) {
        m_error->setKeepsRoom(true);
    }
    // No message is passed on as an empty text. The return value follows the optional and not the
    // text, so a message that is present but empty still counts as an error.
    FieldSentence::show(m_text ? static_cast<QWidget *>(m_text) : m_line, message.value_or(QString()));
    return !m_errorText;
}

void DocumentTextInput::fitTo(int screenWidth)
{
    if (m_spec.width > 0) {
        setFixedWidth(jqFitWidth(screenWidth, m_spec.width, kTextInputReserve));
        return;
    }
    // The widest allowed: fills its place up to what the screen leaves.
    setMinimumWidth(120);
    // The huge wished width leaves the screen as the only limit.
    setMaximumWidth(jqFitWidth(screenWidth, INT_MAX / 2, kTextInputReserve));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DocumentTextInput::showField(const QString &name)
{
    if (name != m_spec.field || !m_state) {
        return;
    }
    const QString value = m_state->field(name);
    // A typed change that comes back as fieldChanged finds equal text and stops here, so the
    // cursor stays where the user is typing.
    if (text() == value) {
        return;
    }
    if (m_text) {
        // setPlainText puts the cursor at the start by itself, so only the line edit needs it
        // moved.
        m_text->setPlainText(value);
    } else {
        // Set from elsewhere (a picker, a reread): the cursor goes back to the start.
        m_line->setText(value);
        m_line->setCursorPosition(0);
    }
}
