#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>

class DocumentFormDialogState;

// The line writes of one document editor: the product picker of the line creator, a line's
// create or change, its delete and its edit in the line dialog. Each write is followed by a
// full reread of the document, so the lines and totals shown are the back end's. Before the
// document exists, lines are kept locally. Failures become the editor's error line.
class APP_EXPORT DocumentLineActions : public QObject
{
    Q_OBJECT
public:
    // `editor` is the widget over which the picker, the dialog and the snack bar open.
    DocumentLineActions(DocumentFormDialogState *state, QWidget *editor);

    bool productPickerOpen() const { return m_productPickerOpen; }

    // Opens the product picker on the creator's product text and fills the creator from the
    // product picked.
    QCoro::Task<void> pickInlineProduct();
    // "CRIAR LINHA": the creator's line as a new line.
    QCoro::Task<void> createFromCreator();
    void clearLineInputs();
    QCoro::Task<void> saveLine(Row line, bool create);
    // `index` is the line's place in the editor's lines (a local delete removes that line).
    QCoro::Task<void> deleteLine(int index);
    QCoro::Task<void> openLine(int index);

private:
    // A create whose reply was lost and that no answer settled yet: the creator still holds it,
    // so the clerk's next CRIAR is that create again, or a correction of it.
    struct PendingCreate
    {
        Row fields;
    };
    // A correction of the pending create: the create is answered first, under its id, and the
    // correction goes as a change of the line its answer names.
    QCoro::Task<void> correctPending(QString number, Row line);
    // The line write `action` is applied (now, or by its kept request's answer).
    void lineAnswered(bool fromCreator);

    QPointer<DocumentFormDialogState> m_state;
    std::optional<PendingCreate> m_pendingCreate;
    QPointer<QWidget> m_editor;
    bool m_productPickerOpen = false;
};
