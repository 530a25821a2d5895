/*
 * Lets the user pick a file, describe it and attach it to the card, and lists the attached files
 * with actions to open or delete them. The picked file and the description live in the state's
 * inputs(), not in the widgets: signals write there and start the state's tasks, and sync() shows
 * the result. The constructor does not call sync(), so the owner must do so to fill the tab and
 * again after each change of the state.
 */
#include "repair/board/card/kanban_files_tab.h"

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

KanbanFilesTab::KanbanFilesTab(KanbanCardDialogState *state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("kanbanFilesTab"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL, KivoStyle::spaceL);
    auto *inputs = new QHBoxLayout;
    // Made without a caption; sync() sets it, since it depends on the picked file.
    m_choose = new QPushButton(this);
    m_choose->setObjectName(QStringLiteral("kanbanFilesChoose"));
    KivoStyle::setKind(m_choose, KivoStyle::Kind::outlinedButton);
    inputs->addWidget(m_choose, 0, Qt::AlignBottom);
    m_description = KanbanTabFields::line(this, inputs, QStringLiteral("kanbanFilesDescription"),
                                          QStringLiteral("Descrição"), 300);
    m_add = new QPushButton(QStringLiteral("Adicionar"), this);
    m_add->setObjectName(QStringLiteral("kanbanFilesAdd"));
    KivoStyle::setKind(m_add, KivoStyle::Kind::filledButton);
    inputs->addWidget(m_add, 0, Qt::AlignBottom);
    inputs->addStretch();
    column->addLayout(inputs);

    m_table = new KanbanCardTable(KanbanCardTable::columnsOf(KanbanCardDialogState::files), this);
    // Called with a row to give its actions. The handlers copy the address or the row, because
    // they run later, when the reference may no longer be valid.
    m_table->setRowActions([this](const Row &row) {
        KanbanCardTable::Action open;
        open.name = QStringLiteral("Abrir ficheiro");
        open.icon = KivoIcons::openOutside(KivoStyle::primary());
        open.writes = false;
        const QString address = row.value(QStringLiteral("HL"));
        open.run = [this, address] { TaskRunner::run(this, m_state->openUrl(address)); };
        KanbanCardTable::Action remove;
        remove.name = QStringLiteral("Eliminar ficheiro");
        remove.icon = KivoIcons::bin(KivoStyle::primary());
        // Deleting is offered only where a delete request can be formed from the row.
        remove.available = KanbanTabActions::fileDelete(row).has_value();
        remove.run = [this, row] { TaskRunner::run(this, m_state->deleteFile(row)); };
        return QList<KanbanCardTable::Action>{open, remove};
    });
    column->addWidget(m_table, 1);

    connect(m_choose, &QPushButton::clicked, this, [this] { TaskRunner::run(this, m_state->chooseFile()); });
    connect(m_description, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_state->inputs().fileDescription = text; });
    connect(m_add, &QPushButton::clicked, this, [this] { TaskRunner::run(this, m_state->addFile()); });
}

void KanbanFilesTab::sync()
{
    const bool writing = m_state->writing();
    const KanbanTabInputs &inputs = m_state->inputs();
    // The button doubles as the display of the choice: it bears the file's name once one is
    // picked.
    m_choose->setText(inputs.pickedFile ? inputs.pickedFile->name : QStringLiteral("Escolher ficheiro"));
    m_choose->setEnabled(!writing);
    KanbanTabFields::setText(m_description, inputs.fileDescription);
    m_description->setReadOnly(writing);
    // Needs a picked file; the description may stay empty.
    m_add->setEnabled(!writing && inputs.pickedFile.has_value());
    // A list the state does not have yet is shown as an empty table.
    m_table->setRows(m_state->rows(KanbanCardDialogState::files).value_or(Rows()));
    m_table->setWriting(writing);
}
