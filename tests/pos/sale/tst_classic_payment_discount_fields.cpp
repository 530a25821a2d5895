// The payment page's two discount fields read by the rules the back end reads them with: a
// value with more decimals than it takes, or that is no number, is refused as typed, never
// rounded into another discount; what passes is sent exactly.
#include "pos/sale/payment/classic_payment_extras.h"

#include <QTest>

// Each row types one pair of texts into a fresh ClassicPaymentExtras and checks it in two stages:
// each field alone through checkedPercent and checkedValue, then the pair through discountInput,
// which gives a discount or a reason. A pair can pass the first stage and fail the second, as 5
// with 1 does.
class TestClassicPaymentDiscountFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // On a ticket of 20,00.
    void eachFieldIsReadAsTheBackEndReadsIt_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("percentRefused");
        QTest::addColumn<bool>("valueRefused");
        QTest::addColumn<QString>("applied"); // "percent cents", "" when nothing may be applied
        QTest::addColumn<QString>("refusal"); // why fields the rules take ask for nothing
        QTest::newRow("12,345678 %") << "12,345678" << "0" << true << false << "" << "";
        // Four decimals pass in the percent, while in the value three are already refused.
        QTest::newRow("12,3456 %") << "12,3456" << "0" << false << false << "12.3456 0" << "";
        QTest::newRow("1,005 €") << "0" << "1,005" << false << true << "" << "";
        QTest::newRow("0,015 €") << "0" << "0,015" << false << true << "" << "";
        QTest::newRow("an exponent") << "0" << "1e1" << false << true << "" << "";
        QTest::newRow("nan %") << "nan" << "0" << true << false << "" << "";
        QTest::newRow("over 100 %") << "100,01" << "0" << true << false << "" << "";
        QTest::newRow("a negative amount") << "0" << "-1" << false << true << "" << "";
        QTest::newRow("0,50 €") << "0" << "0,50" << false << false << "0 50" << "";
        QTest::newRow("a point for a mark") << "0" << "0.50" << false << false << "0 50" << "";
        QTest::newRow("grouped") << "0" << "1.234,50" << false << false << "" << "above"; // reads, above the total
        // A blank field is refused as no number; it does not stand for zero, which the next row
        // accepts.
        QTest::newRow("both blank") << "" << "" << true << true << "" << "";
        // Two zeros give a discount that is present and zero ("0 0"), which is different from no
        // discount at all ("").
        QTest::newRow("both zero: the general discount taken away") << "0" << "0" << false << false << "0 0" << "";
        QTest::newRow("both given") << "5" << "1" << false << false << "" << "both";
        // The limit includes the total itself: 2000 cents on a ticket of 2000 passes, 2001 in the
        // next row does not.
        QTest::newRow("the whole ticket") << "0" << "20,00" << false << false << "0 2000" << "";
        QTest::newRow("past the ticket") << "0" << "20,01" << false << false << "" << "above";
        QTest::newRow("comma-grouped, above the total") << "0" << "1,234.56" << false << false << "" << "above";
        // 25 is 2500 cents and so above the total as well, but giving both fields is the reason
        // that must be reported.
        QTest::newRow("both given, one above the total") << "5" << "25" << false << false << "" << "both";
    }
    void eachFieldIsReadAsTheBackEndReadsIt()
    {
        QFETCH(QString, percent);
        QFETCH(QString, value);
        QFETCH(bool, percentRefused);
        QFETCH(bool, valueRefused);
        QFETCH(QString, applied);
        QFETCH(QString, refusal);
        ClassicPaymentExtras extras(QString(), [] {});
        extras.setDiscountPercent(percent);
        extras.setDiscountValue(value);
        QCOMPARE(!extras.checkedPercent().ok(), percentRefused);
        QCOMPARE(!extras.checkedValue().ok(), valueRefused);
        // Starts at none so that a discount that is applied reads as an empty refusal below.
        ClassicPaymentExtras::DiscountRefusal why = ClassicPaymentExtras::DiscountRefusal::none;
        const std::optional<ClassicPaymentExtras::Discount> discount = extras.discountInput(2000, &why);
        // QString::number keeps six significant digits by default, just enough for 12.3456. The
        // null QString for no discount compares equal to the "" of the rows.
        QCOMPARE(discount ? QString::number(discount->percent) + u' ' + QString::number(discount->valueCents) : QString(), applied);
        const QString said = why == ClassicPaymentExtras::DiscountRefusal::bothGiven    ? QStringLiteral("both")
                             : why == ClassicPaymentExtras::DiscountRefusal::aboveTotal ? QStringLiteral("above")
                                                                                       : QString();
        QCOMPARE(said, refusal);
    }
};

QTEST_MAIN(TestClassicPaymentDiscountFields)
#include "tst_classic_payment_discount_fields.moc"
