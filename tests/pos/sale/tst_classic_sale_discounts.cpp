// A line's own discount and the ticket's general discount compose, and the payment page, the
// back end, the paper (receipt, PDF, screen) and the second copy agree on every cent: real sale
// widgets against the sample back end in-process.
#include "core/texts/pos_locale_controller.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/documents/paper/invoice_pdf_builder.h"
#include "pos/documents/preview/pos_invoice_preview_screen.h"
#include "pos/documents/receipt/pos_invoice_portugal_text_formatter.h"
#include "pos/history/pos_history_list_model.h"
#include "pos/history/pos_history_screen.h"
#include "pos/models/pos_numbers.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/close/classic_close_read_back.h"
#include "pos/sale/payment/classic_payment_screen.h"
#include "pos/sale/payment/classic_payment_state.h"
#include "pos/sale/payment/classic_payment_summary_lines.h"
#include "pos/sale/payment/classic_payment_summary_lines_view.h"

#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "sale_window.h"
#include "sample_sale.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

qint64 discountCents(const QString &text)
{
    return PosNumbers::moneyCents(text);
}

// What the back end holds for the open ticket of table 0: each line's own discount and what
// it is charged, by reference.
struct DiscountedLine
{
    double own = 0;
    double charged = 0;
    qint64 totalCents = 0;
    qint64 grossCents = 0; // quantity x unit price
};

DiscountedLine storedLine(const SampleSale &sale, const QString &reference)
{
    QSqlQuery query(sale.sample->database());
    query.prepare(QStringLiteral("SELECT COALESCE(l.line_discount, l.discount), l.discount, l.quantity, l.unit_cents "
                                 "FROM ticket_lines l JOIN tickets t ON t.id = l.ticket WHERE t.company = ? AND "
                                 "t.table_no = '0' AND t.status = 'A' AND l.reference = ?"));
    query.addBindValue(sale.company);
    query.addBindValue(reference);
    query.exec();
    DiscountedLine line;
    if (query.next()) {
        line.own = query.value(0).toDouble();
        line.charged = query.value(1).toDouble();
        line.totalCents = std::llround(query.value(2).toDouble() * query.value(3).toDouble() * (1 - line.charged / 100));
        line.grossCents = std::llround(query.value(2).toDouble() * query.value(3).toDouble());
    }
    return line;
}

qint64 storedDocumentDiscount(const SampleSale &sale)
{
    QSqlQuery query(sale.sample->database());
    query.prepare(QStringLiteral("SELECT discount_cents FROM documents WHERE company = ? ORDER BY id DESC LIMIT 1"));
    query.addBindValue(sale.company);
    query.exec();
    return query.next() ? query.value(0).toLongLong() : -1;
}

// The text of the "%" cell of the payment page's line of `description`.
QString shownLineDiscount(ClassicPaymentScreen *payment, const QString &description)
{
    auto *view = payment->findChild<ClassicPaymentSummaryLinesView *>(QStringLiteral("payment-lines"));
    if (!view) {
        return QStringLiteral("<no view>");
    }
    for (int row = 0; row < view->lines()->rowCount(); ++row) {
        const QModelIndex index = view->lines()->index(row);
        if (index.data(ClassicPaymentSummaryLines::DescriptionRole).toString() == description) {
            return index.data(ClassicPaymentSummaryLines::DiscountRole).toString();
        }
    }
    return QStringLiteral("<no line>");
}

// The history screen on its own navigator: the second copy it opens is kept, not shown.
struct CopyFromHistory
{
    QWidget window;
    Navigator *navigator = nullptr;
    QPointer<PosHistoryScreen> screen;
    QList<PosInvoice> copies;

    explicit CopyFromHistory(const GlobalData &data)
    {
        window.resize(800, 600);
        navigator = new Navigator(&window);
        navigator->resetTo(new QLabel(QStringLiteral("base")));
        PosHistoryScreenArgs args;
        args.data = data;
        args.previewPage = [this](PosInvoice invoice, GlobalData) -> QWidget * {
            copies.append(invoice);
            return new QLabel(QStringLiteral("copy"));
        };
        screen = new PosHistoryScreen(std::move(args));
        TaskRunner::run(navigator, navigator->push(screen), [](RouteResult) {}, [](std::exception_ptr) {});
        window.show();
    }
};

