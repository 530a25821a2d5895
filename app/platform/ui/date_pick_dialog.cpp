#include "platform/ui/date_pick_dialog.h"

#include "platform/ui/dialog_waiter.h"
#include "platform/ui/navigator.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLocale>
#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

DatePickDialog::DatePickDialog(QDate initial, QDate first, QDate last, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("datePickDialog"));
    auto *layout = new QVBoxLayout(this);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("datePickCalendar"));
    m_calendar->setDateRange(first, last);
    m_calendar->setGridVisible(true);
    // The locale first: it moves the week's first day, and a day chosen before would stay
    // highlighted in its old cell, one day off.
    const QVariant chosen = QCoreApplication::instance() ? qApp->property(localeProperty) : QVariant();
    if (chosen.canConvert<QLocale>()) {
        m_calendar->setLocale(chosen.value<QLocale>());
        m_calendar->setFirstDayOfWeek(chosen.value<QLocale>().firstDayOfWeek());
    }
    m_calendar->setSelectedDate(qBound(first, initial, last));
    layout->addWidget(m_calendar);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("datePickOk"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("datePickCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->popRoute(this, QVariant(m_calendar->selectedDate()));
        } else {
            accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_calendar, &QCalendarWidget::activated, buttons, &QDialogButtonBox::accepted);
    // The calendar and its buttons each keep their room: nothing is drawn over the month header.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    m_calendar->setMinimumSize(m_calendar->sizeHint());
    for (QPushButton *button : {ok, cancel}) {
        button->setMinimumWidth(button->sizeHint().width());
    }
}

QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate initial, QDate first, QDate last)
{
    Navigator *navigator = Navigator::of(context);
    auto *dialog = new DatePickDialog(initial, first, last, context ? context->window() : nullptr);
    if (navigator) {
        const RouteResult result = co_await navigator->showDialog(dialog);
        if (result && result->canConvert<QDate>()) {
            co_return result->toDate();
        }
        co_return std::nullopt;
    }
    // Outside a navigator (a bare window): the dialog finishes by itself. It is deleted only
    // after it was read: closing a dialog that deletes itself on close rejects it first.
    QPointer<DatePickDialog> guard(dialog);
    dialog->open();
    const int outcome = co_await awaitDialog(dialog);
    if (!guard) {
        co_return std::nullopt;
    }
    guard->deleteLater();
    if (outcome == QDialog::Accepted) {
        co_return guard->calendar()->selectedDate();
    }
    co_return std::nullopt;
}
