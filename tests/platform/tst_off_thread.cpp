// Reading on a worker: short work stays on the calling thread, long work leaves the event
// loop turning, and what the work throws reaches the awaiting coroutine unchanged.
#include "await_task.h"
#include "platform/async/off_thread.h"
#include "platform/errors/format_error.h"

#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

class TestOffThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsWhereItsSizeSays_data()
    {
        QTest::addColumn<qsizetype>("bytes");
        QTest::addColumn<bool>("onWorker");
        QTest::newRow("short: right away") << qsizetype(10) << false;
        QTest::newRow("one below the limit") << Async::offThreadMinBytes - 1 << false;
        QTest::newRow("at the limit: on a worker") << Async::offThreadMinBytes << true;
        QTest::newRow("ten megabytes") << qsizetype(10'000'000) << true;
    }

    void runsWhereItsSizeSays()
    {
        QFETCH(qsizetype, bytes);
        QFETCH(bool, onWorker);
        QThread *const ui = QThread::currentThread();
        auto work = [ui] { return QThread::currentThread() != ui; };
        const auto outcome = awaitTask(Async::offThread(bytes, std::move(work)));
        QVERIFY(outcome.ok());
        QCOMPARE(*outcome.value, onWorker);
    }

    // The work waits for a timer of the UI thread: it only ends when the event loop turns
    // meanwhile, so a read that blocked the window would time out here instead.
    void eventLoopTurnsWhileTheWorkRuns()
    {
        auto released = std::make_shared<QSemaphore>();
        QTimer::singleShot(20, this, [released] { released->release(); });
        auto work = [released] { return released->tryAcquire(1, 10'000) ? QStringLiteral("rows") : QString(); };
        const auto outcome = awaitTask(Async::offThread(Async::offThreadMinBytes, std::move(work)));
        QVERIFY(outcome.ok());
        QCOMPARE(*outcome.value, QStringLiteral("rows"));
    }

    void failureReachesTheAwaiter_data()
    {
        QTest::addColumn<qsizetype>("bytes");
        QTest::newRow("right away") << qsizetype(1);
        QTest::newRow("on a worker") << Async::offThreadMinBytes * 4;
    }

    void failureReachesTheAwaiter()
    {
        QFETCH(qsizetype, bytes);
        auto work = []() -> int { throw FormatError(QStringLiteral("Resposta SOAP demasiado aninhada.")); };
        const auto outcome = awaitTask(Async::offThread(bytes, std::move(work)));
        const std::optional<FormatError> error = outcome.errorAs<FormatError>();
        QVERIFY(error.has_value());
        QCOMPARE(error->message(), QStringLiteral("Resposta SOAP demasiado aninhada."));
    }
};

QTEST_MAIN(TestOffThread)
#include "tst_off_thread.moc"
