/*
 * Keeps a list of open pages and dialogs, each tied to a completion that a coroutine can wait on.
 * push() and showDialog() add a route and suspend; closing takes the route off the list and
 * completes its waiter, with the popped value or with none. Pages also sit in a QStackedWidget,
 * while dialogs are windows above it. Opening and closing end in routesChanged, on which
 * updateScrim() brings the dimming and the enabled state of the page stack into line.
 */
#include "platform/ui/navigator.h"

#include "platform/ui/unsaved_edits_guard.h"

#include "platform/ui/dialog_scrim.h"

#include <QDialog>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const char kNavigatorProperty[] = "kivo.navigator";
}

Navigator::Navigator(QWidget *container)
    : QObject(container)
    , m_stack(new QStackedWidget(container))
{
    auto *layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->setProperty(kNavigatorProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    container->setProperty(kNavigatorProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    connect(this, &Navigator::routesChanged, this, &Navigator::updateScrim);
}

Navigator::~Navigator()
{
    // Waiters still pending end with none. The connections are cut first, so a widget destroyed
    // later does not call forget() on a navigator that is going away.
    for (Route &route : m_routes) {
        if (route.widget) {
            disconnect(route.widget, nullptr, this, nullptr);
        }
        route.completion->succeed(std::nullopt);
    }
}

// Climbs from the widget itself through its parents, so the nearest mark wins when navigators are
// nested. Dialogs are marked in addRoute() as well and need no page among their parents.
Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kNavigatorProperty);
        if (v.isValid()) {
            return qobject_cast<Navigator *>(v.value<QObject *>());
        }
    }
    return nullptr;
}

std::shared_ptr<Navigator::Completion> Navigator::addRoute(QWidget *widget, bool dialog)
{
    Route route{widget, widget, dialog, false, std::make_shared<Completion>()};
    m_routes.append(route);
    widget->setProperty(kNavigatorProperty, QVariant::fromValue(static_cast<QObject *>(this)));
    connect(widget, &QObject::destroyed, this, &Navigator::forget);
    return route.completion;
}

QCoro::Task<RouteResult> Navigator::push(QWidget *page)
{
    // A QCoro task runs at once up to its first suspension, so the page is already in place when
    // push() returns, even if the caller does not await it yet.
    auto completion = addRoute(page, false);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    page->setFocus();
    Q_EMIT routesChanged();
    // A named awaiter: g++ 12 destroys a temporary awaiter twice inside co_await.
    Completion::Awaiter awaiter = completion->wait();
    completion.reset();
    RouteResult result = co_await awaiter;
    co_return result;
}

QCoro::Task<RouteResult> Navigator::showDialog(QDialog *dialog, DialogOptions options)
{
    // Passing the flags with Qt::Dialog keeps the dialog a window of its own; setParent() without
    // them would embed it in the new parent.
    if (dialog->parentWidget() == nullptr || options.closeOnOutsideClick) {
        // Outside the page stack, which is switched off while such a dialog is open.
        dialog->setParent(m_stack->window(), dialog->windowFlags() | Qt::Dialog);
    }
    auto completion = addRoute(dialog, true);
    // Has to be set before routesChanged below, since updateScrim() reads it to decide whether the
    // page stack is switched off.
    m_routes.last().closeOnOutsideClick = options.closeOnOutsideClick;
    // Closed by Esc, reject() or accept() without a pop: the route ends with none.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (indexOf(dialog) >= 0) {
            popRoute(dialog, std::nullopt);
        }
    });
    // A window-modal dialog's window never sees a click; one that closes on an outside click
    // is not modal, and the scrim and the switched-off page stack keep the window blocked.
    if (options.closeOnOutsideClick) {
        // open() would make it window-modal again.
        dialog->setWindowModality(Qt::NonModal);
        dialog->show();
    } else {
        dialog->setWindowModality(Qt::WindowModal);
        dialog->open();
    }
    Q_EMIT routesChanged();
    // A named awaiter: g++ 12 destroys a temporary awaiter twice inside co_await.
    Completion::Awaiter awaiter = completion->wait();
    completion.reset();
    RouteResult result = co_await awaiter;
    co_return result;
}

qsizetype Navigator::indexOf(const QWidget *widget) const
{
    for (qsizetype i = 0; i < m_routes.size(); ++i) {
        if (m_routes[i].key == widget) {
            return i;
        }
    }
    return -1;
}

void Navigator::removeTop(RouteResult value, const QWidget *keep)
{
    Route route = m_routes.takeLast();
    if (QWidget *w = route.widget) {
        // Cut off before hiding and deleting, otherwise `finished` or `destroyed` could lead back
        // into popRoute() or forget() for a route already being closed.
        disconnect(w, nullptr, this, nullptr);
        if (route.dialog) {
            w->hide();
        } else {
            m_stack->removeWidget(w);
        }
        if (w != keep) {
            // Deferred, because the pop may come from a slot of this very widget, which has to
            // outlive that call.
            w->deleteLater();
        }
    }
    route.completion->succeed(std::move(value));
}

