/*
 * Lets the user add a web link with a note to the card, and lists the existing links with actions
 * to open or delete them. Typed texts go straight into the state's inputs(), and sync() writes
 * them back to the fields, so the state holds the current values. A click on the add button checks
 * both fields here first and starts addLink() only if both pass. As the constructor does not call
 * sync(), the owner does so to fill the table and after each change of the state.
 */
#include "repair/board/card/kanban_links_tab.h"

#include "core/texts/field_rule_text.h"
#include "platform/field_rules.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/board/card/kanban_tab_actions.h"
#include "repair/board/card/kanban_tab_fields.h"
#include "repair/board/kanban_card_table.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

KanbanLinksTab::KanbanLinksTab(KanbanCardDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("kanbanLinksTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL);
    auto *inputs = new QHBoxLayout;
    m_url = KanbanTabFields::line(this, inputs, QStringLiteral("kanbanLinksUrl"), QStringLiteral("URL"));
    m_note = KanbanTabFields::line(this, inputs, QStringLiteral("kanbanLinksNote"), QStringLiteral("Observação"));
    column->addLayout(inputs);
    auto *buttons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("Adicionar"), this);
    m_add->setObjectName(QStringLiteral("kanbanLinksAdd"));
    KivoStyle::setKind(m_add, KivoStyle::Kind::filledButton);
    buttons->addWidget(m_add);
    buttons->addStretch();
    column->addLayout(buttons);

    m_table = new KanbanCardTable(KanbanCardTable::columnsOf(KanbanCardDialogState::links), this);
    // The address and the row are copied into the handlers, which run only when the user picks an
    // action, long after this call has returned.
    m_table->setRowActions([this](const Row &row) {
        KanbanCardTable::Action open;
        open.name = QStringLiteral("Abrir link");
        open.icon = KivoIcons::openOutside(KivoStyle::primary());
        open.writes = false;
        const QString address = row.value(QStringLiteral("URL"));
        open.run = [this, address] { TaskRunner::run(this, m_state->openUrl(address)); };
        KanbanCardTable::Action remove;
        remove.name = QStringLiteral("Eliminar link");
        remove.icon = KivoIcons::bin(KivoStyle::primary());
        // Deleting is offered only where linkDelete() can form a request from the row.
        remove.available = KanbanTabActions::linkDelete(row).has_value();
        remove.run = [this, row] { TaskRunner::run(this, m_state->deleteLink(row)); };
        return QList<KanbanCardTable::Action>{open, remove};
    });
    column->addWidget(m_table, 1);

    // Stored at each keystroke, which is why addLink() below needs no arguments.
    connect(m_url, &QLineEdit::textChanged, this, [this](const QString &text) { m_state->inputs().linkUrl = text; });
    connect(m_note, &QLineEdit::textChanged, this, [this](const QString &text) { m_state->inputs().linkNote = text; });
    connect(m_add, &QPushButton::clicked, this, [this] {
        // Only a web address is kept; what is refused is said beside its field and nothing is sent.
        FieldRules::Checked url = FieldRules::link(m_url->text(), true);
        // The length is checked only after the address has passed as a link, so a bad address
        // keeps its own message instead of having it replaced by the result of the second check.
        if (url.ok()) {
            url = FieldRules::text(m_url->text(), FieldRules::cardTextLimit(QStringLiteral("URL")), true);
        }
        const FieldRules::Checked note =
            FieldRules::text(m_note->text(), FieldRules::cardTextLimit(QStringLiteral("Observacao")));
        // Both results are shown before the decision, so that two wrong fields are reported by a
        // single click.
        FieldSentence::show(m_url, FieldRuleText::office(url));
        FieldSentence::show(m_note, FieldRuleText::office(note));
        if (url.ok() && note.ok()) {
            TaskRunner::run(this, m_state->addLink());
        }
    });
    // An edit removes the message, which belonged to the earlier text; the next click checks anew.
    FieldSentence::clearOnEdit(m_url);
    FieldSentence::clearOnEdit(m_note);
}

// Copies the state onto the widgets. While a write runs the fields are read-only and adding is
// off, so the inputs cannot be changed by typing under a running request.
void KanbanLinksTab::sync()
{
    const bool writing = m_state->writing();
    const KanbanTabInputs &inputs = m_state->inputs();
    KanbanTabFields::setText(m_url, inputs.linkUrl);
    KanbanTabFields::setText(m_note, inputs.linkNote);
    m_url->setReadOnly(writing);
    m_note->setReadOnly(writing);
    // An empty address does not switch the button off; the checks at the click deal with it.
    m_add->setEnabled(!writing);
    // Links the state does not have yet give an empty table.
    m_table->setRows(m_state->rows(KanbanCardDialogState::links).value_or(Rows()));
    m_table->setWriting(writing);
}
