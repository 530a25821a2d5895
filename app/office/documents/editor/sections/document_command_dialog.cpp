/*
 * Supplies the wording for ConfirmQuestionDialog and offers a coroutine that shows the question
 * and hands back the answer.
 */
#include "office/documents/editor/sections/document_command_dialog.h"

DocumentCommandDialog::DocumentCommandDialog(const QString &title, QWidget *parent)
    : ConfirmQuestionDialog({QStringLiteral("documentCommand"), title,
                             QStringLiteral("Confirma a operação neste documento?"), QStringLiteral("Confirmar"),
                             QStringLiteral("Confirm")},
                            parent)
{
}

QCoro::Task<bool> DocumentCommandDialog::ask(QWidget *context, QString title)
{
    // The context's top-level window becomes the parent; a null context gives a dialog without
    // one.
    auto *dialog = new DocumentCommandDialog(title, context ? context->window() : nullptr);
    co_return co_await askWith(context, dialog, true);
}
