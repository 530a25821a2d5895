#pragma once

#include "office/admin/admin_rows.h"
#include "platform/app_export.h"

#include <QCoroTask>
#include <QDialog>

class QWidget;

// Asks before a series is communicated to AT: "Comunicar" pops the route with true;
// "Cancelar", Esc and a click beside it count as no.
class APP_EXPORT TabletAdminSendDialog : public QDialog
{
    Q_OBJECT
public:
    TabletAdminSendDialog(const QString &question, const AdminRows::Language &language, QWidget *parent = nullptr);

    static QCoro::Task<bool> ask(QWidget *context, QString question, AdminRows::Language language);
};
