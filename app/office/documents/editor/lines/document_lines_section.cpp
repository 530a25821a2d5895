/*
 * Builds the line creator and the lines table inside the view's two slots and ties them to the
 * line actions. The creator gets `actions` directly, while the table just emits row numbers, which
 * are turned into tasks here.
 */
#include "office/documents/editor/lines/document_lines_section.h"

#include "office/documents/editor/lines/document_line_actions.h"
#include "office/documents/editor/lines/document_line_creator.h"
#include "office/documents/editor/lines/document_lines_table.h"
#include "office/documents/editor/document_main_view.h"
#include "platform/ui/task_runner.h"

#include <QLayout>
#include <QPointer>

void installDocumentLines(DocumentMainView *view, DocumentFormDialogState *state, DocumentFormInputs *inputs,
                          DocumentLineActions *actions)
{
    QWidget *creatorSlot = view->lineCreatorSlot();
    // The slot must already have its layout, as must the table's slot below.
    creatorSlot->layout()->addWidget(new DocumentLineCreator(state, inputs, actions, creatorSlot));
    QWidget *tableSlot = view->linesTableSlot();
    auto *table = new DocumentLinesTable(state, tableSlot);
    tableSlot->layout()->addWidget(table);
    // The table may outlive `actions`; the pointer then turns null and a click does nothing.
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
