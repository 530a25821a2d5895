/*
 * A titled card for settings: a frame with a bold heading and a vertical body. choiceRow adds its
 * buttons to the body itself, while a label from helpLabel is owned by the card but must be placed
 * by the caller.
 */
#include "pos/screen/config/config_screen_section.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

ConfigScreenSection::ConfigScreenSection(const QString &objectName, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    // The style is tied to the object name because QLabel is also a QFrame; a plain QFrame rule
    // would draw the border around the labels inside as well.
    setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border: 1px solid #d9dee3;"
                                 " border-radius: 12px; }")
                      .arg(objectName));
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(16, 14, 16, 16);
    m_body->setSpacing(10);
    m_heading = new QLabel(this);
    QFont font = m_heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    m_heading->setFont(font);
    m_body->addWidget(m_heading);
}

void ConfigScreenSection::setHeading(const QString &text)
{
    m_heading->setText(text);
}

// The buttons are returned in the order of the names. They are checkable but not exclusive, so the
// caller must keep a single one checked.
QList<QPushButton *> ConfigScreenSection::choiceRow(const QStringList &objectNames)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    QList<QPushButton *> buttons;
    for (const QString &name : objectNames) {
        auto *button = new QPushButton(this);
        button->setObjectName(name);
        button->setCheckable(true);
        row->addWidget(button);
        buttons.append(button);
    }
    row->addStretch();
    m_body->addLayout(row);
    return buttons;
}

QLabel *ConfigScreenSection::helpLabel()
{
    auto *label = new QLabel(this);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: palette(dark);"));
    return label;
}

// A value that is not in the box gives -1 and clears the choice. Signals are blocked so that
// showing a state is not taken for a change.
void ConfigScreenSection::select(QComboBox *box, const QVariant &value)
{
    const int index = box->findData(value);
    if (index != box->currentIndex()) {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(index);
    }
}
