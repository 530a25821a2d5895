/*
 * Plays a cashier's steps on the payment page and checks what is shown, what is refused and the
 * request that comes out. The tests share fake plugins that init() resets, and each opens its own
 * PaymentHarness, whose standard bill is 25,00. The closing tests run lists of text steps through
 * runStep, which waits for the document series to settle after each press, and then read the
 * request once the harness reports it done. The remaining tests look at labels, rectangles and
 * painted lines, where a layout change has to be waited for before anything is measured.
 */
#include "core/texts/pos_locale_controller.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/sale/payment/classic_payment_summary_line_delegate.h"
#include "pos/sale/payment/classic_payment_summary_lines.h"
#include "pos/sale/payment/classic_payment_summary_lines_view.h"

#include "fake_plugins.h"
#include "payment_screen_harness.h"
#include "pos_test_environment.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>


namespace {
// Amounts here are written as the request carries them, with a point and two decimals ("25.00"),
// while the display steps use the comma ("25,00"). fromUtf8 keeps the accents of names such as
// "Numerário".
PosInvoicePaymentPart part(const char *type, const char *method, const char *amount)
{
    return PosInvoicePaymentPart{QString::fromUtf8(type), QString::fromUtf8(method), QString::fromUtf8(amount)};
}

// Runs one operator step: a key ("key:1"), a method ("method:M"), a document type
// ("type:TL"), "forecast", "close", a tap on a recorded part ("part:0"), a credit-note
// field ("original:VB", "originalSeries:A", "originalNumber:7", "reason:..."), or a check
// of the amount display ("display=15,00") or of the snack bar ("snack=...").
void runStep(PaymentHarness &h, const QString &step)
{
    // Takes everything after the first colon, so "key:," gives the comma key. The two checks below
    // cut after their "=" instead, because a snack text may hold a colon itself, as "Tipo de
    // documento: Obrigatório" does.
    const QString arg = step.section(QLatin1Char(':'), 1);
    if (step.startsWith(u"display=")) {
        // Compared at once: the step before has already waited for the page to settle.
        QCOMPARE(h.display(), step.mid(8));
        return;
    }
    if (step.startsWith(u"snack=")) {
        // Retried, since the snack bar may show its message a little after the press.
        QTRY_COMPARE(h.snack(), step.mid(6));
        return;
    }
    if (step.startsWith(u"key:")) {
        h.click(QStringLiteral("payment-key-") + arg);
    } else if (step.startsWith(u"method:")) {
        h.click(QStringLiteral("payment-method-") + arg);
    } else if (step.startsWith(u"type:")) {
        h.click(QStringLiteral("payment-doctype-") + arg);
    } else if (step == u"forecast") {
        h.click(QStringLiteral("payment-forecast"));
    } else if (step == u"close") {
        h.click(QStringLiteral("payment-insert-close"));
    } else if (step.startsWith(u"part:")) {
        h.click(QStringLiteral("payment-part-") + arg);
    } else if (step.startsWith(u"original:")) {
        auto *box = h.page->findChild<QComboBox *>(QStringLiteral("credit-note-original-type"));
        // A failed check returns from runStep alone, not from the test, so a caller that must stop
        // has to ask currentTestFailed().
        QVERIFY(box && box->isVisible());
        const int index = box->findData(arg);
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand to stand for the tap.
        Q_EMIT box->activated(index);
    } else if (step.startsWith(u"originalSeries:")) {
        h.type(QStringLiteral("credit-note-original-series"), arg);
    } else if (step.startsWith(u"originalNumber:")) {
        h.type(QStringLiteral("credit-note-original-number"), arg);
    } else if (step.startsWith(u"reason:")) {
        h.type(QStringLiteral("credit-note-reason"), arg);
    } else {
        // A misspelt step fails the row instead of being skipped without notice.
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
    // Pressing on before the series is settled would make the next step depend on timing. The
    // event pass after it delivers what is still queued.
    QTRY_VERIFY(h.seriesSettled());
    QCoreApplication::processEvents();
}
} // namespace

class TestClassicPaymentScreen : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

private Q_SLOTS:
    void initTestCase()
    {
        // Done once for the whole run, before a harness is opened.
        FakeBackend::trustTestCertificateAuthority();
        // Registers the request with Qt's meta-type system, which is what lets a type travel in
        // queued signals.
        qRegisterMetaType<ClassicPaymentRequest>();
    }

