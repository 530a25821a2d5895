/*
 * Turns the end of a dialog into something a coroutine can await: a relay living in the
 * coroutine's frame merges finishing and destruction into one signal. showAndAwait() uses that
 * wait only when no navigator takes the dialog.
 */
#include "platform/ui/dialog_waiter.h"

#include "platform/ui/navigator.h"

#include <QCoroSignal>
#include <QDialog>
#include <QPointer>

namespace DialogWaiterDetail {
// Relays finished(int), or Rejected when the dialog dies before finishing.
class DialogRelay : public QObject
{
    Q_OBJECT
public:
    explicit DialogRelay(QDialog *dialog)
    {
        connect(dialog, &QDialog::finished, this, &DialogRelay::done);
        connect(dialog, &QObject::destroyed, this, [this] { Q_EMIT done(QDialog::Rejected); });
    }

Q_SIGNALS:
    void done(int result);
};
} // namespace DialogWaiterDetail

QCoro::Task<int> awaitDialog(QDialog *dialog)
{
    DialogWaiterDetail::DialogRelay relay(dialog);
    co_return co_await qCoro(&relay, &DialogWaiterDetail::DialogRelay::done);
}

QCoro::Task<void> showAndAwait(QWidget *context, QDialog *dialog)
{
    if (Navigator *navigator = Navigator::of(context)) {
        co_await navigator->showDialog(dialog);
        co_return;
    }
    // Destruction of the dialog also ends the wait, so the pointer is checked again before
    // deleteLater().
    QPointer<QDialog> guard(dialog);
    dialog->open();
    co_await awaitDialog(dialog);
    if (guard) {
        guard->deleteLater();
    }
}

#include "dialog_waiter.moc"