// The paper's amounts add up in one basis, tax included as its prices are: the lines less
// the general discount to the total, the lines' discounts with the general one to the
// discounts, gross less discounts to the total, and net plus tax to the total; the rows are
// on the receipt and the PDF.
void checkPaperAddsUp(const PosInvoice &invoice, qint64 total, qint64 discount)
{
    QCOMPARE(discountCents(invoice.total), total);
    static const QRegularExpression taken(QStringLiteral("\\(-([0-9]+,[0-9]{2})\\)"));
    qint64 lines = 0;
    qint64 lineDiscounts = 0;
    for (const PosInvoiceItem &item : invoice.items) {
        lines += discountCents(item.lineTotal);
        for (const QString &detail : item.details.split(u'\n')) {
            const QRegularExpressionMatch match = taken.match(detail);
            lineDiscounts += match.hasMatch() ? discountCents(match.captured(1)) : 0;
        }
    }
    const qint64 general = discountCents(invoice.generalDiscountAmount);
    QCOMPARE(lines - general, total);
    QCOMPARE(discountCents(invoice.discounts), discount);
    QCOMPARE(lineDiscounts + general, discount);
    QCOMPARE(discountCents(invoice.grossSubtotal) - discountCents(invoice.discounts), total);
    QCOMPARE(discountCents(invoice.netSubtotal) + discountCents(invoice.taxes), total);

    const QString receipt = PosInvoicePortugalTextFormatter::format(invoice, PosDocumentLanguage::none).join(u'\n');
    const QString discounts = PosNumbers::formatCents(discount);
    QVERIFY2(receipt.contains(QStringLiteral("Total bruto")), qPrintable(receipt));
    QVERIFY2(receipt.contains(QStringLiteral("Descontos")) && receipt.contains(discounts), qPrintable(receipt));
    QStringList paper;
    for (const InvoicePaperBlock &block : InvoicePdfBuilder::content(invoice, PosDocumentLanguage::none)) {
        paper << block.describe();
    }
    QVERIFY2(paper.contains(QStringLiteral("Descontos | ") + discounts), qPrintable(paper.join(u'\n')));
    QVERIFY2(paper.contains(QStringLiteral("Total bruto | ") + PosNumbers::formatCents(discountCents(invoice.grossSubtotal))),
             qPrintable(paper.join(u'\n')));
    if (general > 0) {
        const QString row = QStringLiteral("Desconto geral ") + invoice.generalDiscount;
        QVERIFY2(receipt.contains(row), qPrintable(receipt));
        // Counted in "Descontos": indented under it.
        QVERIFY2(paper.contains(QStringLiteral("  ") + row + QStringLiteral(" | ") + PosNumbers::formatCents(general)),
                 qPrintable(paper.join(u'\n')));
    }
}

} // namespace

