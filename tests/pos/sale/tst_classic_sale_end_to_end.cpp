// A whole sale from the first tap to the printable document, driving the real sale screen,
// payment page and preview by object name, against the sample back end in-process.
#include "core/texts/pos_locale_controller.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "pos/controls/classic/classic_button.h"
#include "pos/documents/preview/pos_invoice_preview_screen.h"
#include "pos/sale/classic_article_button.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_pos_screen_ticket_panel.h"
#include "pos/sale/classic_ticket_line_model.h"
#include "pos/sale/classic_workspace.h"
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
#include <QPointer>
#include <QTest>

#include <chrono>


// Qt Test calls sale() once per row of sale_data(), with init() before and cleanup() after it.
// Each run builds its own SampleSale and SaleWindow, so a row starts without the tickets of the
// one before. Steps that depend on a reply wait with the QTRY macros, which keep the event loop
// turning; a plain QCOMPARE marks something that must already hold.
class TestClassicSaleEndToEnd : public QObject
{
    Q_OBJECT

private:
    // Outlives the rows, while sale() expects exactly one shared file, so nothing an earlier row
    // shared may still be counted when the next one starts.
    FakePlugins m_fakes;

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(20));
    }
    // Runs after a failed row too, so an override of these static timings cannot leak into the
    // next one.
    void cleanup() { ClassicCloseTimings::setForTesting(std::nullopt); }

    void sale_data()
    {
        QTest::addColumn<PosTerminal>("terminal");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QStringList>("typed"); // keypad keys before the first tap
        QTest::addColumn<QString>("closeKey");
        QTest::addColumn<QString>("position"); // as the screen typed it
        QTest::addColumn<QString>("table");    // on the back end
        QTest::addColumn<QStringList>("lines"); // of the table's ticket before the close
        // The first two lines are on the counter's ticket before any tap. The three taps append
        // theirs in order, and the second BEB001 gets a line of its own instead of turning the
        // first into x2.
        QTest::newRow("table 00, Fechar through the payment page")
            << PosTerminal::restaurante << "x" << QStringList{} << "key-close" << "0" << "0"
            << QStringList{"CAF001x2", "CAF011x1", "BEB001x1", "BEB002x1", "BEB001x1"};
        QTest::newRow("table 00, Quick") << PosTerminal::restaurante << "x" << QStringList{} << "key-quick" << "0" << "0"
                                         << QStringList{"CAF001x2", "CAF011x1", "BEB001x1", "BEB002x1", "BEB001x1"};
        // No ticket is open at the start here, so the lines are just the three taps. Keys 2 and 5
        // make position 25, which the first tile tap turns into the active table.
        QTest::newRow("balcao, a typed card adopted by the first tap")
            << PosTerminal::balcao << "LOJA2" << QStringList{"key-2", "key-5"} << "key-close" << "25" << "25"
            << QStringList{"BEB001x1", "BEB002x1", "BEB001x1"};
    }

    void sale()
    {
        QFETCH(PosTerminal, terminal);
        QFETCH(QString, company);
        QFETCH(QStringList, typed);
        QFETCH(QString, closeKey);
        QFETCH(QString, position);
        QFETCH(QString, table);
        QFETCH(QStringList, lines);
        SampleSale sale(company);
        SaleWindow w(sale, terminal);
        QTRY_VERIFY(!w.workspace->isBusy() && !w.workspace->terminal().categories().isEmpty());
        if (terminal == PosTerminal::restaurante) {
            QTRY_VERIFY(!w.workspace->ticket().talao().isEmpty()); // the counter's open ticket
            // The screen writes the counter as "00", while the ticket and the back end call the
            // same table "0".
            QCOMPARE(w.workspace->screen()->position(), QStringLiteral("00"));
        }
        for (const QString &key : typed) {
            w.tap(key);
        }
        for (const char *reference : {"BEB001", "BEB002", "BEB001"}) {
            QTRY_VERIFY(w.tile(QString::fromLatin1(reference)));
            QTest::mouseClick(w.tile(QString::fromLatin1(reference)), Qt::LeftButton);
        }
        // Checked without waiting: the table must be set by the time the last tap returns.
        QCOMPARE(w.workspace->ticket().activeMesa(), position);
        QTRY_COMPARE(sale.ticketLines(table), lines);
        QTRY_COMPARE(w.workspace->screen()->ticketPanel()->model()->rowCount() > 0, true);
        // The back end can hold all the lines before the screen has handled the replies, so the
        // close waits for both.
        QTRY_VERIFY(w.workspace->ticket().pendingRequests() == 0 && !w.workspace->isBusy());

        w.tap(closeKey);
        if (closeKey == u"key-close") {
            QTRY_VERIFY(w.top<ClassicPaymentScreen>());
            ClassicPaymentScreen *payment = w.top<ClassicPaymentScreen>();
            auto *close = payment->findChild<QAbstractButton *>(QStringLiteral("payment-insert-close"));
            // The button is looked up once, so it must exist as soon as the page is on top; the
            // wait covers only its visibility and the loading of the series.
            QTRY_VERIFY(close && close->isVisible() && !payment->state()->document().seriesLoading());
            QTest::mouseClick(close, Qt::LeftButton);
            QTRY_VERIFY2(!w.top<ClassicPaymentScreen>(), qPrintable(SnackBar::currentText(&w.window)));
        }
        // Both ways of closing meet here, since Quick skips the payment page. On failure the text
        // gives the top route, the message and the actions sent, showing how far the close got.
        QTRY_VERIFY2_WITH_TIMEOUT(w.top<PosInvoicePreviewScreen>(),
                                  qPrintable(QStringLiteral("top %1, message %2, sent %3")
                                                 .arg(QString::fromLatin1(w.navigator.topRoute()->metaObject()->className()),
                                                      w.workspace->message().value_or(QString()),
                                                      sale.actions().join(u','))),
                                  15000);
        // The back end holds the one document issued, with its fiscal data; no open ticket is left.
        const QStringList issued = sale.issuedDocuments();
        // The count comes first because a failed QCOMPARE leaves the function, and first() must
        // not be called on an empty list.
        QCOMPARE(issued.size(), 1);
        QCOMPARE(issued.first(), QStringLiteral("FS A/1"));
        QCOMPARE(sale.ticketLines(table), QStringList());
        // The printable document: the preview's PDF of the issued number.
        w.top<PosInvoicePreviewScreen>()->findChild<QAbstractButton *>(QStringLiteral("preview-pdf"))->click();
        QTRY_COMPARE(m_fakes.printing->shared.size(), 1);
        // Each shared entry is a pair: second holds the file's bytes, first a text that must
        // contain the issued number, 1 for FS A/1.
        QVERIFY(m_fakes.printing->shared.first().second.startsWith("%PDF-"));
        QVERIFY2(m_fakes.printing->shared.first().first.contains(u'1'), qPrintable(m_fakes.printing->shared.first().first));
        QVERIFY(sale.actions().contains(QStringLiteral("POS.Close")));
        // The check above would also pass with two closes; this one fails if the request was
        // repeated.
        QCOMPARE(sale.backend.requestsFor(QStringLiteral("POS.Close")).size(), 1);

        w.top<PosInvoicePreviewScreen>()->findChild<QAbstractButton *>(QStringLiteral("preview-back"))->click();
        // The same workspace object must be back on top, now with an empty ticket and no message.
        QTRY_COMPARE(w.navigator.topRoute(), static_cast<QWidget *>(w.workspace.data()));
        QCOMPARE(w.workspace->screen()->ticketPanel()->model()->rowCount(), 0);
        QCOMPARE(w.workspace->ticket().talao(), QString());
        QVERIFY2(!w.workspace->message(), qPrintable(w.workspace->message().value_or(QString())));
    }
};

QTEST_MAIN(TestClassicSaleEndToEnd)
#include "tst_classic_sale_end_to_end.moc"
