// A sale is charged and printed exactly as the cashier saw it: taps that land while the close
// runs never reach the ticket, a discount shows on the document, an order-card terminal
// closes nothing without a card, and the back end's reasons reach the cashier. Real sale
// widgets against the sample back end in-process.
#include "core/texts/pos_locale_controller.h"
#include "platform/ui/input_barrier.h"
#include "platform/ui/snack_bar.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/documents/preview/pos_invoice_preview_screen.h"
#include "pos/models/pos_numbers.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/close/classic_close_read_back.h"
#include "pos/sale/payment/classic_payment_screen.h"
#include "pos/sale/payment/classic_payment_state.h"

#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "sale_window.h"
#include "sample_sale.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <chrono>


namespace {

// The counter's open ticket of company "x" after three more taps, on the payment page.
struct ClosingSale
{
    SampleSale sale;
    SaleWindow w{sale, PosTerminal::restaurante};
    QStringList otherTables; // open lines of every other table before the close
    qint64 shownTotal = 0;
    QStringList shownLines;

    // Fails the test (and leaves the page closed) when the sale cannot get that far.
    bool openPayment()
    {
        if (!KivoTest::waitFor([&] { return !w.workspace->isBusy() && !w.workspace->ticket().talao().isEmpty(); },
                             10000)) {
            return false;
        }
        for (const char *reference : {"BEB001", "BEB002", "BEB001"}) {
            if (!KivoTest::waitFor([&] { return w.tile(QString::fromLatin1(reference)) != nullptr; }, 5000)) {
                return false;
            }
            QTest::mouseClick(w.tile(QString::fromLatin1(reference)), Qt::LeftButton);
        }
        if (!KivoTest::waitFor([&] { return sale.ticketLines(QStringLiteral("0")).size() == 5
                                              && w.workspace->ticket().pendingRequests() == 0
                                              && !w.workspace->isBusy(); },
                             10000)) {
            return false;
        }
        for (const QString &line : sale.openLines()) {
            if (!line.startsWith(QStringLiteral("0:"))) {
                otherTables << line;
            }
        }
        w.tap(QStringLiteral("key-close"));
        if (!KivoTest::waitFor([&] { return payment() && closeButton() && closeButton()->isVisible()
                                              && !payment()->state()->document().seriesLoading(); },
                             10000)) {
            return false;
        }
        shownTotal = payment()->state()->currentTotalCents();
        shownLines = sale.ticketLines(QStringLiteral("0"));
        return true;
    }

    ClassicPaymentScreen *payment() const { return w.top<ClassicPaymentScreen>(); }
    QAbstractButton *closeButton() const
    {
        return payment() ? payment()->findChild<QAbstractButton *>(QStringLiteral("payment-insert-close")) : nullptr;
    }
    PosInvoicePreviewScreen *preview() const { return w.top<PosInvoicePreviewScreen>(); }
};

qint64 cents(const QString &text)
{
    return PosNumbers::moneyCents(text);
}

} // namespace

