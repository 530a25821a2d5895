/*
 * Puts the line creator and the lines table into their slots of the main view, and turns the
 * table's edit and delete requests into tasks on the shared line actions. Both slots must already
 * have a layout.
 */
#include "screens/documents/editor/document_lines_section.h"

#include "platform/ui/task_runner.h"
#include "screens/documents/editor/document_line_actions.h"
#include "screens/documents/editor/document_line_creator.h"
#include "screens/documents/editor/document_lines_table.h"
#include "screens/documents/editor/document_main_view.h"

#include <QLayout>
#include <QPointer>

void installDocumentLines(DocumentMainView *view, DocumentFormDialogState *state, DocumentFormInputs *inputs,
                          DocumentLineActions *actions)
{
    QWidget *creatorSlot = view->lineCreatorSlot();
    creatorSlot->layout()->addWidget(new DocumentLineCreator(state, inputs, actions, creatorSlot));
    QWidget *tableSlot = view->linesTableSlot();
    auto *table = new DocumentLinesTable(state, tableSlot);
    tableSlot->layout()->addWidget(table);
    // The connections last as long as the table. If the actions object is destroyed first, the
    // guard becomes null and a request does nothing.
    QPointer<DocumentLineActions> guard(actions);
    QObject::connect(table, &DocumentLinesTable::editRequested, table, [guard](int row) {
        if (guard) {
            TaskRunner::run(guard, guard->openLine(row));
        }
    });
    QObject::connect(table, &DocumentLinesTable::deleteRequested, table, [guard](int row) {
        if (guard) {
            TaskRunner::run(guard, guard->deleteLine(row));
        }
    });
}
