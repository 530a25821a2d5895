/*
 * Lets the user choose an hour and minute in a dialog and hands the answer to a waiting coroutine.
 * Under a navigator the dialog is shown as a route, and OK pops it with the time; elsewhere
 * pickTime() opens it directly and reads the editor after an accepted result. Either way the
 * caller gets a time or nullopt.
 */
#include "platform/ui/time_pick_dialog.h"

#include "platform/ui/dialog_waiter.h"
#include "platform/ui/navigator.h"

#include <QDialogButtonBox>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TimePickDialog::TimePickDialog(QTime initial, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("timePickDialog"));
    auto *layout = new QVBoxLayout(this);
    // An invalid time, such as a default-constructed QTime, starts the editor at 00:00.
    m_editor = new QTimeEdit(initial.isValid() ? initial : QTime(0, 0), this);
    m_editor->setObjectName(QStringLiteral("timePickEditor"));
    m_editor->setDisplayFormat(QStringLiteral("HH:mm"));
    layout->addWidget(m_editor);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("timePickOk"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("timePickCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->popRoute(this, QVariant(m_editor->time()));
        } else {
            accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial)
{
    Navigator *navigator = Navigator::of(context);
    auto *dialog = new TimePickDialog(initial, context ? context->window() : nullptr);
    if (navigator) {
        const RouteResult result = co_await navigator->showDialog(dialog);
        // An empty result, or one that holds no time, counts as a cancel.
        if (result && result->canConvert<QTime>()) {
            co_return result->toTime();
        }
        co_return std::nullopt;
    }
    // Outside a navigator (a bare window): the dialog finishes by itself. It is deleted only
    // after it was read: closing a dialog that deletes itself on close rejects it first.
    QPointer<TimePickDialog> guard(dialog);
    dialog->open();
    const int outcome = co_await awaitDialog(dialog);
    // The dialog can be destroyed during the wait, for example along with its parent window, and
    // there is then no editor to read.
    if (!guard) {
        co_return std::nullopt;
    }
    // Deletion waits for the event loop, so the editor can still be read below.
    guard->deleteLater();
    if (outcome == QDialog::Accepted) {
        co_return guard->editor()->time();
    }
    co_return std::nullopt;
}
