#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

class QPushButton;

// Asks before a command changes the whole document: its title, one question, "Cancelar"
// and "Confirmar". Only "Confirmar" answers yes; closing it any other way is no.
class APP_EXPORT DocumentCommandDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DocumentCommandDialog(const QString &title, QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }

    // Shows the question over `context` and waits for the answer.
    static QCoro::Task<bool> ask(QWidget *context, QString title);

private:
    void answer(bool confirmed);

    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};
