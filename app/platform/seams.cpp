/*
 * Supplies time, locale and foreground state through points that tests can override. Clock and
 * DeviceLocale consult a function-local static on each call and ask the system when it is empty.
 * AppLifecycle merges Qt's application state with the visibility of the main windows; both paths
 * end in simulate(), which stores the state and announces changes.
 */
#include "platform/seams.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMetaObject>
#include <QLocale>

#include <chrono>
#include <utility>

namespace {
std::function<qint64()> &clockSource()
{
    static std::function<qint64()> source;
    return source;
}

QString &localeOverride()
{
    static QString tag;
    return tag;
}
} // namespace

qint64 Clock::nowMicros()
{
    if (clockSource()) {
        return clockSource()();
    }
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

QDateTime Clock::now()
{
    // Whole milliseconds only: 1999 microseconds become 1 ms.
    return QDateTime::fromMSecsSinceEpoch(nowMillis());
}

void Clock::setForTesting(std::function<qint64()> microsSource)
{
    clockSource() = std::move(microsSource);
}

QString DeviceLocale::languageTag()
{
    if (!localeOverride().isEmpty()) {
        return localeOverride();
    }
    // Language and territory from the locale's name, so pt_BR stays Brazilian.
    return QLocale::system().name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

void DeviceLocale::setForTesting(const QString &tag)
{
    localeOverride() = tag;
}

AppLifecycle &AppLifecycle::instance()
{
    // Never deleted, so no destructor runs after the application object has gone.
    static AppLifecycle *lifecycle = new AppLifecycle;
    return *lifecycle;
}

AppLifecycle::AppLifecycle()
{
    // The first call to instance() must come after the QGuiApplication exists: without one nothing
    // is connected or watched, and later calls do not try again.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_state = app->applicationState();
        connect(app, &QGuiApplication::applicationStateChanged, this, &AppLifecycle::simulate);
        app->installEventFilter(this);
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            // Windows already visible have had their Show event, so they are collected here.
            // Comparing the whole type mask leaves out dialogs, popups and tool windows, whose
            // types also contain the Window bit.
            if (window->isVisible() && (window->flags() & Qt::WindowType_Mask) == Qt::Window) {
                m_shownWindows.append(window);
            }
        }
    }
}

bool AppLifecycle::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Installed on the application, the filter sees events for every kind of object;
    // isWindowType() is what makes the cast to QWindow below valid.
    if (watched->isWindowType()
        && (type == QEvent::WindowStateChange || type == QEvent::Show || type == QEvent::Hide)) {
        auto *window = static_cast<QWindow *>(watched);
        if ((window->flags() & Qt::WindowType_Mask) == Qt::Window) {
            if (type == QEvent::Show && !m_shownWindows.contains(window)) {
                m_shownWindows.append(window);
            }
            // Judged once the window has taken its new state.
            QMetaObject::invokeMethod(this, &AppLifecycle::followWindows, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void AppLifecycle::followWindows()
{
    // Destroyed windows have turned into null pointers; dropping them lets the loop dereference
    // the rest. With none left, or before a first main window was shown, the state stays as it is
    // rather than turning hidden.
    m_shownWindows.removeAll(nullptr);
    if (m_shownWindows.isEmpty()) {
        return;
    }
    bool anyOnScreen = false;
    for (const QPointer<QWindow> &window : std::as_const(m_shownWindows)) {
        if (window->isVisible() && !(window->windowStates() & Qt::WindowMinimized)) {
            anyOnScreen = true;
        }
    }
    if (!anyOnScreen) {
        simulate(Qt::ApplicationHidden);
    } else if (m_state == Qt::ApplicationHidden) {
        // A window is back on screen. Qt's own state is taken unless it still says hidden, which
        // the visible window contradicts, so active is used then.
        simulate(qGuiApp->applicationState() == Qt::ApplicationHidden ? Qt::ApplicationActive
                                                                        : qGuiApp->applicationState());
    }
}

void AppLifecycle::simulate(Qt::ApplicationState state)
{
    // One window change can queue several followWindows() calls; repeats end here, so listeners
    // hear of a state once.
    if (state == m_state) {
        return;
    }
    m_state = state;
    Q_EMIT stateChanged(state);
}
