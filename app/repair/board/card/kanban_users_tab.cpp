/*
 * Lets the user add people to a card, remove them and open their permissions, with the dialog
 * state as the one source of truth. The input handlers write into the state's inputs, and sync()
 * copies inputs, rows and the writing flag back into the widgets. Adding, deleting and the
 * permissions dialog run as tasks through TaskRunner, so their handlers return without touching
 * the table. What those tasks change in the state shows here at the next sync().
 */
#include "repair/board/card/kanban_users_tab.h"

#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/board/card/kanban_permissions_dialog.h"
#include "repair/board/card/kanban_tab_actions.h"
#include "repair/board/card/kanban_tab_fields.h"
#include "repair/board/kanban_card_table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

KanbanUsersTab::KanbanUsersTab(KanbanCardDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("kanbanUsersTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL);
    auto *inputs = new QHBoxLayout;
    m_user = KanbanTabFields::users(this, inputs, QStringLiteral("kanbanUsersUser"), QStringLiteral("Utilizador"),
                                    state->lookups());
    m_coOwner = new QCheckBox(QStringLiteral("Coproprietário?"), this);
    m_coOwner->setObjectName(QStringLiteral("kanbanUsersCoOwner"));
    inputs->addWidget(m_coOwner, 0, Qt::AlignBottom);
    m_add = new QPushButton(QStringLiteral("Adicionar"), this);
    m_add->setObjectName(QStringLiteral("kanbanUsersAdd"));
    KivoStyle::setKind(m_add, KivoStyle::Kind::filledButton);
    inputs->addWidget(m_add, 0, Qt::AlignBottom);
    inputs->addStretch();
    column->addLayout(inputs);

    m_table = new KanbanCardTable(KanbanCardTable::columnsOf(KanbanCardDialogState::users), this);
    // The row that stands for all users gets an empty action list, so it has no delete button.
    // Other rows have the button, which is available only when userDelete() yields something to
    // send for that row.
    m_table->setRowActions([this](const Row &row) {
        QList<KanbanCardTable::Action> actions;
        if (KanbanTabActions::isAllUsers(row)) {
            return actions;
        }
        KanbanCardTable::Action remove;
        remove.name = QStringLiteral("Remover utilizador");
        remove.icon = KivoIcons::bin(KivoStyle::primary());
        remove.available = KanbanTabActions::userDelete(row).has_value();
        // The row is captured by value because the action runs on a later click, when the
        // reference passed to this callback may no longer be valid.
        remove.run = [this, row] { TaskRunner::run(this, m_state->deleteUser(row)); };
        actions.append(remove);
        return actions;
    });
    column->addWidget(m_table, 1);

    // activated comes only from a choice by the user, not from a selection set in code, so the
    // choose() in sync() does not lead back here. The item's data is stored, not its visible text.
    connect(m_user, &QComboBox::activated, this, [this](int index) {
        m_state->inputs().selectedUser = m_user->itemData(index).toString();
        // Needed at once because the add button depends on selectedUser; the co-owner box affects
        // no other widget, so its handler only stores the value.
        sync();
    });
    // toggled also fires when sync() changes the box; it then stores the value sync() has just
    // read from the inputs.
    connect(m_coOwner, &QCheckBox::toggled, this, [this](bool on) { m_state->inputs().coOwner = on; });
    connect(m_add, &QPushButton::clicked, this, [this] { TaskRunner::run(this, m_state->addUser()); });
    connect(m_table, &KanbanCardTable::rowClicked, this, [this](const Row &row) {
        const QString user = row.value(QStringLiteral("UserID"));
        // No dialog opens while a write runs, for the row of all users, or for a row whose UserID
        // is missing or blank.
        if (m_state->writing() || KanbanTabActions::isAllUsers(row) || user.trimmed().isEmpty()) {
            return;
        }
        TaskRunner::run(this, KanbanPermissionsDialog::show(this, m_state->client(), m_state->card().id(), user));
    });
}

void KanbanUsersTab::sync()
{
    const bool writing = m_state->writing();
    const KanbanTabInputs &inputs = m_state->inputs();
    KanbanTabFields::choose(m_user, inputs.selectedUser);
    m_user->setEnabled(!writing);
    m_coOwner->setChecked(inputs.coOwner);
    m_coOwner->setEnabled(!writing);
    m_add->setEnabled(!writing && !inputs.selectedUser.isEmpty());
    // While the state holds no user rows the table is emptied, rather than left with earlier ones.
    m_table->setRows(m_state->rows(KanbanCardDialogState::users).value_or(Rows()));
    m_table->setWriting(writing);
}
