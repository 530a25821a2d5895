#pragma once

#include "platform/app_export.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QString>

#include <functional>

// Wall clock that tests can replace.
class APP_EXPORT Clock
{
public:
    static qint64 nowMicros();
    static qint64 nowMillis() { return nowMicros() / 1000; }
    static QDateTime now();
    // Installs a source of microseconds since the epoch; an empty function restores the real clock.
    static void setForTesting(std::function<qint64()> microsSource);
};

// The device's current locale as a language tag ("pt-PT", "pt-BR"), replaceable in tests.
class APP_EXPORT DeviceLocale
{
public:
    static QString languageTag();
    static void setForTesting(const QString &tag); // empty restores the system value
};

// Foreground/background state of the application. Tests call simulate(). Every main window
// minimised or hidden counts as hidden, since X11 and Wayland report no hidden application.
class APP_EXPORT AppLifecycle : public QObject
{
    Q_OBJECT
public:
    static AppLifecycle &instance();
    Qt::ApplicationState state() const { return m_state; }
    void simulate(Qt::ApplicationState state);

Q_SIGNALS:
    void stateChanged(Qt::ApplicationState state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppLifecycle();
    void followWindows();
    Qt::ApplicationState m_state = Qt::ApplicationActive;
    // Main windows that have been shown at least once.
    QList<QPointer<QWindow>> m_shownWindows;
};
