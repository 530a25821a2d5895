/*
 * Lays out an open document's tabs, status label and buttons, and moves between a stacked form and
 * a single row as the width crosses a threshold. The constructor builds the widgets once and
 * starts stacked; after that a resize rebuilds only the layouts. Buttons added from outside join
 * the same list as the built-in two, so they keep their place through each rebuild. What is
 * enabled or shown comes from the shared dialog state, read again when its busy flag or its
 * "Estado" field changes.
 */
#include "office/documents/editor/document_action_bar.h"

#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_top_tabs.h"
#include "platform/ui/flow_layout.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
constexpr int kActionButtonGap = 8;
constexpr int kActionTabsGap = 12;

bool documentIsFinal(const DocumentFormDialogState *state)
{
    // The match is exact, so any other text, an empty one included, counts as not final and leaves
    // saving possible.
    const QString status = state->field(QStringLiteral("Estado"));
    return status == u"Fechado" || status == u"Anulado";
}
} // namespace

DocumentActionBar::DocumentActionBar(DocumentFormDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("documentActionBar"));
    m_tabs = new DocumentTopTabs(state, this);
    m_run = new QWidget(this);
    m_run->setObjectName(QStringLiteral("documentActionButtons"));

    m_back = new QPushButton(QStringLiteral("VOLTAR"), m_run);
    m_back->setObjectName(QStringLiteral("documentBack"));
    KivoStyle::setKind(m_back, KivoStyle::Kind::outlinedButton);
    connect(m_back, &QPushButton::clicked, this, [this] {
        // Through the editor's guard: unsaved edits are asked about first.
        UnsavedEditsGuard::leaveFrom(this, [this] {
            // Checked when the guard lets the action through, since the state may be gone by then
            // and the close callback may be unset.
            if (m_state && m_state->callbacks().close) {
                m_state->callbacks().close();
            }
        });
    });
    m_save = new QPushButton(QStringLiteral("GRAVAR"), m_run);
    m_save->setObjectName(QStringLiteral("documentSave"));
    KivoStyle::setKind(m_save, KivoStyle::Kind::filledButton);
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (m_state) {
            TaskRunner::run(m_state, m_state->actions().save());
        }
    });
    m_buttons = {m_back, m_save};
    // A cancelled document says so beside its actions.
    m_status = new QLabel(QStringLiteral("Anulado"), this);
    m_status->setObjectName(QStringLiteral("documentStatus"));
    KivoStyle::setKind(m_status, KivoStyle::Kind::errorText);
    m_status->hide();

    connect(state, &DocumentFormDialogState::busyChanged, this, &DocumentActionBar::refresh);
    connect(state, &DocumentFormDialogState::fieldChanged, this, [this](const QString &name) {
        if (name == u"Estado") {
            refresh();
        }
    });
    // Gives m_run its first layout, which addButton relies on.
    arrange(false);
    refresh();
}

// The list keeps a plain pointer and nothing takes it out again, so the button must live as long
// as the bar.
void DocumentActionBar::addButton(QAbstractButton *button)
{
    button->setParent(m_run);
    m_buttons.append(button);
    m_run->layout()->addWidget(button);
    // Changing a widget's parent hides it, so it has to be shown again.
    button->show();
}

void DocumentActionBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At 1099 pixels the bar is stacked, at 1100 it is one row; going from 1100 to 1300 changes
    // nothing and rebuilds nothing.
    const bool oneRow = event->size().width() >= wideFrom;
    if (oneRow != m_oneRow) {
        arrange(oneRow);
    }
}

void DocumentActionBar::arrange(bool oneRow)
{
    // m_oneRow starts out false, so without m_arranged the constructor's arrange(false) would
    // return here and leave the bar with no layout.
    if (m_arranged && oneRow == m_oneRow) {
        return;
    }
    m_arranged = true;
    m_oneRow = oneRow;
    // The widgets stay; only the layouts that place them are made again.
    delete m_run->layout();
    // A widget that still has a layout does not accept another, so both old ones go before new
    // ones are set.
    delete layout();
    QLayout *buttons = nullptr;
    if (oneRow) {
        auto *row = new QHBoxLayout;
        row->setSpacing(kActionButtonGap);
        buttons = row;
    } else {
        buttons = new FlowLayout(kActionButtonGap, kActionButtonGap, FlowLayout::Placement::right);
    }
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QAbstractButton *button : std::as_const(m_buttons)) {
        buttons->addWidget(button);
    }
    m_run->setLayout(buttons);
    if (oneRow) {
        auto *outer = new QHBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(kActionTabsGap);
        // Only the tabs have a stretch factor, so they take the spare width.
        outer->addWidget(m_tabs, 1);
        outer->addWidget(m_status, 0);
        outer->addWidget(m_run, 0);
        m_run->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    } else {
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(kActionButtonGap);
        outer->addWidget(m_tabs, 0, Qt::AlignRight);
        outer->addWidget(m_status, 0, Qt::AlignRight);
        outer->addWidget(m_run);
        // The run spans the full width here, which gives the flow layout room to wrap and align
        // right; in one row it is fixed to its size hint.
        m_run->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
}

void DocumentActionBar::refresh()
{
    if (!m_state) {
        return;
    }
    const bool busy = m_state->busy();
    m_back->setEnabled(!busy);
    // Going back needs only an idle state, while saving also needs a document that is not final:
    // an idle "Fechado" one can be left but not saved.
    m_save->setEnabled(!busy && !documentIsFinal(m_state));
    m_status->setVisible(m_state->cancelled());
}
