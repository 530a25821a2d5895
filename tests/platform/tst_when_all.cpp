// Awaiting several running tasks: values in order, every task waited for, first failure raised.
#include "await_task.h"
#include "platform/async/when_all.h"

#include <QCoroTimer>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

struct Trace
{
    QStringList events;
};

// Starts, sleeps `ms`, ends; fails after its pause when `fails`.
QCoro::Task<int> step(std::shared_ptr<Trace> trace, int value, int ms, bool fails)
{
    trace->events.append(QStringLiteral("start %1").arg(value));
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
    trace->events.append(QStringLiteral("end %1").arg(value));
    if (fails) {
        throw std::runtime_error("failed " + std::to_string(value));
    }
    co_return value;
}

} // namespace

class TestWhenAll : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outcomes_data()
    {
        QTest::addColumn<QList<bool>>("failures");
        QTest::addColumn<QString>("raised"); // "" for none
        QTest::newRow("all succeed") << QList<bool>{false, false, false} << "";
        QTest::newRow("the last, quickest one fails") << QList<bool>{false, false, true} << "failed 3";
        QTest::newRow("two fail: the first in list order") << QList<bool>{false, true, true} << "failed 2";
        QTest::newRow("nothing to wait for") << QList<bool>{} << "";
    }

    void outcomes()
    {
        QFETCH(QList<bool>, failures);
        QFETCH(QString, raised);
        auto trace = std::make_shared<Trace>();
        std::vector<QCoro::Task<int>> tasks;
        for (int i = 0; i < failures.size(); ++i) {
            // Later tasks end sooner, so the order of the values is not the order of ending.
            tasks.push_back(step(trace, i + 1, 30 - 10 * i, failures[i]));
        }
        // Every task has started before anything is awaited.
        QCOMPARE(trace->events.size(), failures.size());
        const auto outcome = awaitTask(Async::whenAll(std::move(tasks)));
        QCOMPARE(trace->events.size(), 2 * failures.size());
        if (raised.isEmpty()) {
            QVERIFY(outcome.ok());
            QList<int> expected;
            for (int i = 0; i < failures.size(); ++i) {
                expected.append(i + 1);
            }
            QCOMPARE(*outcome.value, expected);
        } else {
            QCOMPARE(QString::fromStdString(outcome.what()), raised);
        }
    }
};

QTEST_MAIN(TestWhenAll)
#include "tst_when_all.moc"
