#pragma once

#include "controls/confirm_question_dialog.h"

// Asks before a command changes the whole document: its title, one question, "Cancelar"
// and "Confirmar". Only "Confirmar" answers yes; closing it any other way is no.
class APP_EXPORT DocumentCommandDialog : public ConfirmQuestionDialog
{
    Q_OBJECT
public:
    explicit DocumentCommandDialog(const QString &title, QWidget *parent = nullptr);

    // Shows the question over `context` and waits for the answer.
    static QCoro::Task<bool> ask(QWidget *context, QString title);
};
