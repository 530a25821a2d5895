/*
 * Takes the user back to the first page once the session has ended, and does it once however many
 * callers notice at the same time. The first call to warnAndReturnToLogin() starts the hand-over
 * and parks it in the shared slots; calls made while it runs find it there and wait for the same
 * end. The hand-over runs the registered handler if its owner still lives, otherwise it shows the
 * warning dialog and resets the navigator. Success or failure then reaches every waiter, and the
 * emptied slot lets the next expiry start afresh.
 */
#include "pos/functions/pos_session_navigation.h"

#include "platform/ui/navigator.h"
#include "pos/functions/pos_error.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

// Named (not anonymous) because coroutine frames of exported functions hold these types.
namespace PosSessionHandOverDetail {
// One hand-over that several callers wait for.
struct PosHandOver
{
    bool done = false;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    // Sets the result before any waiter is queued, because await_resume() reads it as soon as the
    // waiter runs. Taking the list out first leaves it empty, so no handle can be resumed twice.
    void finish(std::exception_ptr failure)
    {
        done = true;
        error = failure;
        // Resume from the event loop, not from inside the completing call.
        for (std::coroutine_handle<> waiter : std::exchange(waiters, {})) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter] { waiter.resume(); },
                                      Qt::QueuedConnection);
        }
    }
};

// Held in the waiting coroutine's frame, so its shared pointer keeps the hand-over alive after the
// slot has let go of it. When the work has already ended, await_ready() is true and the caller
// goes on without suspending.
struct PosHandOverAwaiter
{
    std::shared_ptr<PosHandOver> handOver;
    bool await_ready() const noexcept { return handOver->done; }
    void await_suspend(std::coroutine_handle<> handle) { handOver->waiters.push_back(handle); }
    void await_resume() const
    {
        if (handOver->error) {
            std::rethrow_exception(handOver->error);
        }
    }
};

} // namespace PosSessionHandOverDetail

namespace {
using PosSessionHandOverDetail::PosHandOver;
using PosSessionHandOverDetail::PosHandOverAwaiter;

struct PosSessionSlots
{
    // Both QPointers turn null when their object is destroyed, so neither a closed window nor a
    // dead handler owner has to sign off first.
    QPointer<Navigator> navigator;
    PosSessionNavigation::PageFactory firstPage;
    QPointer<QObject> handlerOwner;
    PosSessionNavigation::Handler handler;
    std::shared_ptr<PosHandOver> pending;
};

PosSessionSlots &posSessionSlots()
{
    static PosSessionSlots state;
    return state;
}

QDialog *posSessionWarningDialog()
{
    auto *dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("posSessionExpiredDialog"));
    dialog->setWindowTitle(PosError::sessionTitle());
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(PosError::sessionTitle(), dialog);
    title->setObjectName(QStringLiteral("posSessionExpiredTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *message = new QLabel(PosError::sessionMessage(), dialog);
    message->setObjectName(QStringLiteral("posSessionExpiredMessage"));
    message->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(dialog);
    auto *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("posSessionExpiredOk"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addWidget(buttons);
    return dialog;
}

// Runs one hand-over to its end and tells every waiter; never throws.
QCoro::Task<void> posRunHandOver(QCoro::Task<void> work, std::shared_ptr<PosHandOver> handOver)
{
    // The failure is carried out of the catch block and handed to the waiters, each of which
    // rethrows it in its own coroutine.
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    // Emptied whatever the outcome, so that a later expiry can try again.
    if (posSessionSlots().pending == handOver) {
        posSessionSlots().pending.reset();
    }
    handOver->finish(failure);
}
} // namespace

void PosSessionNavigation::setNavigator(Navigator *navigator)
{
    posSessionSlots().navigator = navigator;
}

Navigator *PosSessionNavigation::navigator()
{
    return posSessionSlots().navigator.data();
}

void PosSessionNavigation::setFirstPageFactory(PageFactory factory)
{
    posSessionSlots().firstPage = std::move(factory);
}

void PosSessionNavigation::setSessionExpiredHandler(QObject *owner, Handler handler)
{
    posSessionSlots().handlerOwner = owner;
    posSessionSlots().handler = std::move(handler);
}

void PosSessionNavigation::clearSessionExpiredHandler(QObject *owner)
{
    PosSessionSlots &state = posSessionSlots();
    // Only the current owner may clear: a screen destroyed after its successor has registered
    // leaves the successor's handler in place.
    if (state.handlerOwner == owner) {
        state.handlerOwner.clear();
        state.handler = nullptr;
    }
}

bool PosSessionNavigation::hasSessionExpiredHandler()
{
    const PosSessionSlots &state = posSessionSlots();
    return state.handler && state.handlerOwner;
}

QCoro::Task<void> PosSessionNavigation::warnAndReturnToLogin()
{
    std::shared_ptr<PosHandOver> handOver = posSessionSlots().pending;
    if (!handOver) {
        handOver = std::make_shared<PosHandOver>();
        // Stored before the work starts, since a task runs at once up to its first suspension.
        // Work that ends without suspending empties the slot itself; stored afterwards, the
        // finished hand-over would stay there and later expiries would show nothing.
        posSessionSlots().pending = handOver;
        // Started here and driven to its end by its own task; every caller joins through `handOver`.
        posRunHandOver(showWarning(), handOver);
    }
    co_await PosHandOverAwaiter{handOver};
}

QCoro::Task<void> PosSessionNavigation::showWarning()
{
    if (hasSessionExpiredHandler()) {
        // A copy, so that clearing or replacing the handler while it is suspended does not destroy
        // the callable, and its captures, under the running coroutine.
        const Handler handler = posSessionSlots().handler;
        co_await handler();
        co_return;
    }
    QPointer<Navigator> navigator = posSessionSlots().navigator;
    if (!navigator) {
        co_return;
    }
    co_await navigator->showDialog(posSessionWarningDialog());
    // The navigator may have been destroyed while the dialog was open, so it is checked again
    // before use.
    if (!navigator) {
        co_return;
    }
    const PageFactory firstPage = posSessionSlots().firstPage;
    if (firstPage) {
        navigator->resetTo(firstPage());
    } else if (navigator->routeCount() > 0) {
        // No sign-in page to build: keep the home route and close everything above it.
        navigator->popUntil(navigator->routes().constFirst());
    }
}
