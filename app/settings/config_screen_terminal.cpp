/*
 * Offers the terminal kinds in a selector and keeps the chosen one in m_draft. The table
 * kConfigTerminals ties the parts together: the constructor adds one item per row, and both the
 * choice handler and retranslate() go from an item's index straight back to the row. load()
 * replaces the draft and selects its item by the enum name stored as item data.
 */
#include "settings/config_screen_terminal.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
struct ConfigTerminalChoice
{
    const char *key;
    PosTerminal value;
};

// In the order the selector offers them.
const ConfigTerminalChoice kConfigTerminals[] = {
    {"terminal0", PosTerminal::mesaZero}, {"terminal1", PosTerminal::restaurante},
    {"terminal2", PosTerminal::restaurante2}, {"terminal3", PosTerminal::balcao},
    {"terminal4", PosTerminal::varejo},
};
} // namespace

ConfigScreenTerminal::ConfigScreenTerminal(QWidget *parent)
    : ConfigScreenSection(QStringLiteral("terminalSection"), parent)
{
    m_label = new QLabel(this);
    body()->addWidget(m_label);
    m_box = new QComboBox(this);
    m_box->setObjectName(QStringLiteral("terminalSelector"));
    for (const ConfigTerminalChoice &choice : kConfigTerminals) {
        // The text stays empty until retranslate() fills it.
        m_box->addItem(QString(), enumName(choice.value));
    }
    m_label->setBuddy(m_box);
    body()->addWidget(m_box);
    connect(m_box, &QComboBox::activated, this, [this](int index) {
        // activated comes from a user's choice, not from a selection made in code, so load() does
        // not end up here.
        m_draft.terminal = kConfigTerminals[index].value;
        Q_EMIT edited();
    });
}

void ConfigScreenTerminal::load(const TerminalDraft &draft)
{
    m_draft = draft;
    select(m_box, enumName(draft.terminal));
}

void ConfigScreenTerminal::retranslate(const ConfigScreenTexts &texts)
{
    setHeading(texts.text(QStringLiteral("terminalSection")));
    m_label->setText(texts.text(QStringLiteral("terminal")));
    for (int i = 0; i < m_box->count(); ++i) {
        m_box->setItemText(i, texts.text(QString::fromLatin1(kConfigTerminals[i].key)));
    }
}
