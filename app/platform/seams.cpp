#include "platform/seams.h"

#include <QGuiApplication>
#include <QLocale>

#include <chrono>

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
    static AppLifecycle *lifecycle = new AppLifecycle;
    return *lifecycle;
}

AppLifecycle::AppLifecycle()
{
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_state = app->applicationState();
        connect(app, &QGuiApplication::applicationStateChanged, this, &AppLifecycle::simulate);
    }
}

void AppLifecycle::simulate(Qt::ApplicationState state)
{
    if (state == m_state) {
        return;
    }
    m_state = state;
    Q_EMIT stateChanged(state);
}
