/*
 * Checks the choice of ticket lines for a partial close at two levels. A table of presses drives
 * PosPartialCloseSelection alone and compares amounts in cents, where clamping, shared line
 * numbers and rounding matter. The other tests open the payment page in a harness, push the
 * selector from it and follow the choice back into the payment state, the display and the final
 * request.
 */
#include "core/texts/pos_locale_controller.h"
#include "pos/controls/classic/classic_button.h"
#include "pos/sale/partial/pos_partial_close_line_delegate.h"
#include "pos/sale/partial/pos_partial_close_line_model.h"
#include "pos/sale/partial/pos_partial_close_screen.h"
#include "pos/sale/partial/pos_partial_close_selection.h"

#include "fake_plugins.h"
#include "model_tester.h"
#include "payment_screen_harness.h"
#include "pos_test_environment.h"

#include <QListView>
#include <QPushButton>
#include <QTest>

using Press = std::pair<int, int>; // offered line, +1 or -1

namespace {
// Values are text with a decimal comma, as in "1,5". The total is passed in and not worked out
// from quantity and unit price, so a row can hold a discounted or zero total; the discount fields
// stay empty unless the row sets them.
LinhaPos line(const char *number, const char *reference, const char *quantity, const char *unit, const char *total)
{
    LinhaPos out;
    out.numeroLinha = QString::fromUtf8(number);
    out.referencia = QString::fromUtf8(reference);
    out.descricao = QStringLiteral("Artigo ") + out.referencia;
    out.quantidade = QString::fromUtf8(quantity);
    out.valor = QString::fromUtf8(unit);
    out.valorLinhaTotal = QString::fromUtf8(total);
    return out;
}

// Taps the round button of an offered line as drawn by the list.
void tapLine(QListView *view, int row, int delta)
{
    // The buttons are painted by the delegate and are no widgets, so the click is aimed at the
    // delegate's own rectangles. visualRect is in viewport coordinates, which is why the viewport
    // gets the click; the view must be laid out by then.
    const QRect item = view->visualRect(view->model()->index(row, 0));
    const QRect button = delta > 0 ? PosPartialCloseLineDelegate::plusRect(item)
                                   : PosPartialCloseLineDelegate::minusRect(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
}
} // namespace

class TestPartialCloseSelector : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        resetPosTestEnvironment(m_fakes);
        // The expected texts, such as "5,00 €", are written for this locale.
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
    }

    // A press names its line by its place among the offered lines, which can differ from its place
    // on the ticket. Totals are in cents, and the returned quantities follow the order of the
    // lines.
    void selection_data()
    {
        QTest::addColumn<QList<LinhaPos>>("lines");
        QTest::addColumn<QList<Press>>("presses");
        QTest::addColumn<bool>("canContinue");
        QTest::addColumn<qint64>("chosenTotal");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<QList<double>>("returned");

        QTest::newRow("nothing chosen") << QList<LinhaPos>{line("1", "A", "2", "5", "10,00")} << QList<Press>{} << false
                                        << qint64(0) << qint64(1000) << QList<double>{};
        // Choosing everything leaves 0 to pay later, which is no partial close, so going on is
        // refused just as it is with nothing chosen.
        QTest::newRow("single line of quantity 1 is the whole ticket")
            << QList<LinhaPos>{line("1", "A", "1", "5", "5,00")} << QList<Press>{{0, 1}} << false << qint64(500) << qint64(0)
            << QList<double>{1};
        QTest::newRow("1 of 2 x 10,00") << QList<LinhaPos>{line("1", "A", "2", "5", "10,00")} << QList<Press>{{0, 1}}
                                        << true << qint64(500) << qint64(500) << QList<double>{1};
        // Line A stays at 0 after the minus; line B goes 0, 1 and stays at 1. That makes 400
        // chosen and the 1000 of line A remaining.
        QTest::newRow("minus at 0 and plus at the quantity change nothing")
            << QList<LinhaPos>{line("1", "A", "2", "5", "10,00"), line("2", "B", "1", "4", "4,00")}
            << QList<Press>{{0, -1}, {1, 1}, {1, 1}} << true << qint64(400) << qint64(1000) << QList<double>{1};
        // The steps are 1, then 1,5 because 2 would exceed the line, then 1,5 again. The whole
        // 3,00 is chosen and the 4,00 of line B remains.
        QTest::newRow("1,5 is reached through the clamp")
            << QList<LinhaPos>{line("1", "A", "1,5", "2", "3,00"), line("2", "B", "1", "4", "4,00")}
            << QList<Press>{{0, 1}, {0, 1}, {0, 1}} << true << qint64(300) << qint64(400) << QList<double>{1.5};
        // A has no quantity and B no value, so C is the only line offered and index 0 means C: one
        // of its two units is 100 chosen and 100 left.
        QTest::newRow("lines without quantity or value are not offered")
            << QList<LinhaPos>{line("1", "A", "0", "5", "0"), line("2", "B", "1", "0", "0"), line("3", "C", "2", "1", "2,00")}
            << QList<Press>{{0, 1}} << true << qint64(100) << qint64(100) << QList<double>{1};
        // Without a number nothing tells these two lines apart but their position, and a press on
        // one must not raise the other.
        QTest::newRow("equal unnumbered lines are chosen apart")
            << QList<LinhaPos>{line("", "A", "1", "5", "5,00"), line("", "A", "1", "5", "5,00")} << QList<Press>{{0, 1}}
            << true << qint64(500) << qint64(500) << QList<double>{1};
        // Two presses on the second line set a quantity of 2 for number 7. The first line, of 1
        // unit, is held to 1 and the second takes 2: 3 units at 5,00 are 1500, and 2100 − 1500
        // leaves 600.
        QTest::newRow("numbered lines share a quantity, each kept to its own")
            << QList<LinhaPos>{line("7", "A", "1", "5", "5,00"), line("7", "A", "3", "5", "15,00"),
                               line("8", "B", "1", "1", "1,00")}
            << QList<Press>{{1, 1}, {1, 1}} << true << qint64(1500) << qint64(600) << QList<double>{1, 2};
        // 2 × 1,13 at 10 % is 2,03; the unit chosen is charged 1,02 as a line of its own and
        // the one that stays open what is left, 1,01: the parts add up to the line.
        LinhaPos discounted = line("1", "A", "2", "1,13", "2,03");
        // Rounding both units by themselves would give 1,02 + 1,02 = 2,04, a cent more than the
        // line. The remainder is expected by subtraction instead: 203 − 102 = 101.
        discounted.desconto = QStringLiteral("10");
        discounted.descontoCobrado = QStringLiteral("10");
        QTest::newRow("1 of 2 × 1,13 at 10 %") << QList<LinhaPos>{discounted} << QList<Press>{{0, 1}} << true << qint64(102) << qint64(101)
                                               << QList<double>{1};
    }

    void selection()
    {
        QFETCH(QList<LinhaPos>, lines);
        QFETCH(QList<Press>, presses);
        QFETCH(bool, canContinue);
        QFETCH(qint64, chosenTotal);
        QFETCH(qint64, remaining);
        QFETCH(QList<double>, returned);

        PosPartialCloseSelection selection(lines);
        for (const auto &[index, delta] : std::as_const(presses)) {
            selection.change(index, delta);
        }
        QCOMPARE(selection.canContinue(), canContinue);
        QCOMPARE(selection.chosenCents(), chosenTotal);
        QCOMPARE(selection.remainingCents(), remaining);
        const QList<PosPartialCloseLine> chosen = selection.selectedLines();
        QList<double> quantities;
        for (const PosPartialCloseLine &picked : chosen) {
            quantities.append(picked.quantity);
            QVERIFY(picked.quantity <= picked.ticketQuantity);
        }
        // The quantities used, 1, 1.5 and 2, are exact in binary, so comparing doubles directly is
        // sound here.
        QCOMPARE(quantities, returned);
    }

    // The page pushes the selector; a partial selection then pays in parts.
    void partialSelectionPaysInParts()
    {
        PaymentHarness h;
        h.open(h.args());
        QTRY_VERIFY(h.seriesSettled());
        h.click(QStringLiteral("payment-partial"));
        PosPartialCloseScreen *selector = nullptr;
        QTRY_VERIFY((selector = h.window.findChild<PosPartialCloseScreen *>()));
        // Attached before the first tap, so the model's signals and indexes are checked while the
        // selection changes.
        attachModelTester(selector->model());
        auto *continueButton = selector->findChild<QPushButton *>(QStringLiteral("partial-continue"));
        QVERIFY(!continueButton->isEnabled());
        // tapLine needs the geometry of a shown list, so the click waits for the view.
        QTRY_VERIFY(selector->view()->isVisible());
        // One of the two units of the first line is chosen: 5,00 of a 25,00 ticket, leaving 20,00.
        tapLine(selector->view(), 0, +1);
        QCOMPARE(selector->findChild<QLabel *>(QStringLiteral("partial-selected"))->text(), QStringLiteral("5,00 €"));
        QCOMPARE(selector->findChild<QLabel *>(QStringLiteral("partial-remaining"))->text(), QStringLiteral("20,00 €"));
        QCOMPARE(selector->findChild<QLabel *>(QStringLiteral("partial-line-count"))->text(), QStringLiteral("1"));
        QVERIFY(continueButton->isEnabled());
        QTest::mouseClick(continueButton, Qt::LeftButton);

        QTRY_COMPARE(h.display(), QStringLiteral("5,00"));
        QVERIFY(h.page->findChild<ClassicButton *>(QStringLiteral("payment-partial"))->isSelected());
        // Typing 2 replaces the 5,00 offered. As 2,00 does not cover the amount, the insert button
        // records it as a part, offers the remaining 3,00 and leaves the page open.
        h.click(QStringLiteral("payment-key-2"));
        h.click(QStringLiteral("payment-insert-close"));
        QTRY_COMPARE(h.display(), QStringLiteral("3,00"));
        QCOMPARE(h.state()->paymentParts().size(), 1);
        QVERIFY(!h.watch->done);
        // The rest typed closes, as on a whole close: the part paid last is one of its payments.
        h.click(QStringLiteral("payment-insert-close"));
        QTRY_VERIFY(h.watch->done);
        const auto request = h.request();
        QVERIFY(request);
        // The request carries amounts with a decimal point, unlike the comma on the display, and
        // its amount is the chosen 5.00, not the ticket's total.
        QCOMPARE(request->amount, QStringLiteral("5.00"));
        QCOMPARE(request->paymentParts,
                 (QList<PosInvoicePaymentPart>{{"N", "Numerário", "2.00"}, {"N", "Numerário", "3.00"}}));
        QCOMPARE(request->partialLines.size(), 1);
        // The line holds both the quantity being paid and the ticket's own, so one unit of two can
        // be told from a whole line.
        QCOMPARE(request->partialLines.constFirst().quantity, 1.0);
        QCOMPARE(request->partialLines.constFirst().ticketQuantity, 2.0);
    }

    // The earlier choice is put straight into the payment state, then the selector is opened and
    // left by its back button. Only continuing may replace the choice, so the one line and its
    // 5,00 must still be there.
    void goingBackKeepsTheEarlierSelection()
    {
        PaymentHarness h;
        h.open(h.args());
        QTRY_VERIFY(h.seriesSettled());
        h.state()->selectPartialLines({PosPartialCloseLine::fromLinha(h.args().lines.at(2), 1)});
        h.click(QStringLiteral("payment-partial"));
        PosPartialCloseScreen *selector = nullptr;
        QTRY_VERIFY((selector = h.window.findChild<PosPartialCloseScreen *>()));
        QTest::mouseClick(selector->findChild<QPushButton *>(QStringLiteral("partial-back")), Qt::LeftButton);
        // The page is visible again only after the selector has gone, so the state is read once
        // the return is complete.
        QTRY_VERIFY(h.page->isVisible());
        QCOMPARE(h.state()->partialLines().size(), 1);
        QCOMPARE(h.display(), QStringLiteral("5,00"));
    }
};

QTEST_MAIN(TestPartialCloseSelector)
#include "tst_partial_close_selector.moc"