    void init()
    {
        resetPosTestEnvironment(m_fakes);
        // The expected texts depend on this locale: the decimal comma and the Portuguese messages.
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
    }

    // Each row lists the steps and the request they must end in. The bill is 25,00 throughout, and
    // a "close" that does not cover it records a part and leaves the page open.
    void closeRequest_data()
    {
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("documentType");
        QTest::addColumn<QString>("paymentType");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QList<PosInvoicePaymentPart>>("parts");

        QTest::newRow("initial total in cash: one cash part of the total")
            << false << QStringList{"close"} << "FS" << "N" << "25.00"
            << QList<PosInvoicePaymentPart>{part("N", "Numerário", "25.00")};
        // The first close records 10 in cash and shows the rest, 25 - 10 = 15. The second covers
        // it on Multibanco. The payment type stays N although M was chosen last, and the amount is
        // the sum of both parts.
        QTest::newRow("10 recorded, rest on Multibanco")
            << false << QStringList{"key:1", "key:0", "close", "display=15,00", "method:M", "close"} << "FS" << "N"
            << "25.00" << QList<PosInvoicePaymentPart>{part("N", "Numerário", "10.00"), part("M", "Multibanco", "15.00")};
        // The part and the amount both stay at 30.00 and are not cut down to the bill of 25.
        QTest::newRow("30 in cash is sent as typed for the change")
            << false << QStringList{"key:3", "key:0", "close"} << "FS" << "N" << "30.00"
            << QList<PosInvoicePaymentPart>{part("N", "Numerário", "30.00")};
        // C leaves the display empty. Closing then sends the full 25.00 on the chosen method with
        // an empty parts list, unlike the first row, where the untouched display gives one part.
        QTest::newRow("C closes with the whole total and no part")
            << false << QStringList{"method:V", "key:C", "display=", "close"} << "FS" << "V" << "25.00"
            << QList<PosInvoicePaymentPart>{};
        // T. Entrega sets the display to zero. Choosing a payment method afterwards undoes it: the
        // total is back on the display and the document is FS again.
        QTest::newRow("T. Entrega then Cheque returns to the terminal type")
            << false << QStringList{"type:TL", "display=0,00", "method:C", "display=25,00", "close"} << "FS" << "C"
            << "25.00" << QList<PosInvoicePaymentPart>{part("C", "Cheque", "25.00")};
        // The 10 already recorded must not survive the change of type: no part is sent and the
        // amount is 0.00.
        QTest::newRow("T. Entrega drops recorded parts and pays nothing")
            << false << QStringList{"key:1", "key:0", "close", "type:TL", "close"} << "TL" << "N" << "0.00"
            << QList<PosInvoicePaymentPart>{};
        // The forecast overrides the Multibanco chosen before it: the request goes out with N and
        // nothing paid.
        QTest::newRow("Previsão pays nothing")
            << false << QStringList{"method:M", "forecast", "close"} << "VM" << "N" << "0.00"
            << QList<PosInvoicePaymentPart>{};
        // Eleven digits and the comma fill the twelve characters, so the last key, 5, is ignored.
        // The comma left at the end still reads as a whole number, 12345678911.00.
        QTest::newRow("twelve characters at most")
            << false
            << QStringList{"key:1", "key:2", "key:3", "key:4", "key:5", "key:6", "key:7", "key:8", "key:9", "key:1",
                           "key:1", "key:,", "key:5", "display=12345678911,", "close"}
            << "FS" << "N" << "12345678911.00" << QList<PosInvoicePaymentPart>{part("N", "Numerário", "12345678911.00")};
        // The 7 would be a third decimal and is ignored, leaving 1,25. The rest is 25 - 1.25 =
        // 23.75, and the two cash parts stay separate instead of being added up.
        QTest::newRow("two decimals at most")
            << false << QStringList{"key:1", "key:,", "key:2", "key:5", "key:7", "display=1,25", "close",
                                    "display=23,75", "close"}
            << "FS" << "N" << "25.00"
            << QList<PosInvoicePaymentPart>{part("N", "Numerário", "1.25"), part("N", "Numerário", "23.75")};
        // Removing the only part puts the whole bill back to be paid, so after C the close behaves
        // as with nothing recorded: 25.00 and no part.
        QTest::newRow("tapping a part removes it")
            << false << QStringList{"key:1", "key:0", "close", "part:0", "key:C", "close"} << "FS" << "N" << "25.00"
            << QList<PosInvoicePaymentPart>{};
        // Each refused close names the first field still missing and keeps what is already filled
        // in, so the steps advance one field at a time until the fourth lets the note through.
        QTest::newRow("credit note asks for its four fields in order")
            << true
            << QStringList{"type:DB",           "close",
                           "snack=Tipo de documento: Obrigatório",
                           "original:VB",       "close",
                           "snack=Indique a série da fatura original.",
                           "originalSeries:A",  "close",
                           "snack=Indique o número da fatura original.",
                           "originalNumber:7",  "close",
                           "snack=Indique o motivo da nota de crédito.",
                           "reason:Devolvido",  "close"}
            << "DB" << "N" << "25.00" << QList<PosInvoicePaymentPart>{part("N", "Numerário", "25.00")};
    }

