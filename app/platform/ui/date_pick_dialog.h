#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QDate>
#include <QDialog>

#include <optional>

class QCalendarWidget;

// A calendar between two dates. "OK" pops the route with the chosen date; Esc and
// "Cancelar" with nothing.
class APP_EXPORT DatePickDialog : public QDialog
{
    Q_OBJECT
public:
    DatePickDialog(QDate initial, QDate first, QDate last, QWidget *parent = nullptr);

    QCalendarWidget *calendar() const { return m_calendar; }
    // The application's property holding the QLocale the calendar names months and days in.
    static constexpr const char *localeProperty = "kivoDateLocale";

private:
    QCalendarWidget *m_calendar = nullptr;
};

// Asks for a date over `context`'s window without a nested event loop; none when cancelled.
// `initial` is moved into [first, last].
APP_EXPORT QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate initial, QDate first, QDate last);
