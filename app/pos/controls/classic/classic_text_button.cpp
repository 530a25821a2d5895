/*
 * A button that paints its text through the label's routine and runs one replaceable action on a
 * click. Setting the action also switches the button on or off.
 */
#include "pos/controls/classic/classic_text_button.h"

ClassicTextButton::ClassicTextButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setEnabled(false);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action) {
            // Run from a copy, because the action may itself replace or clear m_action, which
            // would destroy the function while it runs.
            const std::function<void()> action = m_action;
            action();
        }
    });
}

void ClassicTextButton::setShownText(const QString &text)
{
    if (text != this->text()) {
        setText(text);
        update();
    }
}

void ClassicTextButton::setStyle(const ClassicLabelStyle &style)
{
    m_style = style;
    update();
}

void ClassicTextButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    setEnabled(static_cast<bool>(m_action));
}

void ClassicTextButton::paintEvent(QPaintEvent *)
{
    ClassicLabel::paint(this, text(), m_style);
}
