#pragma once

#include "platform/app_export.h"
#include "platform/async/shared_outcome.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <memory>
#include <optional>

class DialogScrim;
class QDialog;
class QStackedWidget;
class QWidget;

// The value a route was popped with; nullopt when it was closed without one.
using RouteResult = std::optional<QVariant>;

// How a dialog route behaves.
struct DialogOptions
{
    // A click on the dimmed window outside the dialog calls its reject(); a dialog that
    // refuses to close (while it saves) keeps refusing.
    bool closeOnOutsideClick = false;
};

// The stack of pages of the main window. Dialogs are routes too, so popping every route
// above a page also closes the dialogs opened over it. Every route completes its waiter
// exactly once, whichever way it is closed (pop, popUntil, reset, destruction).
class APP_EXPORT Navigator : public QObject
{
    Q_OBJECT
public:
    // Builds the page stack inside `container` (which gets a layout holding it).
    explicit Navigator(QWidget *container);
    ~Navigator() override;

    // The navigator whose pages or dialogs hold `widget`, or nullptr.
    static Navigator *of(const QWidget *widget);

    QStackedWidget *stack() const { return m_stack; }

    // Shows `page` on top and waits until it is popped. Takes ownership of the page.
    QCoro::Task<RouteResult> push(QWidget *page);
    // Shows `dialog` as a window-modal route and waits until it closes. Takes ownership.
    // Esc or reject() completes with none; pop(value) completes with the value.
    QCoro::Task<RouteResult> showDialog(QDialog *dialog, DialogOptions options = {});

    // Pops the top route with no value / with `value`.
    void pop();
    void pop(const QVariant &value);
    // Pops `route` and every route above it; the route itself completes with `value`.
    void popRoute(QWidget *route, RouteResult value = std::nullopt);
    bool canPop() const { return m_routes.size() > 1; }
    // Pops every route above `route` (which stays).
    void popUntil(QWidget *route);
    // Closes every route and shows `page` as the only one.
    void resetTo(QWidget *page);

    QWidget *topRoute() const;
    QWidget *currentPage() const;
    int routeCount() const { return int(m_routes.size()); }
    QList<QWidget *> routes() const;

Q_SIGNALS:
    void routesChanged();

private:
    using Completion = Async::SharedOutcome<RouteResult>;
    struct Route
    {
        QPointer<QWidget> widget;
        const QObject *key = nullptr; // identity that survives the widget's destruction
        bool dialog = false;
        bool closeOnOutsideClick = false;
        std::shared_ptr<Completion> completion;
    };

    std::shared_ptr<Completion> addRoute(QWidget *widget, bool dialog);
    // Takes the top route off; its widget is deleted unless it is `keep`.
    void removeTop(RouteResult value, const QWidget *keep = nullptr);
    void forget(QObject *widget);
    qsizetype indexOf(const QWidget *widget) const;
    void showTopPage();
    // Dims the window while a dialog route is open.
    void updateScrim();
    // A press on the dimmed window: rejects the top dialog when it may close so.
    void outsideClick();

    QStackedWidget *m_stack = nullptr;
    QPointer<DialogScrim> m_scrim;
    QList<Route> m_routes;
};
