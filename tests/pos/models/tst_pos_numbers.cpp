#include "pos/models/pos_numbers.h"
#include "pos/models/pos_partial_close_line.h"

#include <QTest>

class TestPosNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseMoney_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("decimal comma") << "12,5" << 12.5;
        QTest::newRow("decimal point") << "12.5" << 12.5;
        QTest::newRow("thousands point, decimal comma") << "1.234,56" << 1234.56;
        QTest::newRow("two thousands points") << "1.234.567,89" << 1234567.89;
        QTest::newRow("both marks: points are always thousands") << "1,234.56" << 1.23456;
        QTest::newRow("spaces inside and around") << "  1 234,50  " << 1234.5;
        QTest::newRow("negative comma") << "-1,50" << -1.5;
        QTest::newRow("explicit plus") << "+3" << 3.0;
        QTest::newRow("exponent") << "1,5e2" << 150.0;
        QTest::newRow("fraction only") << ",5" << 0.5;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("spaces only") << "   " << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("currency suffix") << "12,50 EUR" << 0.0;
        QTest::newRow("two commas") << "1,2,3" << 0.0;
        QTest::newRow("no infinity") << "Infinity" << 0.0;
        QTest::newRow("overflow") << "1e999" << 0.0;
    }
    void parseMoney()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(PosPartialCloseLine::parseMoney(text), expected);
    }

    void formatMoney_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 3.0 << "3,00";
        QTest::newRow("negative") << -1.5 << "-1,50";
        QTest::newRow("zero") << 0.0 << "0,00";
        QTest::newRow("no thousands separator") << 1234567.891 << "1234567,89";
        QTest::newRow("negative half cent") << -0.005 << "-0,01";
    }
    void formatMoney()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(PosPartialCloseLine::formatMoney(value), expected);
    }

    void moneyRoundTrip()
    {
        // Written amounts read back to the same number in either decimal mark.
        for (const double value : {0.0, 7.5, -12.34, 1234.56}) {
            const QString written = PosPartialCloseLine::formatMoney(value);
            QCOMPARE(PosPartialCloseLine::parseMoney(written), value);
            QCOMPARE(PosPartialCloseLine::parseMoney(QString(written).replace(QLatin1Char(','), QLatin1Char('.'))), value);
        }
    }

    void formatQuantity_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("half") << 0.5 << "0,5";
        QTest::newRow("one and a half") << 1.5 << "1,5";
        QTest::newRow("three decimals") << 0.125 << "0,125";
        QTest::newRow("beyond three decimals") << 1.0004 << "1";
        QTest::newRow("ten keeps its zero") << 10.0 << "10";
    }
    void formatQuantity()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(PosPartialCloseLine::formatQuantity(value), expected);
    }

    void formatQtd_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("nearly whole") << 2.0000000001 << "2";
        QTest::newRow("half keeps zeros") << 0.5 << "0,500";
        QTest::newRow("one and a half") << 1.5 << "1,500";
        QTest::newRow("negative whole") << -3.0 << "-3";
        QTest::newRow("tiny negative is zero") << -0.00000001 << "0";
    }
    void formatQtd()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(PosNumbers::formatQtd(value), expected);
    }

    void moneyCents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("thousands point, comma") << "1.234,50" << qint64(123450);
        QTest::newRow("decimal point") << "1234.50" << qint64(123450);
        QTest::newRow("comma only") << "7,5" << qint64(750);
        QTest::newRow("spaces") << " 1 234,50 " << qint64(123450);
        QTest::newRow("half cent up") << "0,005" << qint64(1);
        QTest::newRow("negative half cent away from zero") << "-0,005" << qint64(-1);
        QTest::newRow("below half cent") << "0,0049" << qint64(0);
        QTest::newRow("exact decimal half, not binary") << "1,005" << qint64(101);
        QTest::newRow("negative exact half") << "-2.345" << qint64(-235);
        QTest::newRow("exponent") << "1e3" << qint64(100000);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("letters") << "doze" << qint64(0);
        QTest::newRow("too large for cents") << "1e40" << qint64(0);
        QTest::newRow("largest whole cents") << "9999999999999999,99" << qint64(999999999999999999);
        QTest::newRow("rounds up past the largest") << "9999999999999999.999" << qint64(0);
        QTest::newRow("rounds up to the largest") << "9999999999999999,985" << qint64(999999999999999999);
    }
    void moneyCents()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        QCOMPARE(PosNumbers::moneyCents(text), expected);
    }

    void formatCents_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("expected");
        QTest::newRow("change") << qint64(250) << "2,50";
        QTest::newRow("one cent") << qint64(1) << "0,01";
        QTest::newRow("negative") << qint64(-105) << "-1,05";
        QTest::newRow("zero") << qint64(0) << "0,00";
    }
    void formatCents()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, expected);
        QCOMPARE(PosNumbers::formatCents(cents), expected);
    }

    void pointCents_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("expected");
        QTest::newRow("change") << qint64(250) << "2.50";
        QTest::newRow("one cent") << qint64(1) << "0.01";
        QTest::newRow("negative") << qint64(-105) << "-1.05";
        QTest::newRow("thousands stay ungrouped") << qint64(123456789) << "1234567.89";
        QTest::newRow("zero") << qint64(0) << "0.00";
    }
    void pointCents()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, expected);
        QCOMPARE(PosNumbers::pointCents(cents), expected);
        QCOMPARE(PosNumbers::moneyCents(expected), cents);
    }

    // What a screen shows groups thousands with a no-break space, so "1 234,56" never breaks
    // across lines and still reads back as the same amount.
    void shownCents_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("expected"); // '_' stands for the no-break space
        QTest::newRow("under a thousand") << qint64(99999) << "999,99";
        QTest::newRow("a thousand") << qint64(100000) << "1_000,00";
        QTest::newRow("millions") << qint64(123456789) << "1_234_567,89";
        QTest::newRow("negative thousands") << qint64(-123456) << "-1_234,56";
        QTest::newRow("negative under a thousand") << qint64(-12345) << "-123,45";
    }
    void shownCents()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, expected);
        const QString shown = PosNumbers::shownCents(cents);
        QCOMPARE(shown, QString(expected).replace(QLatin1Char('_'), QChar(0x00A0)));
        QCOMPARE(PosNumbers::moneyCents(shown), cents);
        QCOMPARE(PosNumbers::shownMoney(double(cents) / 100), shown);
    }

    void isZeroLike_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("0") << "0" << true;
        QTest::newRow("0,00") << "0,00" << true;
        QTest::newRow("ATCUD:0") << "ATCUD:0" << true;
        QTest::newRow("atcud lower case") << " atcud: 0 " << true;
        QTest::newRow("code") << "ATCUD:JJ3K-12" << false;
        QTest::newRow("amount") << "12,50" << false;
        QTest::newRow("data") << "A:123*B:456" << false;
    }
    void isZeroLike()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(PosNumbers::isZeroLike(text), expected);
    }
};

QTEST_GUILESS_MAIN(TestPosNumbers)
#include "tst_pos_numbers.moc"
