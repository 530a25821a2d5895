// A guard, not #pragma once: the tests include this file again after the precompiled header has,
// and GCC matches the two by content. A compiler cache can hand back a header precompiled from an
// earlier text of this file (a comment changed), and GCC then defines everything twice.
#ifndef KIVO_TEST_WAIT_H
#define KIVO_TEST_WAIT_H

// Waits of the tests that wake on the next event. Qt Test sleeps 10 ms between passes of the
// event loop while it waits, and QTRY_* looks again only every 50 ms: a request to the back end
// in the same process takes several passes (the handshake, the request, the reply), so the
// tests spent most of their time asleep. These block until something happens, `ms` at most.
// KIVO_TEST_QT_WAITS=1 waits as Qt Test does, to compare the two.

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <algorithm>

namespace KivoTest {
inline bool qtWaits()
{
    static const bool set = qEnvironmentVariableIsSet("KIVO_TEST_QT_WAITS");
    return set;
}

// One pass of the event loop: what is ready runs at once, else it waits for the next event.
inline void turn(int ms)
{
    if (qtWaits()) {
        QTest::qWait(ms);
        return;
    }
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(ms);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// QTest::qWaitFor's contract: true once `predicate` holds, false when `ms` passed first.
template <typename Predicate>
[[nodiscard]] bool waitFor(Predicate predicate, int ms = 5000)
{
    if (qtWaits()) {
        return QTest::qWaitFor(predicate, ms);
    }
    const QDeadlineTimer deadline(ms);
    while (!predicate()) {
        if (deadline.hasExpired()) {
            return false;
        }
        turn(int(std::clamp<qint64>(deadline.remainingTime(), 1, 10)));
    }
    return true;
}
} // namespace KivoTest

// QTRY_* waits on the next event (KivoTest::turn) instead of in steps of up to 50 ms; its
// timeout and its message on failure are Qt Test's.
#undef QTRY_LOOP_IMPL
#define QTRY_LOOP_IMPL(expr, timeoutValue, step)                                                     \
    int qt_test_i = 0;                                                                               \
    for (const QDeadlineTimer kivoTryDeadline(timeoutValue);                                         \
         !(QTest::runningTest() && QTest::currentTestFailed()) && !(expr)                            \
         && (qt_test_i = int((timeoutValue) - kivoTryDeadline.remainingTime())) < (timeoutValue);) { \
        KivoTest::turn(step);                                                                        \
    }

#endif // KIVO_TEST_WAIT_H
