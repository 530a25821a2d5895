/*
 * Gives the general yes-or-no dialog the names and wording of a deletion, and opens its protected
 * wait to callers.
 */
#include "controls/delete_confirm_dialog.h"

DeleteConfirmDialog::DeleteConfirmDialog(const QString &title, const QString &text, QWidget *parent)
    : ConfirmQuestionDialog({QStringLiteral("deleteConfirm"), title, text, QStringLiteral("Eliminar"), QStringLiteral("Delete")},
                            parent)
{
}

QCoro::Task<bool> DeleteConfirmDialog::ask(QWidget *context, QString title, QString text)
{
    auto *dialog = new DeleteConfirmDialog(title, text, context ? context->window() : nullptr);
    // False: a click outside does not answer the question.
    co_return co_await askWith(context, dialog, false);
}
