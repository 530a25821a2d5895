#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

class QPushButton;

// Asks before a record is deleted: a title, one sentence, "Cancelar" and a filled "Eliminar".
// It deletes nothing itself; the caller acts on the answer.
class APP_EXPORT DeleteConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    DeleteConfirmDialog(const QString &title, const QString &text, QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *deleteButton() const { return m_delete; }

    // Shows the dialog over `context` and waits: true only when "Eliminar" was pressed.
    static QCoro::Task<bool> ask(QWidget *context, QString title, QString text);

private:
    void answer(bool confirmed);

    QPushButton *m_cancel = nullptr;
    QPushButton *m_delete = nullptr;
};