class TestClassicSaleExactness : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(20));
        PosLocaleController::useConfiguredCode(std::nullopt);
    }
    void cleanup() { ClassicCloseTimings::setForTesting(std::nullopt); }

    // What reaches the sale screen between the payment page's answer and the end of the close
    // is dropped: one document, as shown and paid, and no line left on any ticket.
    void tapsDuringTheClose_data()
    {
        QTest::addColumn<QString>("during");
        QTest::newRow("payment button twice, the second tap lands on a tile") << "double";
        QTest::newRow("tile tapped at once and while the close runs") << "tile";
        QTest::newRow("keys while the close runs") << "key";
    }
    void tapsDuringTheClose()
    {
        QFETCH(QString, during);
        ClosingSale s;
        QVERIFY(s.openPayment());
        const int insertsBefore = s.sale.inserts().size();
        s.sale.backend.delayReplies(120); // the close takes a while, as on a real network
        QPointer<QAbstractButton> close = s.closeButton();
        QTest::mouseClick(close, Qt::LeftButton);
        if (during == u"double") {
            if (close && close->isVisible()) {
                QTest::mouseClick(close, Qt::LeftButton);
            }
            // 100 ms later the finger is on the tile that was under the button.
            QTimer::singleShot(100, s.w.workspace.data(), [&s] {
                if (ClassicArticleButton *tile = s.w.tile(QStringLiteral("BEB003"))) {
                    QTest::mouseClick(tile, Qt::LeftButton);
                }
            });
        } else if (during == u"tile") {
            QTRY_VERIFY(s.w.tile(QStringLiteral("BEB003"))); // the sale screen is back
            QTest::mouseClick(s.w.tile(QStringLiteral("BEB003")), Qt::LeftButton);
            QTRY_VERIFY(s.w.workspace->isBusy());
            QVERIFY(s.w.window.findChild<InputBarrier *>());
            QTest::mouseClick(s.w.tile(QStringLiteral("BEB003")), Qt::LeftButton);
        } else {
            QTRY_VERIFY(s.w.workspace->isBusy());
            // A scanner typing into "Ref." while the close runs...
            auto *reference = s.w.workspace->findChild<QLineEdit *>(QStringLiteral("reference-input"));
            QVERIFY(reference);
            QTest::keyClicks(reference, QStringLiteral("BEB003"));
            QTest::keyClick(reference, Qt::Key_Return);
            // ...and a command reaching the workspace however it came.
            s.w.workspace->screen()->keypad()->setReference(QStringLiteral("BEB003"));
            s.w.workspace->screen()->inputs().onAction(QStringLiteral("Inserir referência"),
                                                       s.w.workspace->screen()->keypad(), QStringLiteral("00"));
        }
        QTRY_VERIFY2_WITH_TIMEOUT(s.preview(), qPrintable(s.w.workspace->message().value_or(QString())), 15000);

        QCOMPARE(s.sale.inserts().size(), insertsBefore); // nothing reached the back end
        QCOMPARE(s.sale.issuedDocuments().size(), 1);
        QCOMPARE(cents(s.sale.issuedTotals().constFirst()), s.shownTotal);
        QCOMPARE(s.sale.openLines(), s.otherTables);
        const PosInvoice invoice = s.preview()->invoice();
        QCOMPARE(cents(invoice.total), s.shownTotal);
        QVERIFY(!invoice.paidTotal);
        QVERIFY(!s.preview()->findChild<QLabel *>(QStringLiteral("preview-total-mismatch")));
        qint64 lines = 0;
        for (const PosInvoiceItem &item : invoice.items) {
            lines += cents(item.lineTotal);
        }
        QCOMPARE(lines, s.shownTotal);
        qint64 taxed = 0;
        for (const PosInvoiceTaxSummary &row : invoice.taxSummary) {
            taxed += cents(row.taxableBase) + cents(row.taxAmount);
        }
        QCOMPARE(taxed, s.shownTotal); // no tax row for an article that is not on the paper
        QVERIFY(invoice.payment && invoice.payment->status == u"Totalmente pago");
        QVERIFY(!s.w.window.findChild<InputBarrier *>()); // the preview takes taps again
    }

    // "Descontos %" 10 and "Efectua" on the payment page: the page shows what was taken off, as
    // the paper will, and the box is back at 0; the document's lines, their discounts and the total add up.
    void discountedSaleAddsUp()
    {
        ClosingSale s;
        QVERIFY(s.openPayment());
        ClassicPaymentScreen *payment = s.payment();
        auto *percent = payment->findChild<QLineEdit *>(QStringLiteral("discount-percent"));
        QVERIFY(percent);
        percent->selectAll();
        QTest::keyClicks(percent, QStringLiteral("10"));
        QTest::mouseClick(payment->findChild<QAbstractButton *>(QStringLiteral("discount-execute")), Qt::LeftButton);
        const qint64 gross = s.shownTotal;
        const qint64 net = gross - (gross + 5) / 10; // 10 % off every line, rounded per line below
        QTRY_VERIFY(payment->state()->currentTotalCents() < gross && !payment->state()->extras().discountRunning());
        QVERIFY(qAbs(payment->state()->currentTotalCents() - net) <= 5);
        QCOMPARE(percent->text(), QStringLiteral("0")); // ready for another discount
        auto *taken = payment->findChild<QLabel *>(QStringLiteral("payment-summary-discount-amount"));
        QVERIFY(taken);
        // Tax included as the prices are, so it is what the charge fell by, and the paper's figure.
        QTRY_VERIFY(!taken->text().isEmpty());
        const qint64 shownDiscount = cents(taken->text());
        const qint64 charged = payment->state()->currentTotalCents();
        QCOMPARE(shownDiscount, gross - charged);

        QTRY_VERIFY(s.closeButton() && s.closeButton()->isVisible());
        QTest::mouseClick(s.closeButton(), Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(s.preview(), qPrintable(s.w.workspace->message().value_or(QString())), 15000);
        const PosInvoice invoice = s.preview()->invoice();
        QCOMPARE(cents(invoice.total), charged);
        QCOMPARE(cents(invoice.discounts), shownDiscount);
        QCOMPARE(cents(invoice.grossSubtotal) - cents(invoice.discounts), charged);
        // A general discount has its own row, as typed; the lines keep their prices.
        QCOMPARE(invoice.generalDiscount, QStringLiteral("10 %"));
        QCOMPARE(cents(invoice.generalDiscountAmount), shownDiscount);
        qint64 lines = 0;
        for (const PosInvoiceItem &item : invoice.items) {
            lines += cents(item.lineTotal);
            QVERIFY2(!item.details.contains(QStringLiteral("%")), qPrintable(item.details));
        }
        QCOMPARE(lines, gross);
        QCOMPARE(lines - cents(invoice.generalDiscountAmount), charged);
        QCOMPARE(cents(s.sale.issuedTotals().constFirst()), charged);
    }

    // The order-card terminal shows an empty box while no card is chosen ("00" is card 0):
    // closing opens nothing and sends nothing.
    void closeWithoutACardSendsNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Fechar") << "key-close";
        QTest::newRow("Quick") << "key-quick";
    }
    void closeWithoutACardSendsNothing()
    {
        QFETCH(QString, key);
        SampleSale sale(QStringLiteral("LOJA2"));
        SaleWindow w(sale, PosTerminal::balcao);
        QTRY_VERIFY(!w.workspace->isBusy() && !w.workspace->terminal().categories().isEmpty());
        QCOMPARE(w.workspace->screen()->position(), QString());
        const int sent = sale.backend.requests().size();
        w.tap(key);
        const QString expected = QStringLiteral("Escolha primeiro uma comanda.");
        QTRY_COMPARE(w.workspace->message(), std::optional(expected));
        QCOMPARE(SnackBar::currentText(&w.window), expected);
        QCOMPARE(sale.backend.requests().size(), sent);
        QVERIFY(!w.top<ClassicPaymentScreen>());
        QCOMPARE(w.workspace->ticket().activeMesa(), QString());
    }

    // What a keyboard-wedge scanner does: the code typed into "Ref." and Enter.
    void referenceTypedAndEntered_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("lines"); // table 0's ticket after
        QTest::addColumn<QString>("message");
        QTest::newRow("known EAN-13 inserts its article")
            << "4006381333931" << QStringList{"CAF001x2", "CAF011x1", "DIV008x1"} << "";
        QTest::newRow("unknown code shows the back end's reason")
            << "4006381333948" << QStringList{"CAF001x2", "CAF011x1"} << "O artigo 4006381333948 não existe.";
    }
    void referenceTypedAndEntered()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, lines);
        QFETCH(QString, message);
        SampleSale sale;
        SaleWindow w(sale, PosTerminal::restaurante);
        QTRY_VERIFY(!w.workspace->isBusy() && !w.workspace->ticket().talao().isEmpty());
        auto *reference = w.workspace->findChild<QLineEdit *>(QStringLiteral("reference-input"));
        QVERIFY(reference && reference->isVisible());
        QTest::keyClicks(reference, typed);
        QTest::keyClick(reference, Qt::Key_Return);
        QTRY_COMPARE(sale.inserts().size(), 1);
        QTRY_VERIFY(w.workspace->ticket().pendingRequests() == 0);
        QTRY_COMPARE(sale.ticketLines(QStringLiteral("0")), lines);
        if (message.isEmpty()) {
            QTRY_VERIFY(!w.workspace->isBusy());
            QVERIFY2(!w.workspace->message(), qPrintable(w.workspace->message().value_or(QString())));
        } else {
            QTRY_COMPARE(w.workspace->message(), std::optional(message));
        }
    }
};

QTEST_MAIN(TestClassicSaleExactness)
#include "test_wait.h"
#include "tst_classic_sale_exactness.moc"