    void closeRequest()
    {
        QFETCH(bool, withCustomer);
        QFETCH(QStringList, steps);
        QFETCH(QString, documentType);
        QFETCH(QString, paymentType);
        QFETCH(QString, amount);
        QFETCH(QList<PosInvoicePaymentPart>, parts);

        PaymentHarness h;
        // The harness gives a complete set of arguments, and a row changes only what it is about.
        ClassicPaymentScreenArgs args = h.args();
        // This flag also marks the credit-note row: the original-document fields below are
        // expected to be filled exactly when it is set.
        if (withCustomer) {
            args.customerAttached = true;
            args.entityCode = QStringLiteral("321");
            args.customerName = QStringLiteral("Ana Lopes");
            args.taxId = QStringLiteral("123456789");
        }
        h.open(args);
        // The first step must not run before the series is there, as runStep waits only after its
        // own press.
        QTRY_VERIFY(h.seriesSettled());
        QCOMPARE(h.display(), QStringLiteral("25,00"));
        for (const QString &step : std::as_const(steps)) {
            runStep(h, step);
            // Stops at the first failed step, so later steps do not add errors that merely follow
            // from it.
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        // The request arrives through the event loop, so it is waited for before it is read.
        QTRY_VERIFY(h.watch->done);
        const auto request = h.request();
        QVERIFY(request);
        QCOMPARE(request->documentType, documentType);
        QCOMPARE(request->paymentType, paymentType);
        QCOMPARE(request->amount, amount);
        QCOMPARE(request->paymentParts, parts);
        QCOMPARE(request->series, QStringLiteral("A"));
        // Compared with the arguments and not with a literal, so the same line serves rows with
        // and without a customer.
        QCOMPARE(request->taxId, args.taxId);
        QCOMPARE(request->customerName, args.customerName);
        QCOMPARE(request->entityCode, withCustomer ? QStringLiteral("321") : QString());
        QCOMPARE(request->originalDocumentType, withCustomer ? QStringLiteral("VB") : QString());
        QCOMPARE(request->originalNumber, withCustomer ? QStringLiteral("7") : QString());
        QCOMPARE(request->creditReason, withCustomer ? QStringLiteral("Devolvido") : QString());
        // A close of the whole bill names no lines, and the partial close below names the ones it
        // pays.
        QVERIFY(request->partialLines.isEmpty());
    }

    // A partial close carries its method and amount as a whole close does: they are what the
    // paper prints beside "Forma" and what the back end stores as the payment.
    void partialCloseCarriesItsPayment_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QList<PosInvoicePaymentPart>>("parts");
        // The part being paid is one of the two Bicas, 10,00 / 2 = 5,00, and the display must open
        // on that and not on the bill's 25,00.
        QTest::newRow("cash as shown") << QStringList{"display=5,00", "close"} << "5.00"
                                       << QList<PosInvoicePaymentPart>{part("N", "Numerário", "5.00")};
        QTest::newRow("card") << QStringList{"method:M", "close"} << "5.00"
                              << QList<PosInvoicePaymentPart>{part("M", "Multibanco", "5.00")};
        // Cash above the part is kept as typed, 10.00 on 5.00, just as on a whole close.
        QTest::newRow("cash handed over above the part") << QStringList{"key:1", "key:0", "close"} << "10.00"
                                                         << QList<PosInvoicePaymentPart>{part("N", "Numerário", "10.00")};
        // A part of the bill can be split as well: 2 in cash leaves 5 - 2 = 3 for Visa, and the
        // amount is the sum, 5.00.
        QTest::newRow("two parts") << QStringList{"key:2", "close", "display=3,00", "method:V", "close"} << "5.00"
                                   << QList<PosInvoicePaymentPart>{part("N", "Numerário", "2.00"),
                                                                   part("V", "Visa", "3.00")};
    }
    void partialCloseCarriesItsPayment()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, amount);
        QFETCH(QList<PosInvoicePaymentPart>, parts);
        PaymentHarness h;
        ClassicPaymentScreenArgs args = h.args();
        // Takes quantity 1 of the first line, which holds 2. It is set before open() so that the
        // page starts as a partial close.
        args.partialLines = {PosPartialCloseLine::fromLinha(args.lines.at(0), 1)};
        h.open(args);
        QTRY_VERIFY(h.seriesSettled());
        for (const QString &step : std::as_const(steps)) {
            runStep(h, step);
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        QTRY_VERIFY(h.watch->done);
        const auto request = h.request();
        QVERIFY(request);
        QCOMPARE(request->partialLines.size(), 1);
        QCOMPARE(request->amount, amount);
        QCOMPARE(request->paymentParts, parts);
    }

    // The steps only prepare the page. The close that must be refused is pressed by the test
    // itself, and what was typed has to stay on the display for the cashier to correct.
    void refusedPress_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("displayAfter");

        // The same 30 that is accepted in cash is refused on a card, where there is no change to
        // give back.
        QTest::newRow("30 on Multibanco is more than the bill")
            << QStringList{"method:M", "key:3", "key:0"} << "Valor superior ao que falta pagar." << "30";
        // "0," does read as a number, but as zero, so the message asks for an amount and not for a
        // number.
        QTest::newRow("0, is no amount") << QStringList{"key:0", "key:,"} << "Indique o valor do pagamento." << "0,";
        // The keypad refuses what the amount reader refuses, never a dropped key's other amount.
        QTest::newRow("12,3,4 is no number") << QStringList{"key:1", "key:2", "key:,", "key:3", "key:,", "key:4"}
                                             << "Escreva um número, por exemplo 12,50." << "12,3,4";
        // C empties the display, and the first comma then puts a 0 in front of itself, which gives
        // "0,,5" and not ",,5".
        QTest::newRow("0,,5 is no number") << QStringList{"key:C", "key:,", "key:,", "key:5"}
                                           << "Escreva um número, por exemplo 12,50." << "0,,5";
        // The total on the display is valid here; it is the missing customer that stops the close.
        QTest::newRow("Fac/Rec without customer")
            << QStringList{"type:RC"} << "Cliente: Obrigatório" << "25,00";
    }

    void refusedPress()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, message);
        QFETCH(QString, displayAfter);

        PaymentHarness h;
        h.open(h.args());
        QTRY_VERIFY(h.seriesSettled());
        for (const QString &step : std::as_const(steps)) {
            runStep(h, step);
        }
        runStep(h, QStringLiteral("close"));
        QTRY_COMPARE(h.snack(), message);
        QCOMPARE(h.display(), displayAfter);
        // A refusal must leave no trace: no part recorded and no request sent.
        QVERIFY(h.state()->paymentParts().isEmpty());
        QVERIFY(!h.watch->done);
    }

    // What the cashier reads: what is still due, the change once cash exceeds it, and the
    // lines being paid (only the chosen ones on a partial close).
    void dueChangeAndLinesOnScreen()
    {
        PaymentHarness h;
        h.open(h.args());
        QTRY_VERIFY(h.seriesSettled());
        // Looks the label up by its object name at each call, so the text read is the one on the
        // page at that moment.
        const auto shown = [&](const QString &name) { return h.page->findChild<ClassicLabel *>(name); };
        QCOMPARE(shown(QStringLiteral("payment-remaining"))->text(), QStringLiteral("25,00"));
        QVERIFY(!shown(QStringLiteral("payment-change"))->isVisible());

        // C clears the total first, then 5 and 0 make 50, so the change is 50 - 25 = 25,00.
        for (const QString &key : {QStringLiteral("C"), QStringLiteral("5"), QStringLiteral("0")}) {
            h.click(QStringLiteral("payment-key-") + key);
        }
        QCOMPARE(h.display(), QStringLiteral("50"));
        QTRY_VERIFY(shown(QStringLiteral("payment-change"))->isVisible());
        QCOMPARE(shown(QStringLiteral("payment-change"))->text(), QStringLiteral("25,00 €"));
        QVERIFY(shown(QStringLiteral("payment-change-caption"))->isVisible());
        // Typing alone pays nothing: the amount due stays at 25,00 until a close records it.
        QCOMPARE(shown(QStringLiteral("payment-remaining"))->text(), QStringLiteral("25,00"));

        // A card never gives change.
        h.click(QStringLiteral("payment-method-M"));
        QTRY_VERIFY(!shown(QStringLiteral("payment-change"))->isVisible());

        // Joins a line's cells as quantity, description, percent and value. An empty percent shows
        // as "||". If the view is not found the list is empty, so the comparison fails instead of
        // crashing.
        const auto lineTexts = [&] {
            auto *view = h.page->findChild<ClassicPaymentSummaryLinesView *>(QStringLiteral("payment-lines"));
            QStringList out;
            for (int row = 0; view && row < view->lines()->rowCount(); ++row) {
                out << view->lines()->cells(row).join(QLatin1Char('|'));
            }
            return out;
        };
        QCOMPARE(lineTexts(), (QStringList{"2|Bica||10,00", "1|Tosta||10,00", "1|Sumo||5,00"}));
        // Switches the open page to a partial close of one Bica. The lines and the amount due must
        // both follow, from three lines and 25,00 to one line and 5,00.
        h.state()->selectPartialLines({PosPartialCloseLine::fromLinha(h.args().lines.at(0), 1)});
        QTRY_COMPARE(lineTexts(), (QStringList{"1|Bica||5,00"}));
        QCOMPARE(shown(QStringLiteral("payment-remaining"))->text(), QStringLiteral("5,00"));
    }

    void elementsStandAtTheirRectangles_data()
    {
        // Multiplies the base size of 970 x 600, at which one design unit is one pixel.
        QTest::addColumn<int>("factor");
        QTest::newRow("970 x 600") << 1;
        QTest::newRow("twice that size") << 2;
    }

    void elementsStandAtTheirRectangles()
    {
        QFETCH(int, factor);
        PaymentHarness h;
        h.open(h.args());
        h.window.resize(970 * factor, 600 * factor);
        // The resize takes effect through the event loop, and geometry read before it would still
        // be the old one.
        QTRY_COMPARE(h.page->canvas()->size(), QSize(970 * factor, 600 * factor));
        // Rectangles in design units, as x, y, width and height.
        const QList<std::pair<QString, QRect>> expected{
            {QStringLiteral("payment-doctype-FS"), QRect(480, 14, 75, 25)},
            {QStringLiteral("payment-doctype-RC"), QRect(880, 14, 75, 25)},
            {QStringLiteral("payment-method-M"), QRect(720, 44, 75, 25)},
            {QStringLiteral("payment-amount-display"), QRect(760, 120, 175, 25)},
            {QStringLiteral("payment-key-,"), QRect(880, 305, 55, 45)},
            {QStringLiteral("payment-insert-close"), QRect(760, 355, 175, 45)},
            {QStringLiteral("payment-back"), QRect(284, 20, 175, 45)},
            {QStringLiteral("payment-summary"), QRect(14, 194, 250, 326)},
        };
        for (const auto &[name, design] : expected) {
            auto *widget = h.page->findChild<QWidget *>(name);
            QVERIFY2(widget, qPrintable(name));
            // Scales the corner and the size apart, because a QRect's right edge is left + width -
            // 1 and scaling both corners would come out a pixel short. At factor 2 payment-back
            // goes from (284, 20, 175, 45) to (568, 40, 350, 90).
            const QRect scaled(design.topLeft() * factor, design.size() * factor);
            QCOMPARE(widget->geometry(), scaled);
        }
    }

    // A new scale paints the lines at their new size in place: the rows are not made again, so
    // a long ticket is laid out once; each row stands as tall as its wrapped description.
    void linesFollowTheScaleInPlace()
    {
        PaymentHarness h;
        ClassicPaymentScreenArgs args = h.args();
        // Long enough to wrap in its cell, while the other two lines stay short for comparison.
        args.lines[1].descricao = QStringLiteral("Tosta mista de fiambre e queijo com pão caseiro torrado");
        h.open(args);
        QTRY_COMPARE(h.page->canvas()->size(), QSize(1000, 640));
        auto *view = h.page->findChild<ClassicPaymentSummaryLinesView *>(QStringLiteral("payment-lines"));
        QVERIFY(view);
        QCOMPARE(view->lines()->rowCount(), 3);
        // Attached after the first layout, so it counts only resets caused by the new scale.
        QSignalSpy remade(view->lines(), &QAbstractItemModel::modelReset);
        // Twice 970 x 600, which gives a scale of exactly 2.
        h.window.resize(1940, 1200);
        QTRY_COMPARE(h.page->canvas()->scale(), 2.0);
        QCOMPARE(remade.count(), 0);
        const QFont expected = ClassicCanvas::font(h.page->canvas(), 12, false);
        QCOMPARE(view->lineDelegate()->font().pixelSize(), expected.pixelSize());
        // The view reaches its new width in a later layout pass. The row heights depend on that
        // width through the wrapping, so they are measured after it.
        QTRY_COMPARE(view->width(), view->parentWidget()->width());
        const QFontMetrics metrics(view->lineDelegate()->font());
        // Carries the expected top of the next row: rows must follow each other from 0 with no gap
        // or overlap.
        int bottom = 0;
        for (int row = 0; row < 3; ++row) {
            const QModelIndex index = view->lines()->index(row);
            const QRect shown = view->visualRect(index);
            QCOMPARE(shown.top(), bottom);
            // QRect::bottom() is the last row of pixels inside, so the next row starts one below
            // it.
            bottom = shown.bottom() + 1;
            const QList<QRect> cells = view->lineDelegate()->cellRects(shown, index);
            QCOMPARE(cells.size(), 4);
            // 68 pixels at scale 2, that is 34 design units.
            QCOMPARE(cells.first().width(), 68);
            QVERIFY(cells.last().right() <= view->width());
            // The long description takes more than one line of text, the others one.
            QCOMPARE(shown.height() > 2 * metrics.height(), row == 1);
        }
        // The view is as tall as its rows: the column around it scrolls, not the view.
        QCOMPARE(view->height(), bottom);
    }

    // Each row is painted in its cells: text where a cell has one, nothing where the "%" is empty.
    void linesArePaintedInTheirCells()
    {
        PaymentHarness h;
        h.open(h.args());
        QTRY_COMPARE(h.page->canvas()->size(), QSize(1000, 640));
        auto *view = h.page->findChild<ClassicPaymentSummaryLinesView *>(QStringLiteral("payment-lines"));
        QVERIFY(view);
        // The rows must be laid out before the view is grabbed, or there would be nothing in the
        // picture to measure.
        QTRY_VERIFY(view->height() > 0);
        const QImage shot = view->grab().toImage();
        // Counts dark, non-transparent pixels in a cell, with a grey value below 140 taken as
        // text. The edges are inclusive, as right() and bottom() lie inside the rectangle, and a
        // cell of width 0 counts nothing because its right() is left() - 1.
        const auto inked = [&](const QRect &cell) {
            int out = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                for (int x = cell.left(); x <= cell.right(); ++x) {
                    const QColor pixel = shot.pixelColor(x, y);
                    out += pixel.alpha() > 0 && qGray(pixel.rgb()) < 140 ? 1 : 0;
                }
            }
            return out;
        };
        const QModelIndex first = view->lines()->index(0);
        QCOMPARE(view->lines()->cells(0), (QStringList{"2", "Bica", "", "10,00"}));
        const QList<QRect> cells = view->lineDelegate()->cellRects(view->visualRect(first), first);
        QVERIFY(inked(cells.at(0)) > 0);
        QVERIFY(inked(cells.at(1)) > 0);
        // An empty percent takes no room at all, so nothing can be painted there.
        QCOMPARE(cells.at(2).width(), 0);
        QVERIFY(inked(cells.at(3)) > 0);
        // The value stands at the row's right edge, as a right-aligned cell.
        QVERIFY(inked(QRect(cells.at(3).right() - 3, cells.at(3).top(), 4, cells.at(3).height())) > 0);
    }
};

QTEST_MAIN(TestClassicPaymentScreen)
#include "tst_classic_payment_screen.moc"
