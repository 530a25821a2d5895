#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QDialog>
#include <QTime>

#include <optional>

class QTimeEdit;

// An hour and a minute. "OK" pops the route with the chosen time; Esc and "Cancelar" with
// nothing.
class APP_EXPORT TimePickDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TimePickDialog(QTime initial, QWidget *parent = nullptr);

    QTimeEdit *editor() const { return m_editor; }

private:
    QTimeEdit *m_editor = nullptr;
};

// Asks for a time over `context`'s window without a nested event loop; none when cancelled.
APP_EXPORT QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial);