class TestClassicSaleDiscounts : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(20));
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
    }
    void cleanup() { ClassicCloseTimings::setForTesting(std::nullopt); }

    // Table 0 holds two coffees and a pastry (13 %) without discounts; one more article goes in
    // with a line discount typed on the keypad, then a general discount on the payment page.
    void lineAndGeneralDiscountsCompose_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("lineDiscount"); // typed on the keypad, "" for none
        QTest::addColumn<QString>("percent");      // general, on the payment page
        QTest::addColumn<QString>("value");        // or an amount off the ticket
        QTest::addColumn<QString>("shownOnLine");  // the page's "%" for the article: its own discount
        QTest::addColumn<QString>("shownOnOthers");
        QTest::newRow("juice 10 % under 5 %, VAT 13") << "BEB003" << "Sumo de laranja natural" << "10" << "5" << "0"
                                                     << "10" << "";
        QTest::newRow("cola without its own, 5 %, VAT 23") << "BEB004" << "Refrigerante de cola" << "" << "5" << "0"
                                                          << "" << "";
        QTest::newRow("water 12,5 % under 7,5 %, VAT 6") << "BEB001" << "Água 0,5 L" << "12,5" << "7,5" << "0"
                                                        << "12,5" << "";
        QTest::newRow("cola 10 % under 1,00 off the ticket") << "BEB004" << "Refrigerante de cola" << "10" << "0"
                                                            << "1" << "10" << "";
    }
    void lineAndGeneralDiscountsCompose()
    {
        QFETCH(QString, reference);
        QFETCH(QString, description);
        QFETCH(QString, lineDiscount);
        QFETCH(QString, percent);
        QFETCH(QString, value);
        QFETCH(QString, shownOnLine);
        QFETCH(QString, shownOnOthers);
        SampleSale sale;
        SaleWindow w(sale, PosTerminal::restaurante);
        QTRY_VERIFY_WITH_TIMEOUT(!w.workspace->isBusy() && !w.workspace->ticket().talao().isEmpty(), 10000);
        QTRY_VERIFY(w.tile(reference));
        ClassicKeypad *keypad = w.workspace->screen()->keypad();
        keypad->select(ClassicField::discount);
        for (const QChar key : lineDiscount) {
            keypad->press(QString(key));
        }
        QTest::mouseClick(w.tile(reference), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sale.ticketLines(QStringLiteral("0")).size() == 3
                                     && w.workspace->ticket().pendingRequests() == 0 && !w.workspace->isBusy(),
                                 10000);
        w.tap(QStringLiteral("key-close"));
        ClassicPaymentScreen *payment = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (payment = w.top<ClassicPaymentScreen>()) && !payment->state()->document().seriesLoading(), 10000);
        const qint64 before = payment->state()->currentTotalCents();

        auto *percentField = payment->findChild<QLineEdit *>(QStringLiteral("discount-percent"));
        auto *valueField = payment->findChild<QLineEdit *>(QStringLiteral("discount-value"));
        QVERIFY(percentField && valueField);
        percentField->selectAll();
        QTest::keyClicks(percentField, percent);
        valueField->selectAll();
        QTest::keyClicks(valueField, value);
        QTest::mouseClick(payment->findChild<QAbstractButton *>(QStringLiteral("discount-execute")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(
            payment->state()->currentTotalCents() < before && !payment->state()->extras().discountRunning(), 10000);

        // The back end kept the line's own discount and charges both.
        const DiscountedLine article = storedLine(sale, reference);
        QCOMPARE(article.own, PosNumbers::parseMoney(lineDiscount));
        QVERIFY(article.charged > article.own);
        const qint64 charged = payment->state()->currentTotalCents();
        qint64 backEnd = article.totalCents;
        qint64 gross = article.grossCents;
        for (const char *each : {"CAF001", "CAF011"}) {
            backEnd += storedLine(sale, QString::fromLatin1(each)).totalCents;
            gross += storedLine(sale, QString::fromLatin1(each)).grossCents;
        }
        QCOMPARE(charged, backEnd);
        const qint64 paperDiscount = gross - charged; // tax included, as the prices beside it
        if (value != u"0") {
            QCOMPARE(before - charged, PosNumbers::moneyCents(value)); // the amount typed, to the cent
        }
        // Each line shows its own typed discount, as the paper does; the general one is apart.
        QTRY_COMPARE(shownLineDiscount(payment, description), shownOnLine);
        QCOMPARE(shownLineDiscount(payment, QStringLiteral("Café expresso")), shownOnOthers);

        auto *taken = payment->findChild<QLabel *>(QStringLiteral("payment-summary-discount-amount"));
        QVERIFY(taken);
        QTRY_VERIFY(!taken->text().isEmpty());
        const QString shownDiscount = taken->text();

        auto *close = payment->findChild<QAbstractButton *>(QStringLiteral("payment-insert-close"));
        QTRY_VERIFY(close && close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(w.top<PosInvoicePreviewScreen>(),
                                  qPrintable(w.workspace->message().value_or(QString())), 15000);
        const PosInvoice invoice = w.top<PosInvoicePreviewScreen>()->invoice();
        // The back end keeps its own figure before tax; the paper states the one beside its prices.
        const qint64 documentDiscount = storedDocumentDiscount(sale);
        QVERIFY(documentDiscount > 0 && documentDiscount < paperDiscount);
        QCOMPARE(PosNumbers::moneyCents(sale.issuedTotals().constFirst()), charged);
        checkPaperAddsUp(invoice, charged, paperDiscount);
        QCOMPARE(discountCents(shownDiscount), paperDiscount); // the page said what the paper says
        // Each line under its own discount as typed; the general one as typed, on its own row.
        const auto item = std::find_if(invoice.items.cbegin(), invoice.items.cend(),
                                       [&](const PosInvoiceItem &i) { return i.reference == reference; });
        QVERIFY(item != invoice.items.cend());
        if (lineDiscount.isEmpty()) {
            QVERIFY2(!item->details.contains(u'%'), qPrintable(item->details));
        } else {
            QVERIFY2(item->details.startsWith(u'-' + QString(lineDiscount).replace(QStringLiteral(",5"), QStringLiteral(",50"))
                                              + QStringLiteral("% (-")),
                     qPrintable(item->details));
        }
        if (percent != u"0") {
            QCOMPARE(invoice.generalDiscount,
                     QString(percent).replace(QStringLiteral(",5"), QStringLiteral(",50")) + QStringLiteral(" %"));
        } else {
            QVERIFY2(invoice.generalDiscount.endsWith(QStringLiteral(" €")), qPrintable(invoice.generalDiscount));
            QCOMPARE(discountCents(invoice.generalDiscountAmount), PosNumbers::moneyCents(value));
        }

        // The second copy, rebuilt from the history, says the same.
        CopyFromHistory history(sale.data());
        QTRY_VERIFY_WITH_TIMEOUT(!history.screen->isLoading() && history.screen->model()->rowCount() > 0, 10000);
        auto *list = history.screen->findChild<QListView *>(QStringLiteral("history-list"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(history.screen->model()->index(0, 0)).center());
        QTRY_COMPARE_WITH_TIMEOUT(history.copies.size(), 1, 10000);
        QVERIFY(history.copies.constFirst().copy);
        checkPaperAddsUp(history.copies.constFirst(), charged, paperDiscount);
    }

    // A mistaken general discount is taken back with 0 % and 0 €: the ticket is charged as
    // before it, each line keeping its own discount.
    void generalDiscountTakenBackWithZero()
    {
        SampleSale sale;
        SaleWindow w(sale, PosTerminal::restaurante);
        QTRY_VERIFY_WITH_TIMEOUT(!w.workspace->isBusy() && !w.workspace->ticket().talao().isEmpty(), 10000);
        QTRY_VERIFY(w.tile(QStringLiteral("BEB003")));
        ClassicKeypad *keypad = w.workspace->screen()->keypad();
        keypad->select(ClassicField::discount);
        keypad->press(QStringLiteral("1"));
        keypad->press(QStringLiteral("0"));
        QTest::mouseClick(w.tile(QStringLiteral("BEB003")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sale.ticketLines(QStringLiteral("0")).size() == 3
                                     && w.workspace->ticket().pendingRequests() == 0 && !w.workspace->isBusy(),
                                 10000);
        w.tap(QStringLiteral("key-close"));
        ClassicPaymentScreen *payment = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (payment = w.top<ClassicPaymentScreen>()) && !payment->state()->document().seriesLoading(), 10000);
        const qint64 before = payment->state()->currentTotalCents();
        auto *percentField = payment->findChild<QLineEdit *>(QStringLiteral("discount-percent"));
        auto *valueField = payment->findChild<QLineEdit *>(QStringLiteral("discount-value"));
        auto *execute = payment->findChild<QAbstractButton *>(QStringLiteral("discount-execute"));
        QVERIFY(percentField && valueField && execute);
        const auto apply = [&](const QString &percent, const QString &value) {
            percentField->selectAll();
            QTest::keyClicks(percentField, percent);
            valueField->selectAll();
            QTest::keyClicks(valueField, value);
            QTest::mouseClick(execute, Qt::LeftButton);
        };
        apply(QStringLiteral("5"), QStringLiteral("0"));
        QTRY_VERIFY_WITH_TIMEOUT(
            payment->state()->currentTotalCents() < before && !payment->state()->extras().discountRunning(), 10000);
        QCOMPARE(storedLine(sale, QStringLiteral("BEB003")).charged, 14.5);

        apply(QStringLiteral("0"), QStringLiteral("0"));
        QTRY_COMPARE_WITH_TIMEOUT(payment->state()->currentTotalCents(), before, 10000);
        QTRY_VERIFY(!payment->state()->extras().discountRunning());
        const DiscountedLine juice = storedLine(sale, QStringLiteral("BEB003"));
        QCOMPARE(juice.own, 10.0);
        QCOMPARE(juice.charged, 10.0);
        QCOMPARE(storedLine(sale, QStringLiteral("CAF001")).charged, 0.0);
    }
};

QTEST_MAIN(TestClassicSaleDiscounts)
#include "tst_classic_sale_discounts.moc"
