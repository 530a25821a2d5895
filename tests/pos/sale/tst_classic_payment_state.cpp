/*
 * Tests the payment state alone, with no page or back end. The changedOnce table pairs a step with
 * the number of changed() signals it may cause, and each row runs on a new state, so no row
 * depends on another. Steps reach the state directly or through its document, customer and extras
 * parts, whose changes must come out as the state's own signal. The last test follows one longer
 * path, from a document type without payment back to a paid one.
 */
#include "pos/sale/payment/classic_payment_state.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

// One step done to a fresh payment state.
using PaymentStateStep = std::function<void(ClassicPaymentState &)>;

namespace {
// 25,00 of the terminal's type "FS", no customer.
ClassicPaymentScreenArgs paymentStateArgs()
{
    ClassicPaymentScreenArgs args;
    args.totalCents = 2500;
    args.documentType = QStringLiteral("FS");
    // Differs from the "rui" chosen in the seller row below, so that choice is a real change.
    args.seller = QStringLiteral("ana");
    return args;
}
} // namespace

// The page redraws on changed(): a change made through a part must reach it once, and a text
// the widgets are the source of must not, or the field being typed in is written over.
class TestClassicPaymentState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void changedOnce_data()
    {
        QTest::addColumn<PaymentStateStep>("step");
        QTest::addColumn<int>("expected");
        const Rows sellerRows{Row{{QStringLiteral("Valor"), QStringLiteral("rui")}}};
        const Rows warehouseRows{Row{{QStringLiteral("Codigo"), QStringLiteral("A1")}}};

        // The switch to "TL" also brings the amount to 0,00, as the last test shows, yet the page
        // must hear of it only once.
        QTest::newRow("document type") << PaymentStateStep([](ClassicPaymentState &s) {
            s.selectDocumentType(QStringLiteral("TL"));
        }) << 1;
        QTest::newRow("typed key") << PaymentStateStep([](ClassicPaymentState &s) { s.press(QStringLiteral("5")); })
                                   << 1;
        // A new state already has "N" selected, so choosing it again must stay silent.
        QTest::newRow("same payment") << PaymentStateStep([](ClassicPaymentState &s) {
            s.selectPayment(QStringLiteral("N"));
        }) << 0;
        QTest::newRow("original type") << PaymentStateStep([](ClassicPaymentState &s) {
            s.document().setOriginalDocumentType(QStringLiteral("RC"));
        }) << 1;
        // startSeriesLoad() signals once and returns the number that the answer must carry;
        // seriesLoaded() with that number signals again, even with no rows: 1 + 1 = 2.
        QTest::newRow("series lookup") << PaymentStateStep([](ClassicPaymentState &s) {
            s.document().seriesLoaded(s.document().startSeriesLoad(), QStringLiteral("FS"), {});
        }) << 2;
        // The number is one above the load just started, so the failure belongs to no current load
        // and is ignored. The single signal comes from startSeriesLoad().
        QTest::newRow("stale series failure") << PaymentStateStep([](ClassicPaymentState &s) {
            s.document().seriesFailed(s.document().startSeriesLoad() + 1);
        }) << 1;
        QTest::newRow("series text") << PaymentStateStep([](ClassicPaymentState &s) {
            s.document().setSeries(QStringLiteral("B"));
        }) << 0;
        // Unlike the series, customer name and discount texts, a typed tax id does signal.
        QTest::newRow("tax id typed") << PaymentStateStep([](ClassicPaymentState &s) {
            s.customer().taxIdChanged(QStringLiteral("123"));
        }) << 1;
        // One signal for the check starting and one for its answer. The answer also ends the
        // check, without a third signal, and an empty result counts as an answer.
        QTest::newRow("tax id check") << PaymentStateStep([](ClassicPaymentState &s) {
            s.customer().setValidatingTaxId(true);
            s.customer().acceptCustomerLookup(QStringLiteral("123"), std::nullopt);
        }) << 2;
        // No check is running in a new state, so clearing the flag changes nothing.
        QTest::newRow("no tax id check to end") << PaymentStateStep([](ClassicPaymentState &s) {
            s.customer().setValidatingTaxId(false);
        }) << 0;
        QTest::newRow("final consumer") << PaymentStateStep([](ClassicPaymentState &s) {
            s.customer().acceptFinalConsumer(QStringLiteral("999999990"));
        }) << 1;
        QTest::newRow("customer name") << PaymentStateStep([](ClassicPaymentState &s) {
            s.customer().setCustomerName(QStringLiteral("Rui"));
        }) << 0;
        QTest::newRow("discount and join") << PaymentStateStep([](ClassicPaymentState &s) {
            s.extras().setDiscountRunning(true);
            s.extras().setJoinRunning(true);
        }) << 2;
        // The rows are captured by value because the step runs in changedOnce(), after this data
        // function has returned and its locals are gone. Filling the list and choosing from it
        // signal once each.
        QTest::newRow("seller") << PaymentStateStep([sellerRows](ClassicPaymentState &s) {
            s.extras().setSellers(sellerRows);
            s.extras().chooseSeller(QStringLiteral("rui"));
        }) << 2;
        QTest::newRow("warehouse") << PaymentStateStep([warehouseRows](ClassicPaymentState &s) {
            s.extras().setWarehouses(warehouseRows);
            s.extras().chooseWarehouse(QStringLiteral("A1"));
        }) << 2;
        QTest::newRow("discount text") << PaymentStateStep([](ClassicPaymentState &s) {
            s.extras().setDiscountPercent(QStringLiteral("10"));
        }) << 0;
    }
    void changedOnce()
    {
        QFETCH(PaymentStateStep, step);
        QFETCH(int, expected);
        ClassicPaymentState state(paymentStateArgs(), PosText::fromCode(QStringLiteral("pt")));
        // Attached after construction, so only signals caused by the step are counted.
        QSignalSpy changed(&state, &ClassicPaymentState::changed);
        step(state);
        QCOMPARE(changed.count(), expected);
    }

    // Leaving a document without payment for a method goes back to the terminal's type, with
    // its series to be looked up again and the whole amount due.
    void paymentLeavesNoPaymentDocument()
    {
        ClassicPaymentState state(paymentStateArgs(), PosText::fromCode(QStringLiteral("pt")));
        // Given in lower case on purpose: the lookup answered for "TL" must still match this
        // document, which the series "G" below proves.
        state.selectDocumentType(QStringLiteral("tl"));
        state.document().seriesLoaded(state.document().startSeriesLoad(), QStringLiteral("TL"),
                                      {Row{{QStringLiteral("Serie"), QStringLiteral("G")}}});
        QCOMPARE(state.document().series(), QStringLiteral("G"));
        QCOMPARE(state.amountText(), QStringLiteral("0,00"));

        QVERIFY(state.selectPayment(QStringLiteral("M")));
        QCOMPARE(state.document().documentType(), QStringLiteral("FS"));
        // No lookup for "FS" has been answered here, so "A" is the series the state falls back to,
        // and the options stay empty until one is. Neither "G" nor its list may survive the change
        // of type.
        QCOMPARE(state.document().series(), QStringLiteral("A"));
        QVERIFY(state.document().seriesOptions().isEmpty());
        // The 2500 cents of the arguments are due again, in place of the 0,00 of the document
        // without payment.
        QCOMPARE(state.amountText(), QStringLiteral("25,00"));
        QVERIFY(state.freshAmount());
    }
};

QTEST_MAIN(TestClassicPaymentState)
#include "tst_classic_payment_state.moc"
