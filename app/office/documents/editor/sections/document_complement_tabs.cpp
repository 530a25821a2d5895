/*
 * Makes one checkable button per entry of a static table and keeps the strip in step with the
 * state's selected tab. A click writes the key to the state; refresh() then reads the selection
 * back and restyles the buttons, so the state decides which one is on. The same table answers
 * isComplementKey, which DocumentComplementPanels uses before it builds a panel.
 */
#include "office/documents/editor/sections/document_complement_tabs.h"

#include "office/documents/editor/document_form_dialog_state.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"

#include <QPushButton>

#include <algorithm>

namespace {
constexpr int kComplementStripGap = 6;
} // namespace

const QList<DocumentComplementTabs::Tab> &DocumentComplementTabs::tabs()
{
    // The order here is the order on screen. A new key also needs a case in
    // DocumentComplementPanels::build, or its panel is an empty slot.
    static const QList<Tab> all = {{2, "DADOS"},      {3, "TRANSPORTE"}, {4, "VOLUMES"},   {7, "IMPOSTOS"},
                                   {8, "DUPLICATA"},  {9, "IMP/EXP"},    {10, "MAPA"},     {11, "COMANDOS"},
                                   {12, "FICHEIROS"}, {13, "PAGAMENTOS"}, {15, "LACRES"}};
    return all;
}

bool DocumentComplementTabs::isComplementKey(int key)
{
    return std::any_of(tabs().cbegin(), tabs().cend(), [key](const Tab &tab) { return tab.key == key; });
}

DocumentComplementTabs::DocumentComplementTabs(DocumentFormDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("complementTabs"));
    auto *flow = new FlowLayout(kComplementStripGap, kComplementStripGap, FlowLayout::Placement::left, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Tab &tab : tabs()) {
        auto *button = new QPushButton(QString::fromLatin1(tab.label), this);
        button->setObjectName(QStringLiteral("complementTab_") + QString::number(tab.key));
        button->setCheckable(true);
        const int key = tab.key;
        connect(button, &QPushButton::clicked, this, [this, key] {
            if (m_state) {
                m_state->sections().setSelectedTab(key);
            }
            // Qt toggles a checkable button on a click, so pressing the selected tab would uncheck
            // it. Refreshing here puts the check back even when the selection did not change and
            // no signal comes.
            refresh();
        });
        flow->addWidget(button);
        m_buttons.append({tab.key, button});
    }
    connect(state, &DocumentFormDialogState::selectedTabChanged, this, &DocumentComplementTabs::refresh);
    refresh();
}

// Gives null for a key without a button.
QPushButton *DocumentComplementTabs::button(int key) const
{
    for (const auto &[tabKey, button] : m_buttons) {
        if (tabKey == key) {
            return button;
        }
    }
    return nullptr;
}

QList<QPushButton *> DocumentComplementTabs::buttons() const
{
    QList<QPushButton *> out;
    for (const auto &entry : m_buttons) {
        out.append(entry.second);
    }
    return out;
}

void DocumentComplementTabs::refresh()
{
    // No tab has key 0, so without a state every button is drawn as unselected.
    const int selected = m_state ? m_state->sections().selectedTab() : 0;
    for (const auto &[key, button] : m_buttons) {
        const bool on = key == selected;
        button->setChecked(on);
        KivoStyle::setKind(button, on ? KivoStyle::Kind::filledButton : KivoStyle::Kind::outlinedButton);
    }
}
