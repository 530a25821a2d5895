/*
 * Lays out one view in its constructor and does nothing afterwards. The state and the inputs are
 * handed on to the child widgets and not kept here, so following the document is left to those
 * children. The two slots start empty, and their owner fills them through the accessors.
 */
#include "office/documents/editor/document_main_view.h"

#include "office/documents/editor/sections/document_delivery_summary.h"
#include "office/documents/editor/document_header_view.h"
#include "office/documents/editor/document_summary_box.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kMainRowGap = 20;

// The slot already has a layout without margins, so a widget added to that layout lines up with
// the rest of the column.
QWidget *mainViewSlot(const QString &name, QWidget *parent)
{
    auto *slot = new QWidget(parent);
    slot->setObjectName(name);
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    return slot;
}
} // namespace

DocumentMainView::DocumentMainView(DocumentFormDialogState *state, DocumentFormInputs *inputs, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("documentMainView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceM);
    m_header = new DocumentHeaderView(state, inputs, true, this);
    column->addWidget(m_header);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    KivoStyle::setKind(divider, KivoStyle::Kind::divider);
    column->addWidget(divider);
    auto *title = new QLabel(QStringLiteral("Linhas do documento"), this);
    KivoStyle::setKind(title, KivoStyle::Kind::heading);
    column->addWidget(title);
    m_lineCreatorSlot = mainViewSlot(QStringLiteral("lineCreatorSlot"), this);
    column->addWidget(m_lineCreatorSlot);
    m_linesTableSlot = mainViewSlot(QStringLiteral("linesTableSlot"), this);
    column->addWidget(m_linesTableSlot);

    auto *bottom = new QWidget(this);
    auto *flow = new FlowLayout(kMainRowGap, kMainRowGap, FlowLayout::Placement::spread, bottom);
    // Both summaries are children of the bottom widget, because the flow layout that places them
    // is installed there and not on the view.
    m_delivery = new DocumentDeliverySummary(state, bottom);
    m_summary = new DocumentSummaryBox(state, bottom);
    flow->addWidget(m_delivery);
    flow->addWidget(m_summary);
    column->addWidget(bottom);
}
