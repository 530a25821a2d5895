// A trading day drawn from one seed, with faults from the same seed: sales at the counter, at
// tables and on order cards, tapped (or copied from the day's last document) on the real sale
// workspace and closed through its close path (CashierDay), against the sample back end. Every
// document the cashier saw issued must be stored once with the lines, taxes and total the screen
// showed and what was paid. The office's side of
// the day is tst_clerk_day. KIVO_DAY_SEED=N replays one day and prints its schedule;
// KIVO_DAY_SALES sets its sales.
#include "platform/seams.h"
#include "pos/sale/close/classic_sale_close.h"

#include "cashier_day.h"
#include "cashier_day_checks.h"
#include "close_sale_backend.h"
#include "day_seeds.h"
#include "day_where.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"

#include <QElapsedTimer>
#include <QTest>

#include <chrono>

class TestTradingDay : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    quint32 m_seed = 0;
    QStringList m_schedule;

    QString where(int sale, const QString &what) const { return dayWhere(m_seed, m_schedule, sale, what); }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(20)); }
    void cleanup() { ClassicCloseTimings::setForTesting(std::nullopt); }

    void day_data()
    {
        QTest::addColumn<quint32>("seed");
        for (const quint32 seed : daySeeds()) {
            QTest::addRow("seed %u", seed) << seed;
        }
    }

    void day()
    {
        QFETCH(quint32, seed);
        m_seed = seed;
        m_schedule.clear();
        const bool replay = qEnvironmentVariableIsSet("KIVO_DAY_SEED");
        const int askedSales = qEnvironmentVariableIntValue("KIVO_DAY_SALES");
        // A reply held past this is past the client's deadline.
        SharedFunctions::setDefaultTimeoutForTesting(std::chrono::milliseconds(1500));

        CloseSaleBackend backend;
        CashierDay cashier(backend, CashierDay::Options{});
        const QString started = cashier.start();
        QVERIFY2(started.isEmpty(), qPrintable(where(0, started)));
        CashierDayChecks checks(backend);
        const QString begun = checks.begin();
        QVERIFY2(begun.isEmpty(), qPrintable(begun));

        const QList<CashierSale> day = CashierDayPlan::draw(seed, cashier.articles(), askedSales > 0 ? askedSales : 6);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < day.size(); ++i) {
            m_schedule.append(CashierDayPlan::describe(i, day.at(i)));
            if (replay) {
                qInfo("%s (at %lld ms)", qPrintable(m_schedule.last()), clock.elapsed());
            } else if (day.at(i).keptFault != KeptCloseFault::none) {
                // One line per drawn kept-close fault: a soak counts them from its logs.
                qInfo("kept-close fault drawn: %s", CashierDayPlan::keptFaultName(day.at(i).keptFault));
            }
            const QString failure = cashier.runSale(i, day.at(i));
            // A request id carried by two writes explains what the sale then found wrong.
            const std::optional<CashierDayChecks::Finding> repeated = checks.requestIds(i);
            QVERIFY2(!repeated, qPrintable(repeated ? where(i, repeated->what) : QString()));
            QVERIFY2(failure.isEmpty(), qPrintable(where(i, failure)));
        }
        const std::optional<CashierDayChecks::Finding> finding = checks.end(day, cashier.closes(), cashier.copied());
        QVERIFY2(!finding, qPrintable(finding ? where(finding->step, finding->what) : QString()));
    }

};

QTEST_MAIN(TestTradingDay)
#include "tst_trading_day.moc"
