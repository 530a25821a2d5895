/*
 * Shows one switch with a help line and mirrors it in m_draft. A click stores the new state before
 * edited() goes out, so a listener that calls draft() reads the current value.
 */
#include "settings/config_screen_updates.h"

#include "platform/ui/toggle_switch.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

ConfigScreenUpdates::ConfigScreenUpdates(QWidget *parent)
    : ConfigScreenSection(QStringLiteral("updatesSection"), parent)
{
    m_switch = new ToggleSwitch(this);
    m_switch->setObjectName(QStringLiteral("showUpdatesSwitch"));
    body()->addWidget(m_switch);
    m_help = helpLabel();
    body()->addWidget(m_help);
    connect(m_switch, &QCheckBox::clicked, this, [this](bool on) {
        m_draft.showUpdates = on;
        Q_EMIT edited();
    });
}

void ConfigScreenUpdates::load(const UpdatesDraft &draft)
{
    m_draft = draft;
    // setChecked() does not raise clicked, so loading a draft never reaches the handler above.
    m_switch->setChecked(draft.showUpdates);
}

void ConfigScreenUpdates::retranslate(const ConfigScreenTexts &texts)
{
    setHeading(texts.text(QStringLiteral("updates")));
    m_switch->setText(texts.text(QStringLiteral("showUpdates")));
    m_help->setText(texts.text(QStringLiteral("updatesOff")));
}
