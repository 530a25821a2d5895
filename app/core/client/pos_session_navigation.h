#pragma once

#include "platform/app_export.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>

class Navigator;
class QObject;
class QWidget;

// Hands the operator back to a place where a new sign-in is possible when the point-of-sale
// session has ended: once, however many requests find out at the same time.
class APP_EXPORT PosSessionNavigation
{
public:
    using Handler = std::function<QCoro::Task<void>()>;
    using PageFactory = std::function<QWidget *()>;

    // The application's root navigator, whose home route is the sign-in page.
    static void setNavigator(Navigator *navigator);
    static Navigator *navigator();

    // Builds the application's first page (the sign-in page) when the stack is rebuilt.
    static void setFirstPageFactory(PageFactory factory);

    // The installed expiry handler, owned by `owner` (the embedded point of sale). While one is
    // installed it replaces the warning. A handler whose owner is gone is ignored.
    static void setSessionExpiredHandler(QObject *owner, Handler handler);
    // Empties the slot, but only while it still holds the handler of `owner`.
    static void clearSessionExpiredHandler(QObject *owner);
    static bool hasSessionExpiredHandler();

    // Performs the hand-over, or joins the one under way. Completes when it has completed;
    // rethrows its failure to every caller that waited for it.
    static QCoro::Task<void> warnAndReturnToLogin();

private:
    static QCoro::Task<void> showWarning();
};
