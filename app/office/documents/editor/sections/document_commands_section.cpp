/*
 * Lays out groups of inputs and buttons for commands on the whole document. The inputs edit form
 * fields named by key, while a button passes on only its action name, so the values typed beside
 * it are not arguments of the call. Line copy runs its action on the state at once; the other
 * buttons are made by command() and go through DocumentComplementWrites, which gets the action and
 * the title to ask with. Button object names are derived from the action, and button() finds them
 * again by the same rule.
 */
#include "office/documents/editor/sections/document_commands_section.h"

#include "office/documents/editor/sections/document_complement_writes.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_form_inputs.h"
#include "office/documents/editor/document_write_panel.h"
#include "platform/ui/kivo_style.h"
#include "platform/ui/task_runner.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString commandsKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

using CommandsList = QList<LookupValue> DocumentFormLookupLists::*;

// Describes a lookup whose choices come from one member of the state's lookup lists. The member
// pointer picks the list: with &DocumentFormLookupLists::destinations, the expression
// lists().*list reads destinations.
DocumentLookupSpec commandsLookup(DocumentFormDialogState *state, const char *field, const QString &label,
                                  CommandsList list, int width)
{
    QPointer<DocumentFormDialogState> guard(state);
    DocumentLookupSpec spec;
    spec.field = commandsKey(field);
    spec.label = label;
    // The guard and the member pointer are captured by value, so the function stays usable after
    // this call returns. It reads the list anew each time and gives an empty one once the state is
    // gone.
    spec.values = [guard, list] { return guard ? guard->lookups().lists().*list : QList<LookupValue>{}; };
    spec.width = width;
    return spec;
}

// Shared by the code that names the buttons and the code that looks them up; "Document.Move"
// becomes "command_Document.Move". A name built any other way would not be found by button().
QString commandsButtonName(const QString &action)
{
    return QStringLiteral("command_") + action;
}
} // namespace

DocumentCommandsSection::DocumentCommandsSection(DocumentFormDialogState *state, DocumentFormInputs *inputs,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("complementCommands"));
    using namespace DocumentWritePanel;
    using Keyboard = DocumentInputSpec::Keyboard;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(KivoStyle::spaceM);

    column->addWidget(heading(QStringLiteral("Copiar linhas"), this));
    // Made ahead of its row so that the click can be connected here; it is then placed last, after
    // the inputs.
    QPushButton *copyLines = writeButton(state, QStringLiteral("Copiar linhas"),
                                         commandsButtonName(commandsKey("Document.Line.Copy")), 0, this);
    // Copying lines asks nothing: it only adds lines the user can still delete.
    connect(copyLines, &QPushButton::clicked, this, [this] {
        if (m_state) {
            TaskRunner::run(m_state, m_state->actions().documentAction(commandsKey("Document.Line.Copy")));
        }
    });
    column->addWidget(flowRow(
        {inputs->lookup(commandsLookup(state, "ComandoTipoDocumentoCopiar", QStringLiteral("Tipo de documento de origem"),
                                       &DocumentFormLookupLists::documentTypes, 260),
                        this),
         inputs->input({commandsKey("ComandoSerieCopiar"), QStringLiteral("Série"), 110}, this),
         inputs->input({commandsKey("ComandoNumeroCopiar"), QStringLiteral("N.º documento"), 150, Keyboard::number}, this),
         inputs->input({commandsKey("ComandoMotivoCopiar"), QStringLiteral("Motivo"), 300}, this), copyLines},
        this));

    column->addWidget(divider(this));
    column->addWidget(heading(QStringLiteral("Desconto final"), this));
    // Percentage and value are separate fields, and one button serves both. Nothing here clears
    // one when the other is filled.
    column->addWidget(flowRow(
        {inputs->input({commandsKey("ComandoDesconto"), QStringLiteral("Percentagem"), 160, Keyboard::number}, this),
         inputs->input({commandsKey("ComandoValorDesconto"), QStringLiteral("Valor"), 160, Keyboard::number}, this),
         command(QStringLiteral("Aplicar desconto"), commandsKey("Document.Discount.Save"), QStringLiteral("Aplicar desconto"))},
        this));

    column->addWidget(divider(this));
    column->addWidget(heading(QStringLiteral("Outros"), this));
    column->addWidget(flowRow({command(QStringLiteral("Eliminar linhas"), commandsKey("Document.Lines.Delete"),
                                       QStringLiteral("Eliminar todas as linhas"))},
                              this));

    column->addWidget(divider(this));
    column->addWidget(heading(QStringLiteral("Mover / copiar"), this));
    // The three buttons share the destination input in this row, and differ only in text, action
    // and title.
    column->addWidget(flowRow(
        {inputs->lookup(commandsLookup(state, "ComandoEntidadeDestino", QStringLiteral("Entidade de destino"),
                                       &DocumentFormLookupLists::destinations, 360),
                        this),
         command(QStringLiteral("Mover"), commandsKey("Document.Move"), QStringLiteral("Mover documento")),
         command(QStringLiteral("Copiar"), commandsKey("Document.Copy"), QStringLiteral("Copiar documento")),
         command(QStringLiteral("Duplicar"), commandsKey("Document.Duplicate"), QStringLiteral("Duplicar documento"))},
        this));
}

// Creates a button that asks before it runs. The text is what the button shows; the title goes to
// the confirmation. The caller places the returned button in a row.
QPushButton *DocumentCommandsSection::command(const QString &text, const QString &action, const QString &title)
{
    QPushButton *button = DocumentWritePanel::writeButton(m_state, text, commandsButtonName(action), 0, this);
    // Action and title are copied into the handler, since the references passed in do not last
    // until a click.
    connect(button, &QPushButton::clicked, this, [this, action, title] {
        if (m_state) {
            // Looked up at the click from the same state on which DocumentComplementPanels sets
            // the confirm and notify functions. The task is run with this object as its owner
            // argument, where line copy passes the state.
            DocumentComplementWrites *writes = DocumentComplementWrites::of(m_state);
            TaskRunner::run(writes, writes->confirmCommand(action, title));
        }
    });
    return button;
}

QPushButton *DocumentCommandsSection::button(const QString &action) const
{
    // The search covers all descendants, so a button is still found after a row has become its
    // parent. An unknown action gives null.
    return findChild<QPushButton *>(commandsButtonName(action));
}
