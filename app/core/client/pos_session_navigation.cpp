/*
 * Holds the process-wide hooks for an expired session and runs the hand-over back to sign-in.
 * warnAndReturnToLogin() allows one hand-over at a time: the first caller starts it, and callers
 * who arrive meanwhile wait for the same outcome, success or failure. showWarning() does the work,
 * through the registered handler if there is one, else with a dialog on the navigator followed by
 * a return to the first page. With neither a handler nor a navigator it ends at once.
 */
#include "core/client/pos_session_navigation.h"

#include "core/errors/quenzor_error_text.h"
#include "platform/async/shared_outcome.h"
#include "platform/ui/navigator.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {
// One hand-over that several callers wait for.
using PosHandOver = Async::SharedOutcome<void>;

// The QPointers turn null when their object is destroyed, so a navigator or owner that is gone
// counts as not set. `pending` is set only while a hand-over is running.
struct PosSessionSlots
{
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
    dialog->setWindowTitle(QuenzorErrorText::sessionTitle());
    auto *layout = new QVBoxLayout(dialog);
    auto *title = new QLabel(QuenzorErrorText::sessionTitle(), dialog);
    title->setObjectName(QStringLiteral("posSessionExpiredTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *message = new QLabel(QuenzorErrorText::sessionMessage(), dialog);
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
    // The failure is held until the slot has been emptied: a waiter that wakes and asks again must
    // start a new hand-over, not join the finished one.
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
    if (failure) {
        handOver->fail(failure);
    } else {
        handOver->succeed();
    }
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

// The handler takes the place of both the dialog and the return to the first page, and counts only
// while `owner` lives. A later call replaces the earlier handler.
void PosSessionNavigation::setSessionExpiredHandler(QObject *owner, Handler handler)
{
    posSessionSlots().handlerOwner = owner;
    posSessionSlots().handler = std::move(handler);
}

void PosSessionNavigation::clearSessionExpiredHandler(QObject *owner)
{
    PosSessionSlots &state = posSessionSlots();
    // If B registered after A, a late clear from A leaves B's handler in place.
    if (state.handlerOwner == owner) {
        state.handlerOwner.clear();
        state.handler = nullptr;
    }
}

bool PosSessionNavigation::hasSessionExpiredHandler()
{
    const PosSessionSlots &state = posSessionSlots();
    // A handler whose owner was destroyed is still stored, so both parts are tested.
    return state.handler && state.handlerOwner;
}

QCoro::Task<void> PosSessionNavigation::warnAndReturnToLogin()
{
    // This copy keeps the hand-over alive for the wait below after the slot has been emptied.
    std::shared_ptr<PosHandOver> handOver = posSessionSlots().pending;
    if (!handOver) {
        handOver = std::make_shared<PosHandOver>();
        // Stored before the work starts, because the work may finish without suspending. Set
        // afterwards, the slot would keep a finished hand-over and later expiries would join it
        // without any warning.
        posSessionSlots().pending = handOver;
        // Started here and driven to its end by its own task; every caller joins through `handOver`.
        posRunHandOver(showWarning(), handOver);
    }
    // A named awaiter: g++ 12 destroys a temporary one twice when it does not suspend.
    PosHandOver::Awaiter awaiter = handOver->wait();
    co_await awaiter;
}

QCoro::Task<void> PosSessionNavigation::showWarning()
{
    if (hasSessionExpiredHandler()) {
        // Copied, so that replacing or clearing the handler during the wait does not destroy the
        // function object whose coroutine is still running.
        const Handler handler = posSessionSlots().handler;
        co_await handler();
        co_return;
    }
    QPointer<Navigator> navigator = posSessionSlots().navigator;
    if (!navigator) {
        co_return;
    }
    co_await navigator->showDialog(posSessionWarningDialog());
    // Tested again because the navigator may have been destroyed while the dialog was open.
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
