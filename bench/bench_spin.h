#pragma once

// Runs the event loop until `done` holds; false after `timeoutMs`.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

template <typename Done>
bool benchSpinUntil(Done done, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}
