// What a ticket line is charged, to the cent, halves away from zero, as the figures are written:
// the till and the sample back end share this arithmetic, so an error here is charged twice.
#include "pos/models/pos_line_charge.h"

#include <QTest>

class TestPosLineCharge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cents_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<qint64>("unitCents");
        QTest::addColumn<double>("percent");
        QTest::addColumn<qint64>("expected");
        // True half cents, which a product in doubles lands just under.
        QTest::newRow("1 x 1,15 at 30 % is 0,805") << 1.0 << qint64(115) << 30.0 << qint64(81);
        QTest::newRow("1 x 0,35 at 10 % is 0,315") << 1.0 << qint64(35) << 10.0 << qint64(32);
        QTest::newRow("1,5 x 3,33 is 4,995") << 1.5 << qint64(333) << 0.0 << qint64(500);
        QTest::newRow("returned: -1 x 1,15 at 30 %") << -1.0 << qint64(115) << 30.0 << qint64(-81);
        // Plain ones.
        QTest::newRow("2 x 1,13 at 10 %") << 2.0 << qint64(113) << 10.0 << qint64(203);
        QTest::newRow("0,333 kg at 10,00") << 0.333 << qint64(1000) << 0.0 << qint64(333);
        QTest::newRow("composed 14,5 %") << 1.0 << qint64(1000) << 14.5 << qint64(855);
        QTest::newRow("all off") << 3.0 << qint64(250) << 100.0 << qint64(0);
        QTest::newRow("nothing") << 0.0 << qint64(250) << 10.0 << qint64(0);
    }

    void cents()
    {
        QFETCH(double, quantity);
        QFETCH(qint64, unitCents);
        QFETCH(double, percent);
        QFETCH(qint64, expected);
        QCOMPARE(PosLineCharge::cents(quantity, unitCents, percent), expected);
    }

    // The parts of a split line add up to it, the last taking what is left.
    void partsAddUp()
    {
        const qint64 line = PosLineCharge::cents(3.0, 115, 30.0);
        QCOMPARE(line, qint64(242)); // 2,415
        const qint64 first = PosLineCharge::partCents(1.0, 3.0, line, 115, 30.0);
        const qint64 second = PosLineCharge::partCents(1.0, 2.0, line - first, 115, 30.0);
        QCOMPARE(first, qint64(81));
        QCOMPARE(first + second + PosLineCharge::partCents(1.0, 1.0, line - first - second, 115, 30.0), line);
    }
};

QTEST_MAIN(TestPosLineCharge)
#include "tst_pos_line_charge.moc"