// Closes the last remaining route too; a caller that wants to keep the root asks canPop() first.
void Navigator::pop()
{
    if (!m_routes.isEmpty()) {
        popRoute(m_routes.last().widget, std::nullopt);
    }
}

void Navigator::pop(const QVariant &value)
{
    if (!m_routes.isEmpty()) {
        popRoute(m_routes.last().widget, value);
    }
}

void Navigator::popRoute(QWidget *route, RouteResult value)
{
    const qsizetype index = indexOf(route);
    if (index < 0) {
        return;
    }
    // With routes A, B, C, D and a pop of B, the index is 1: D and then C end with none, B ends
    // with the value, and A is left on top.
    while (m_routes.size() > index + 1) {
        removeTop(std::nullopt);
    }
    removeTop(std::move(value));
    showTopPage();
}

void Navigator::popUntil(QWidget *route)
{
    const qsizetype index = indexOf(route);
    if (index < 0) {
        return;
    }
    while (m_routes.size() > index + 1) {
        removeTop(std::nullopt);
    }
    showTopPage();
}

void Navigator::resetTo(QWidget *page)
{
    // A page already on the stack is taken off (its waiter ends) but lives on as the new root.
    while (!m_routes.isEmpty()) {
        // removeTop() also drops the page's old connections, so adding it again below does not
        // connect `destroyed` twice.
        removeTop(std::nullopt, page);
    }
    addRoute(page, false);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    Q_EMIT routesChanged();
}

void Navigator::forget(QObject *widget)
{
    // A route destroyed by any other path: its waiter completes with none.
    for (qsizetype i = 0; i < m_routes.size(); ++i) {
        // The QPointer is already cleared when `destroyed` is emitted, so the route is found by
        // its stored address. Routes above it stay open, unlike in popRoute().
        if (m_routes[i].key == widget) {
            Route route = m_routes.takeAt(i);
            route.completion->succeed(std::nullopt);
            showTopPage();
            return;
        }
    }
}

void Navigator::showTopPage()
{
    if (QWidget *page = currentPage()) {
        m_stack->setCurrentWidget(page);
    }
    Q_EMIT routesChanged();
}

void Navigator::updateScrim()
{
    const bool dialogOpen = std::any_of(m_routes.cbegin(), m_routes.cend(),
                                        [](const Route &route) { return route.dialog && route.widget; });
    // True while a dialog that closes on an outside click is open anywhere in the list. Such a
    // dialog is not modal, so the stack is disabled and the scrim catches presses in its place.
    // With window-modal dialogs alone this is false: the scrim only dims, and Qt does the
    // blocking.
    const bool unblocked = std::any_of(m_routes.cbegin(), m_routes.cend(), [](const Route &route) {
        return route.dialog && route.widget && route.closeOnOutsideClick;
    });
    m_stack->setEnabled(!unblocked);
    if (!dialogOpen) {
        if (m_scrim) {
            m_scrim->hide();
        }
        return;
    }
    if (!m_scrim) {
        m_scrim = new DialogScrim(m_stack->window());
        connect(m_scrim, &DialogScrim::pressed, this, &Navigator::outsideClick);
    }
    m_scrim->setCatchesPresses(unblocked);
    m_scrim->cover();
}

void Navigator::outsideClick()
{
    if (m_routes.isEmpty()) {
        return;
    }
    // Only the top route counts: a press does nothing while a window-modal dialog lies over one
    // that would close. After reject(), the `finished` handler from showDialog() pops the route.
    const Route &top = m_routes.last();
    if (top.dialog && top.closeOnOutsideClick) {
        if (auto *dialog = qobject_cast<QDialog *>(top.widget.data())) {
            // A dialog with unsaved edits asks first.
            if (auto *guard = dialog->findChild<UnsavedEditsGuard *>(QString(), Qt::FindDirectChildrenOnly)) {
                guard->leave();
                return;
            }
            dialog->reject();
        }
    }
}

QWidget *Navigator::topRoute() const
{
    return m_routes.isEmpty() ? nullptr : m_routes.last().widget.data();
}

// Searches downwards from the top and skips dialogs, so it gives the page beneath an open dialog,
// or nullptr when there is no page.
QWidget *Navigator::currentPage() const
{
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        if (!m_routes[i].dialog && m_routes[i].widget) {
            return m_routes[i].widget;
        }
    }
    return nullptr;
}

QList<QWidget *> Navigator::routes() const
{
    QList<QWidget *> out;
    for (const Route &route : m_routes) {
        out.append(route.widget.data());
    }
    return out;
}
