/*
 * Lets the user write a note to a chosen recipient and react to the notes listed below. The
 * recipient and the text go into the shared dialog state as they change, and sync() shows the
 * state's values and rows again. Adding a note checks its length before the state's task starts.
 * Each table row gets two reactions, which are run through the same state.
 */
#include "repair/board/card/kanban_notes_tab.h"

#include "core/texts/field_rule_text.h"
#include "platform/field_rules.h"
#include "platform/ui/field_sentence.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/board/card/kanban_tab_actions.h"
#include "repair/board/card/kanban_tab_fields.h"
#include "repair/board/kanban_card_table.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

KanbanNotesTab::KanbanNotesTab(KanbanCardDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("kanbanNotesTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL);
    auto *recipient = new QHBoxLayout;
    m_recipient = KanbanTabFields::users(this, recipient, QStringLiteral("kanbanNotesRecipient"),
                                         QStringLiteral("Destinatário"), state->lookups());
    recipient->addStretch();
    column->addLayout(recipient);
    m_note = KanbanTabFields::lines(this, column, QStringLiteral("kanbanNotesText"), QStringLiteral("Nota"), 3);
    auto *buttons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("Adicionar nota"), this);
    m_add->setObjectName(QStringLiteral("kanbanNotesAdd"));
    KivoStyle::setKind(m_add, KivoStyle::Kind::filledButton);
    buttons->addWidget(m_add);
    buttons->addStretch();
    column->addLayout(buttons);

    m_table = new KanbanCardTable(KanbanCardTable::columnsOf(KanbanCardDialogState::notes), this);
    // The table calls this with a row to learn its buttons. The highlight comes from the row's own
    // flags, so a new reaction shows once changed rows reach the table through sync().
    m_table->setRowActions([this](const Row &row) {
        // Only the presence of the row's IDMessage matters here. The second argument changes the
        // fields that are built, not whether there are any, so one test serves both buttons.
        const bool known = KanbanTabActions::noteReact(row, true).has_value();
        KanbanCardTable::Action like;
        like.name = QStringLiteral("Gosto");
        like.text = QStringLiteral("Gosto");
        like.available = known;
        like.highlighted = KanbanTabActions::flagSet(row.value(QStringLiteral("Like")));
        // The row is captured by value because the button may be pressed long after this callback
        // and its reference argument are gone.
        like.run = [this, row] { TaskRunner::run(this, m_state->react(row, true)); };
        KanbanCardTable::Action dislike;
        dislike.name = QStringLiteral("Não gosto");
        dislike.text = QStringLiteral("Não gosto");
        dislike.available = known;
        dislike.highlighted = KanbanTabActions::flagSet(row.value(QStringLiteral("Dislike")));
        dislike.run = [this, row] { TaskRunner::run(this, m_state->react(row, false)); };
        return QList<KanbanCardTable::Action>{like, dislike};
    });
    column->addWidget(m_table, 1);

    // activated is emitted for a choice made by the user and not for setCurrentIndex() from code,
    // so sync() does not write back here. The item's data is kept, which is the user's code and
    // not the label on display.
    connect(m_recipient, &QComboBox::activated, this,
            [this](int index) { m_state->inputs().recipient = m_recipient->itemData(index).toString(); });
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { m_state->inputs().noteText = m_note->toPlainText(); });
    connect(m_add, &QPushButton::clicked, this, [this] {
        // A note longer than a card keeps is said beside it, and nothing is sent.
        const FieldRules::Checked note =
            FieldRules::text(m_note->toPlainText(), FieldRules::cardTextLimit(QStringLiteral("Message")));
        FieldSentence::show(m_note, FieldRuleText::office(note));
        if (note.ok()) {
            TaskRunner::run(this, m_state->addNote());
        }
    });
    FieldSentence::clearOnEdit(m_note);
}

void KanbanNotesTab::sync()
{
    const bool writing = m_state->writing();
    const KanbanTabInputs &inputs = m_state->inputs();
    KanbanTabFields::choose(m_recipient, inputs.recipient);
    m_recipient->setEnabled(!writing);
    KanbanTabFields::setText(m_note, inputs.noteText);
    m_note->setReadOnly(writing);
    m_add->setEnabled(!writing);
    // When the state holds no rows for the notes, the table is given an empty list, which also
    // removes rows shown earlier.
    m_table->setRows(m_state->rows(KanbanCardDialogState::notes).value_or(Rows()));
    m_table->setWriting(writing);
}
