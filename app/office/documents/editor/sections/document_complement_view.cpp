/*
 * Assembles the view from top to bottom: header, tab strip, selected panel, then addresses and
 * totals in a flow row. The parts do not call each other here; they are given the same state, and
 * the strip and the panels meet through its selected tab. Qt parents own the widgets, and the
 * members are plain pointers for the accessors. The state must not be null, since the constructor
 * reads linesLocked() from it once.
 */
#include "office/documents/editor/sections/document_complement_view.h"

#include "office/documents/editor/sections/document_addresses_section.h"
#include "office/documents/editor/sections/document_complement_panels.h"
#include "office/documents/editor/sections/document_complement_tabs.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_header_view.h"
#include "office/documents/editor/document_summary_box.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {
constexpr int kComplementRowGap = 20;
// Equal to DocumentAddressesSection::sectionWidth, the section's maximum width. A larger slot
// would leave the section narrower than its slot; a smaller one would squeeze it.
constexpr int kComplementAddressesWidth = 720;

// A named, margin-free holder. It always gets a layout, and the constructor relies on that when it
// calls layout()->addWidget on a slot.
QWidget *complementSlot(const QString &name, QWidget *parent)
{
    auto *slot = new QWidget(parent);
    slot->setObjectName(name);
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    return slot;
}

QFrame *complementDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFrameShape(QFrame::HLine);
    KivoStyle::setKind(divider, KivoStyle::Kind::divider);
    return divider;
}
} // namespace

DocumentComplementView::DocumentComplementView(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("documentComplementView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceM);
    // A closed or cancelled document's header is drawn as it reads: nothing to change there.
    m_header = new DocumentHeaderView(state, inputs, state->linesLocked(), this);
    column->addWidget(m_header);
    column->addWidget(complementDivider(this));
    m_tabStripSlot = complementSlot(QStringLiteral("complementTabStripSlot"), this);
    m_tabs = new DocumentComplementTabs(state, m_tabStripSlot);
    m_tabStripSlot->layout()->addWidget(m_tabs);
    column->addWidget(m_tabStripSlot);
    column->addWidget(complementDivider(this));
    m_panelSlot = complementSlot(QStringLiteral("complementPanelSlot"), this);
    // The panels show the current tab while being constructed, so a tab selected earlier has its
    // panel without a click.
    m_panels = new DocumentComplementPanels(state, inputs, m_panelSlot);
    m_panelSlot->layout()->addWidget(m_panels);
    column->addWidget(m_panelSlot);

    auto *bottom = new QWidget(this);
    auto *flow = new FlowLayout(kComplementRowGap, kComplementRowGap, FlowLayout::Placement::spread, bottom);
    m_addressesSlot = complementSlot(QStringLiteral("complementAddressesSlot"), bottom);
    // The width is fixed so that the flow row places the addresses at 720 whatever their inputs
    // would ask for.
    m_addressesSlot->setFixedWidth(kComplementAddressesWidth);
    m_addresses = new DocumentAddressesSection(state, inputs, m_addressesSlot);
    m_addressesSlot->layout()->addWidget(m_addresses);
    m_summary = new DocumentSummaryBox(state, bottom);
    flow->addWidget(m_addressesSlot);
    flow->addWidget(m_summary);
    column->addWidget(bottom);
}
