/*
 * Keeps at most one complementary panel alive and swaps it when the state's selected tab changes.
 * The constructor first gives the state's DocumentComplementWrites a way to ask and to notify over
 * this widget, then shows the current tab, so those functions are in place before a panel is
 * built. showSelected compares the selected key with the shown one, deletes the old panel, and has
 * build() create the section that goes on a new card.
 */
#include "office/documents/editor/sections/document_complement_panels.h"

#include "office/documents/editor/sections/document_command_dialog.h"
#include "office/documents/editor/sections/document_commands_section.h"
#include "office/documents/editor/sections/document_complement_tabs.h"
#include "office/documents/editor/sections/document_complement_writes.h"
#include "office/documents/editor/sections/document_dados_section.h"
#include "office/documents/editor/sections/document_duplicata_section.h"
#include "office/documents/editor/sections/document_files_section.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_form_inputs.h"
#include "office/documents/editor/sections/document_imports_section.h"
#include "office/documents/editor/sections/document_map_section.h"
#include "office/documents/editor/document_paper.h"
#include "office/documents/editor/sections/document_payments_section.h"
#include "office/documents/editor/sections/document_seals_section.h"
#include "office/documents/editor/sections/document_taxes_section.h"
#include "office/documents/editor/sections/document_transport_section.h"
#include "office/documents/editor/sections/document_volumes_section.h"
#include "platform/ui/snack_bar.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {
// These values must equal the keys in DocumentComplementTabs::tabs(), because the selected key is
// matched against both. The numbering has gaps, so a value cannot be worked out from a tab's
// position: duplicates is the fifth tab but has key 8.
enum ComplementKey {
    dados = 2,
    transport = 3,
    volumes = 4,
    taxes = 7,
    duplicates = 8,
    imports = 9,
    map = 10,
    commands = 11,
    files = 12,
    payments = 13,
    seals = 15
};
} // namespace

DocumentComplementPanels::DocumentComplementPanels(DocumentFormDialogState *state, DocumentFormInputs *inputs,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_inputs(inputs)
{
    setObjectName(QStringLiteral("complementPanels"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(state, &DocumentFormDialogState::selectedTabChanged, this, &DocumentComplementPanels::showSelected);
    // The write tabs ask and tell over this view.
    QPointer<QWidget> anchor(this);
    DocumentComplementScreen screen;
    // The lambda is not a coroutine: it reads the anchor and hands over the title before it
    // returns, so the waiting task needs nothing from the closure. If this view is gone, the
    // dialog is asked for with a null context.
    screen.confirm = [anchor](QString title) { return DocumentCommandDialog::ask(anchor.data(), std::move(title)); };
    // A message that arrives after this view is gone is dropped.
    screen.notify = [anchor](QString text) {
        if (anchor) {
            SnackBar::show(anchor, text, std::chrono::seconds(4));
        }
    };
    DocumentComplementWrites::of(state)->setScreen(std::move(screen));
    showSelected();
}

void DocumentComplementPanels::showSelected()
{
    // Without a state the key is -1, which is also the initial m_shownKey, so nothing is built at
    // first and a panel already shown would be removed.
    const int key = m_state ? m_state->sections().selectedTab() : -1;
    // Selecting the same tab again keeps the panel and whatever its widgets hold.
    if (key == m_shownKey) {
        return;
    }
    // Only the panel on screen keeps inputs, so only its fields take part in the form's check.
    delete m_panel;
    // Stored before the checks below, so a key without a panel is remembered too and shownKey()
    // reports it. Deleting the panel has cleared the QPointer, so panel() is null on that path.
    m_shownKey = key;
    if (!DocumentComplementTabs::isComplementKey(key) || !m_inputs) {
        return;
    }
    // m_panel is the card that documentPaper returns, not the section inside it; the card is what
    // the next switch deletes.
    m_panel = documentPaper(build(key), this);
    m_panel->setObjectName(QStringLiteral("complementPanel_") + QString::number(key));
    layout()->addWidget(m_panel);
}

QWidget *DocumentComplementPanels::build(int key)
{
    // Each key now in tabs() has a case. showSelected lets only those keys through, so the default
    // is reached when a tab is added there without a case here.
    switch (key) {
    case dados: return new DocumentDadosSection(m_state, m_inputs, this);
    case transport: return new DocumentTransportSection(m_inputs, this);
    case volumes: return new DocumentVolumesSection(m_inputs, this);
    case taxes: return new DocumentTaxesSection(m_state, this);
    case imports: return new DocumentImportsSection(m_state, this);
    case map: return new DocumentMapSection(m_state, this);
    case duplicates: return new DocumentDuplicataSection(m_state, m_inputs, this);
    case commands: return new DocumentCommandsSection(m_state, m_inputs, this);
    case files: return new DocumentFilesSection(m_state, m_inputs, this);
    case payments: return new DocumentPaymentsSection(m_state, m_inputs, this);
    case seals: return new DocumentSealsSection(m_state, m_inputs, this);
    default: {
        auto *slot = new QWidget(this);
        slot->setObjectName(QStringLiteral("complementSlot_") + QString::number(key));
        auto *slotLayout = new QVBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        return slot;
    }
    }
}
