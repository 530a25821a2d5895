/*
 * Builds the name and telephone form of an order card and leaves the work on it to its owner. A
 * click goes out as a signal; the owner then reads the fields, talks to the back end and hands
 * back values, a message and the busy state. The only state is what the widgets themselves hold.
 */
#include "pos/sale/selector/classic_terminal_selector_registration.h"

#include "core/texts/pos_text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The label becomes both placeholder and accessible name, since the field has no caption beside
// it.
QLineEdit *field(const QString &label, const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    // The limit holds for setText too, so setValues shows at most 50 characters of a stored value.
    edit->setMaxLength(50);
    edit->setMinimumHeight(40);
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #c5ccd3; border-radius: 8px; padding: 4px 10px;"
                                       " font-size: 16px; background: white; }"));
    return edit;
}
} // namespace

ClassicTerminalSelectorRegistration::ClassicTerminalSelectorRegistration(const PosText &texts, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("selector-registration"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_name = field(texts.ui(QStringLiteral("name")), QStringLiteral("selector-name"), this);
    m_phone = field(texts.ui(QStringLiteral("phone")), QStringLiteral("selector-phone"), this);
    // Only a hint to on-screen keyboards; a physical keyboard can still type letters here.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    layout->addWidget(m_name);
    layout->addWidget(m_phone);
    m_register = new QPushButton(texts.ui(QStringLiteral("registerCommand")), this);
    m_register->setObjectName(QStringLiteral("selector-register"));
    m_read = new QPushButton(texts.ui(QStringLiteral("readRegistration")), this);
    m_read->setObjectName(QStringLiteral("selector-read-registration"));
    for (QPushButton *button : {m_register, m_read}) {
        button->setMinimumHeight(42);
        layout->addWidget(button);
    }
    m_register->setStyleSheet(QStringLiteral("QPushButton { background: #2e7dd1; color: white; border: none;"
                                             " border-radius: 8px; font-weight: bold; }"
                                             " QPushButton:disabled { background: #b9c0c6; }"));
    // Clicks are passed on unchecked: whether there is a card code, or a name to store, is tested
    // by the receiver.
    connect(m_register, &QPushButton::clicked, this, &ClassicTerminalSelectorRegistration::registerRequested);
    connect(m_read, &QPushButton::clicked, this, &ClassicTerminalSelectorRegistration::readRequested);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("selector-registration-message"));
    m_message->setStyleSheet(QStringLiteral("color: #6b7580;"));
    m_message->setWordWrap(true);
    m_message->hide();
    layout->addWidget(m_message);
    layout->addStretch(1);
}

QString ClassicTerminalSelectorRegistration::name() const
{
    // Returned as typed, outer spaces included; the caller trims before testing for empty.
    return m_name->text();
}

QString ClassicTerminalSelectorRegistration::phone() const
{
    return m_phone->text();
}

void ClassicTerminalSelectorRegistration::setValues(const QString &name, const QString &phone)
{
    // Replaces whatever was typed; two empty texts clear the form when the card code changes.
    m_name->setText(name);
    m_phone->setText(phone);
}

void ClassicTerminalSelectorRegistration::setMessage(const std::optional<QString> &message)
{
    // No message hides the label, while a present but empty one would still show a blank line.
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
}

void ClassicTerminalSelectorRegistration::setBusy(bool busy)
{
    // The list type is spelled out because the pointers are of different classes and a plain
    // braced list has no common type to deduce. The message label is left out, so it keeps its
    // colour while busy.
    for (QWidget *widget : std::initializer_list<QWidget *>{m_name, m_phone, m_register, m_read}) {
        widget->setEnabled(!busy);
    }
}
