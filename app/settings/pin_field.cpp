/*
 * Builds a labelled, masked digit input and turns its Return key into either a move to the next
 * field or the submitted signal, as the action given at construction decides. When shown, it takes
 * the focus unless another line edit in the window already has it.
 */
#include "settings/pin_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

PinField::PinField(const QString &label, InputAction action, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(label, this))
    , m_edit(new QLineEdit(this))
    , m_action(action)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    m_label->setBuddy(m_edit);

    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setMaxLength(4);
    // Zero to four digits are all acceptable here, so Return also fires on an empty or partial
    // PIN; whoever handles submitted() must check the length.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), m_edit));
    m_edit->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_edit->setAlignment(Qt::AlignCenter);
    QFont font = m_edit->font();
    font.setPixelSize(22);
    font.setWeight(QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, KivoStyle::codeLetterSpacing);
    m_edit->setFont(font);
    KivoStyle::setKind(m_edit, KivoStyle::Kind::codeField);
    // The field keeps its height whatever the dialog's message does around it.
    m_edit->setFixedHeight(fieldHeight);
    connect(m_edit, &QLineEdit::returnPressed, this, &PinField::onReturnPressed);
}

QString PinField::text() const
{
    return m_edit->text();
}

void PinField::clear()
{
    m_edit->clear();
}

void PinField::setLabel(const QString &label)
{
    m_label->setText(label);
}

void PinField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Of several fields shown together, the first one keeps the focus.
    QWidget *focused = window()->focusWidget();
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and must not move the focus.
    if (!event->spontaneous() && !qobject_cast<QLineEdit *>(focused)) {
        m_edit->setFocus(Qt::OtherFocusReason);
    }
}

void PinField::onReturnPressed()
{
    if (m_action == InputAction::next) {
        // Follows the tab order, so the order in which the dialog's fields are created or chained
        // matters.
        focusNextChild();
        return;
    }
    Q_EMIT submitted();
}
