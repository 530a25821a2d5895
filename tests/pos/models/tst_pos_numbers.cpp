/*
 * Checks how amounts and quantities turn from text into numbers and back. Amounts are read as
 * exact decimals and rounded to whole cents, while parseMoney gives a double for the same text.
 * The writers go the other way, with a comma, a point or grouped thousands, and several tests pass
 * their output back to the readers to prove that nothing is lost. Text that cannot be read gives
 * no value from readAmount and readCents, but zero from moneyCents and parseMoney.
 */
#include "pos/models/pos_numbers.h"
#include "pos/models/pos_partial_close_line.h"

#include <QTest>

namespace {
// '_' stands for a no-break space, '^' for a narrow no-break space.
QString spaced(const char *text)
{
    // These spaces look like ordinary ones in an editor, so the table spells them with visible
    // marks. Both marks are replaced wherever they occur and cannot be part of the text under
    // test.
    return QString::fromUtf8(text).replace(QLatin1Char('_'), QChar(0x00A0)).replace(QLatin1Char('^'), QChar(0x202F));
}
} // namespace

// Rounding goes half away from zero throughout, and negative rows stand beside positive ones to
// catch rounding that merely goes up.
class TestPosNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every form an amount reaches the point of sale in, read by the one reader: the digits
    // as written ("" when it does not read), and the cents they round to.
    void readAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digits"); // units and decimals as written, "" = unreadable
        QTest::addColumn<qint64>("cents");
        QTest::newRow("decimal comma") << "12,30" << "12.30" << qint64(1230);
        QTest::newRow("decimal point") << "12.30" << "12.30" << qint64(1230);
        // When both marks occur, the last one is the decimal mark and the other only groups,
        // whichever of the two it is.
        QTest::newRow("point thousands, comma decimals") << "1.234,50" << "1234.50" << qint64(123450);
        QTest::newRow("comma thousands, point decimals") << "1,234.50" << "1234.50" << qint64(123450);
        QTest::newRow("two point groups, comma decimals") << "1.234.567,89" << "1234567.89" << qint64(123456789);
        QTest::newRow("two comma groups, point decimals") << "1,234,567.89" << "1234567.89" << qint64(123456789);
        // A decimal mark can occur only once, so a repeated one must be grouping: 1234567 units,
        // or 123456700 cents.
        QTest::newRow("a repeated mark only groups") << "1.234.567" << "1234567" << qint64(123456700);
        // A single mark is read as decimal even with three digits after it. This is 1.234, which
        // rounds to 123 cents, and not one thousand two hundred and thirty-four.
        QTest::newRow("one point is a decimal mark") << "1.234" << "1.234" << qint64(123);
        QTest::newRow("space thousands") << "1 234,50" << "1234.50" << qint64(123450);
        QTest::newRow("no-break space thousands") << spaced("1_234,50") << "1234.50" << qint64(123450);
        QTest::newRow("narrow no-break space thousands") << spaced("1^234^567.5") << "1234567.5" << qint64(123456750);
        QTest::newRow("spaces around") << spaced(" _12,5_ ") << "12.5" << qint64(1250);
        QTest::newRow("minus") << "-1,50" << "-1.50" << qint64(-150);
        QTest::newRow("plus") << "+3" << "3" << qint64(300);
        QTest::newRow("minus with thousands") << "-1.234,56" << "-1234.56" << qint64(-123456);
        // Digits may be missing on one side of the mark, here before it and in the next row after
        // it, but not on both.
        QTest::newRow("fraction only") << ",5" << "0.5" << qint64(50);
        QTest::newRow("trailing mark") << "12," << "12" << qint64(1200);
        // The exact value keeps all four decimals, the last zero included. Only the cents are
        // rounded: 112.5 becomes 113.
        QTest::newRow("four-decimal price kept exact") << "1,1250" << "1.1250" << qint64(113);
        QTest::newRow("half a cent away from zero") << "-2,345" << "-2.345" << qint64(-235);
        QTest::newRow("below half a cent") << "0,0049" << "0.0049" << qint64(0);
        QTest::newRow("zero") << "0,00" << "0.00" << qint64(0);
        QTest::newRow("blank") << "" << "" << qint64(0);
        QTest::newRow("spaces only") << spaced(" _ ") << "" << qint64(0);
        QTest::newRow("sign only") << "-" << "" << qint64(0);
        QTest::newRow("mark only") << "," << "" << qint64(0);
        // Exponents, nan and inf are forms a general number parser may accept, so they are refused
        // here explicitly.
        QTest::newRow("exponent") << "1e3" << "" << qint64(0);
        QTest::newRow("huge exponent") << "1e308" << "" << qint64(0);
        QTest::newRow("nan") << "nan" << "" << qint64(0);
        QTest::newRow("infinity") << "inf" << "" << qint64(0);
        QTest::newRow("letters") << "doze" << "" << qint64(0);
        QTest::newRow("currency after") << "12,50 EUR" << "" << qint64(0);
        QTest::newRow("currency sign") << "12,50 €" << "" << qint64(0);
        // The comma is repeated, which would make it a grouping mark, but its groups do not have
        // three digits, so the text has no valid reading.
        QTest::newRow("two decimal commas") << "1,2,3" << "" << qint64(0);
        QTest::newRow("decimal mark twice after grouping") << "1.234,5,6" << "" << qint64(0);
        // Groups after the first need exactly three digits, and the first may have one to three.
        // The next row breaks the second half of that rule.
        QTest::newRow("group of two") << "1.23.456,7" << "" << qint64(0);
        QTest::newRow("first group of four") << "1234.567,8" << "" << qint64(0);
        QTest::newRow("grouping after the mark") << "1,234.567.8" << "" << qint64(0);
        // One kind of grouping is allowed per amount: a space and a point together are refused,
        // although either alone would read as 1234567.8.
        QTest::newRow("spaces and marks both group") << "1 234.567,8" << "" << qint64(0);
        QTest::newRow("space inside a group") << "12 34,5" << "" << qint64(0);
        QTest::newRow("double sign") << "--1" << "" << qint64(0);
        QTest::newRow("sign after") << "1-" << "" << qint64(0);
    }
    void readAmount()
    {
        QFETCH(QString, text);
        QFETCH(QString, digits);
        QFETCH(qint64, cents);
        const std::optional<ExactDecimal> read = PosNumbers::readAmount(text);
        // An empty digits column means unreadable, so both readers must agree with it on whether
        // there is a value.
        QCOMPARE(read.has_value(), !digits.isEmpty());
        QCOMPARE(PosNumbers::readCents(text).has_value(), !digits.isEmpty());
        if (read) {
            // The units are the digits without their mark, and the scale says how many of them are
            // decimals: "1,1250" gives 11250 with scale 4. The sign is left out here, so that
            // padding works on digits alone.
            QString written = QString::fromStdString(read->abs().units().get_str());
            if (read->scale() > 0) {
                // Small amounts need leading zeros before the point can go in. "0,0049" has units
                // 49 and scale 4, so it is padded to five digits, 00049, and the point after the
                // first gives 0.0049.
                written = written.rightJustified(read->scale() + 1, QLatin1Char('0'));
                written.insert(written.size() - read->scale(), QLatin1Char('.'));
            }
            // The sign is put back from the value itself, because abs() removed it above.
            QCOMPARE((read->sign() < 0 ? QStringLiteral("-") : QString()) + written, digits);
            QCOMPARE(*PosNumbers::readCents(text), cents);
        }
        // The readers that give a number for any text agree with it.
        QCOMPARE(PosNumbers::moneyCents(text), cents);
        // Both sides do the same arithmetic in doubles, so a half cent that binary cannot hold
        // errs equally on each. Comparing with the cents column could fail on such a row.
        QCOMPARE(qRound64(PosNumbers::parseMoney(text) * 100), read ? qRound64(digits.toDouble() * 100) : 0);
    }

    // The result is a plain double with no sign of failure, so unreadable text and a true zero
    // look the same to the caller.
    void parseMoney_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("decimal comma") << "12,5" << 12.5;
        QTest::newRow("decimal point") << "12.5" << 12.5;
        QTest::newRow("point alone is decimal") << "1.234" << 1.234;
        QTest::newRow("thousands point, decimal comma") << "1.234,56" << 1234.56;
        QTest::newRow("two thousands points") << "1.234.567,89" << 1234567.89;
        QTest::newRow("both marks: the last one is the decimal mark") << "1,234.56" << 1234.56;
        QTest::newRow("spaces inside and around") << "  1 234,50  " << 1234.5;
        QTest::newRow("negative comma") << "-1,50" << -1.5;
        QTest::newRow("explicit plus") << "+3" << 3.0;
        QTest::newRow("no exponent") << "1,5e2" << 0.0;
        QTest::newRow("fraction only") << ",5" << 0.5;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("spaces only") << "   " << 0.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("currency suffix") << "12,50 EUR" << 0.0;
        QTest::newRow("two commas") << "1,2,3" << 0.0;
        QTest::newRow("no infinity") << "Infinity" << 0.0;
        QTest::newRow("not a number") << "nan" << 0.0;
        QTest::newRow("overflow") << "1e999" << 0.0;
    }
    void parseMoney()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        // QCOMPARE allows doubles a tiny relative difference. Against an expected 0.0 that
        // tolerance vanishes, so the unreadable rows must give exactly zero.
        QCOMPARE(PosNumbers::parseMoney(text), expected);
    }

    void formatMoney_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 3.0 << "3,00";
        QTest::newRow("negative") << -1.5 << "-1,50";
        QTest::newRow("zero") << 0.0 << "0,00";
        QTest::newRow("no thousands separator") << 1234567.891 << "1234567,89";
        // Half a cent rounds away from zero on the negative side too, and the sign is kept.
        QTest::newRow("negative half cent") << -0.005 << "-0,01";
    }
    void formatMoney()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(PosNumbers::formatMoney(value), expected);
    }

    void moneyRoundTrip()
    {
        // Written amounts read back to the same number in either decimal mark.
        for (const double value : {0.0, 7.5, -12.34, 1234.56}) {
            const QString written = PosNumbers::formatMoney(value);
            QCOMPARE(PosNumbers::parseMoney(written), value);
            // A copy is changed, since replace works in place. The swap is sound because
            // formatMoney writes no thousands mark: "1234,56" becomes "1234.56", with a single
            // point that reads as decimal.
            QCOMPARE(PosNumbers::parseMoney(QString(written).replace(QLatin1Char(','), QLatin1Char('.'))), value);
        }
    }

    // At most three decimals are written and trailing zeros are dropped: 1.0004 rounds to 1.000
    // and shows as "1".
    void formatQuantity_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("half") << 0.5 << "0,5";
        QTest::newRow("one and a half") << 1.5 << "1,5";
        QTest::newRow("three decimals") << 0.125 << "0,125";
        QTest::newRow("beyond three decimals") << 1.0004 << "1";
        // Dropping zeros must stop at the decimal mark, or ten would turn into "1".
        QTest::newRow("ten keeps its zero") << 10.0 << "10";
    }
    void formatQuantity()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(PosNumbers::formatQuantity(value), expected);
    }

    // Here a quantity has either no decimals or exactly three, so 0.5 is "0,500" where
    // formatQuantity gives "0,5".
    void formatQtd_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 2.0 << "2";
        // A difference this small from a whole number is taken as noise from arithmetic in doubles
        // and gets no decimals.
        QTest::newRow("nearly whole") << 2.0000000001 << "2";
        QTest::newRow("half keeps zeros") << 0.5 << "0,500";
        QTest::newRow("one and a half") << 1.5 << "1,500";
        QTest::newRow("negative whole") << -3.0 << "-3";
        // Rounding to zero must also drop the sign, or the text would be "-0".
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
        // The nearest double to 1.005 lies slightly below it and would round to 100. Read exactly
        // it is 100.5 cents, which gives 101.
        QTest::newRow("exact decimal half, not binary") << "1,005" << qint64(101);
        QTest::newRow("negative exact half") << "-2.345" << qint64(-235);
        QTest::newRow("no exponent") << "1e3" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("letters") << "doze" << qint64(0);
        QTest::newRow("too large for cents") << "1e40" << qint64(0);
        QTest::newRow("largest whole cents") << "9999999999999999,99" << qint64(999999999999999999);
        // Rounding would give 1 followed by eighteen zeros, one cent past the largest amount
        // accepted. The answer is then zero, not the largest amount.
        QTest::newRow("rounds up past the largest") << "9999999999999999.999" << qint64(0);
        // The limit applies to the rounded cents: the half cent goes up to exactly the largest
        // amount, which is still accepted.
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
        // In C++, dividing -105 by 100 gives -1 with remainder -5, so the sign has to be written
        // once, ahead of the digits.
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
        // The written text must read back to the same cents. For "1234567.89" this relies on a
        // single point being decimal.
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
        // The minus sign must not be counted as a digit when grouping, or a space would appear
        // between it and the 123.
        QTest::newRow("negative under a thousand") << qint64(-12345) << "-123,45";
    }
    void shownCents()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, expected);
        const QString shown = PosNumbers::shownCents(cents);
        // The table shows the no-break space as a visible mark, which is turned into the real
        // character before comparing.
        QCOMPARE(shown, QString(expected).replace(QLatin1Char('_'), QChar(0x00A0)));
        QCOMPARE(PosNumbers::moneyCents(shown), cents);
        // Cents divided by 100 are seldom exact in a double, so shownMoney has to round back to
        // the same cent.
        QCOMPARE(PosNumbers::shownMoney(double(cents) / 100), shown);
    }

    // Tells a field that holds nothing useful from one with content. An empty text counts as zero,
    // and so does a zero behind the ATCUD prefix, whatever its case or spacing.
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
        // A colon alone does not make a prefix to skip: other labelled data counts as content.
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
