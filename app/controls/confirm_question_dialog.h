#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

class QPushButton;

// What a yes-or-no question shows: its widgets are named after `name` ("<name>Title",
// "<name>Text", "<name>Cancel", "<name><confirmName>").
struct ConfirmQuestion
{
    QString name;
    QString title;
    QString text;
    QString confirmLabel;
    QString confirmName;
};

// A title, one sentence, "Cancelar" and a filled button that answers yes. It acts on nothing
// itself; the caller acts on the answer.
class APP_EXPORT ConfirmQuestionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ConfirmQuestionDialog(const ConfirmQuestion &question, QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }

protected:
    // Shows `dialog` over `context` and waits: true only when its confirm button was pressed.
    // With `lightDismiss` a click outside it answers no.
    static QCoro::Task<bool> askWith(QWidget *context, ConfirmQuestionDialog *dialog, bool lightDismiss);

private:
    void answer(bool confirmed);

    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};
