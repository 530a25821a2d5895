/*
 * Lays out two checkable buttons whose look follows the selected tab kept in the editor state's
 * sections. A click writes the button's key there and redraws, and a selection change made
 * elsewhere arrives by signal and redraws too, so no selection is stored here.
 */
#include "office/documents/editor/document_top_tabs.h"

#include "office/documents/editor/document_form_dialog_state.h"
#include "platform/ui/kivo_style.h"

#include <QHBoxLayout>
#include <QPushButton>

DocumentTopTabs::DocumentTopTabs(DocumentFormDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("documentTopTabs"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(KivoStyle::spaceS);
    row->addStretch();
    row->addWidget(addTab(QStringLiteral("DOCUMENTOS"), mainKey));
    row->addWidget(addTab(QStringLiteral("DADOS COMPLEMENTARES"), complementKey));
    connect(state, &DocumentFormDialogState::selectedTabChanged, this, &DocumentTopTabs::refresh);
    refresh();
}

QPushButton *DocumentTopTabs::addTab(const QString &label, int key)
{
    auto *button = new QPushButton(label, this);
    button->setObjectName(QStringLiteral("topTab_") + QString::number(key));
    button->setCheckable(true);
    // A checkable button flips its own checked mark on a click, so a click on the tab already
    // selected would uncheck it. The refresh sets the mark back from the state.
    connect(button, &QPushButton::clicked, this, [this, key] {
        if (m_state) {
            m_state->sections().setSelectedTab(key);
        }
        refresh();
    });
    m_tabs.append({key, button});
    return button;
}

QPushButton *DocumentTopTabs::tab(int key) const
{
    for (const auto &[tabKey, button] : m_tabs) {
        if (tabKey == key) {
            return button;
        }
    }
    return nullptr;
}

void DocumentTopTabs::refresh()
{
    // With the state gone, the main tab is drawn as the selected one.
    const int selected = m_state ? m_state->sections().selectedTab() : mainKey;
    for (const auto &[key, button] : m_tabs) {
        button->setChecked(key == selected);
        KivoStyle::setKind(button, key == selected ? KivoStyle::Kind::filledButton : KivoStyle::Kind::outlinedButton);
    }
}
