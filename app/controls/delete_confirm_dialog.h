#pragma once

#include "controls/confirm_question_dialog.h"

// Asks before a record is deleted: a title, one sentence, "Cancelar" and a filled "Eliminar".
// It deletes nothing itself; the caller acts on the answer.
class APP_EXPORT DeleteConfirmDialog : public ConfirmQuestionDialog
{
    Q_OBJECT
public:
    DeleteConfirmDialog(const QString &title, const QString &text, QWidget *parent = nullptr);

    QPushButton *deleteButton() const { return confirmButton(); }

    // Shows the dialog over `context` and waits: true only when "Eliminar" was pressed.
    static QCoro::Task<bool> ask(QWidget *context, QString title, QString text);
};
