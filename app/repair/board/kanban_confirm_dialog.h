#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QDialog>

// "Confirmar" with a question, "Cancelar" and "Confirmar": yes only on "Confirmar"; any other
// way of closing it answers no.
class APP_EXPORT KanbanConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    explicit KanbanConfirmDialog(const QString &question, QWidget *parent = nullptr);

    static QCoro::Task<bool> ask(QWidget *context, QString question);
};
