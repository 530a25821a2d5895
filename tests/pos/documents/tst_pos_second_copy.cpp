// A second copy reopened from the history carries the payments as issued and says it is a
// copy, on every printed form; the sample back end in-process.
#include "core/texts/pos_locale_controller.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "pos/documents/pos_document_language.h"
#include "pos/documents/receipt/pos_invoice_portugal_text_formatter.h"
#include "pos/history/pos_history_list_model.h"
#include "pos/history/pos_history_screen.h"
#include "pos/models/pos_invoice_payment_part.h"
#include "pos/protocol/classic_pos_repository.h"
#include "pos/protocol/pos_service.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "sample_sale.h"

#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QTest>

namespace {

// The history screen on a navigator; the preview it opens is recorded, not shown.
struct History
{
    // The history screen runs in a real window, since the tests click on its list; previews
    // collects every invoice handed to the preview page, in order.
    QWidget window;
    Navigator *navigator = nullptr;
    QPointer<PosHistoryScreen> screen;
    QList<PosInvoice> previews;

    // The window owns the navigator, and a plain label is its bottom page with the history pushed
    // above it. The previewPage function captures this, so a History must stay at the address
    // where it was built.
    explicit History(const GlobalData &data)
    {
        window.resize(800, 600);
        navigator = new Navigator(&window);
        navigator->resetTo(new QLabel(QStringLiteral("base")));
        PosHistoryScreenArgs args;
        args.data = data;
        args.previewPage = [this](PosInvoice invoice, GlobalData) -> QWidget * {
            previews.append(invoice);
            return new QLabel(QStringLiteral("preview"));
        };
        screen = new PosHistoryScreen(std::move(args));
        // Nobody waits for the pushed route: its result and its error are both dropped, and the
        // test judges by previews instead.
        TaskRunner::run(navigator, navigator->push(screen), [](RouteResult) {}, [](std::exception_ptr) {});
        window.show();
    }

    // Clicks the middle of the row as the view has laid it out. visualRect gives viewport
    // coordinates, hence the click on the viewport; the row must be loaded and in sight, or there
    // is no rectangle to hit.
    void tap(int row)
    {
        auto *view = screen->findChild<QListView *>(QStringLiteral("history-list"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(screen->model()->index(row, 0)).center());
    }
};

PosInvoicePaymentPart copyPart(const char *type, const char *method, const char *amount)
{
    return {QString::fromLatin1(type), QString::fromUtf8(method), QString::fromLatin1(amount)};
}

} // namespace

class TestPosSecondCopy : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Starts each test from a reset environment and pins pt-PT, because the status text and the
    // decimal comma expected below are Portuguese.
    void init()
    {
        resetPosTestEnvironment(m_fakes);
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
    }

    // Sumo 2,80 x 3 = 8,40 paid 5,00 in cash and 3,40 by Visa, closed as FS, then reopened.
    void splitPaidSaleCopyShowsBothPayments()
    {
        SampleSale sale;
        const GlobalData data = sale.data();
        const auto inserted = awaitTask(PosService::insertPOS(QStringLiteral("I"), data, QStringLiteral("7"),
                                                              QStringLiteral("00"), 3, QStringLiteral("BEB003"),
                                                              QStringLiteral("1.0")));
        // The outcome is an optional around an optional reply; value_or(std::nullopt) folds both
        // kinds of absence into one.
        ClassicPosRepository::requireNoFault(inserted.value.value_or(std::nullopt));
        // The ticket number is not known beforehand, so it is read back from the rows of table 7;
        // the payments and the closing below both need it.
        const std::optional<Row> open = ClassicPosRepository::openTicket(
            ClassicPosRepository::rows(awaitTask(PosService::getMesaTalao(data, QStringLiteral("7"), false))
                                           .value->value_or(QString())),
            QStringLiteral("7"), QStringLiteral("FS"));
        QVERIFY(open);
        const QString ticket = open->value(QStringLiteral("Talao"));
        const QList<PosInvoicePaymentPart> paid{copyPart("N", "Dinheiro", "5.00"), copyPart("V", "Visa", "3.40")};
        // Clearing first leaves the ticket with just these two parts. They are added one at a
        // time, each awaited, because the copy is later compared with this list in order. Together
        // they cover the sale: 5.00 + 3.40 = 8.40.
        awaitTask(PosService::clearTalaoPaymentsPOS(data, ticket));
        for (const PosInvoicePaymentPart &payment : paid) {
            awaitTask(PosService::addTalaoPaymentPOS(data, payment, ticket));
        }
        const auto closed = awaitTask(PosService::closePOS(QStringLiteral("0"), QString(), data, QStringLiteral("FS"),
                                                           QString(), QString(), QString(), QString(), QStringLiteral("N"),
                                                           QString(), QString(), QStringLiteral("A"), ticket));
        ClassicPosRepository::requireNoFault(closed.value.value_or(std::nullopt));
        QCOMPARE(sale.issuedDocuments(), QStringList{QStringLiteral("FS A/1")});

        History history(data);
        // A tap before the rows arrive would find nothing to click, so the event loop runs until
        // loading has ended and a row is there.
        QTRY_VERIFY(!history.screen->isLoading() && history.screen->model()->rowCount() > 0);
        history.tap(0); // the newest document first
        QTRY_COMPARE(history.previews.size(), 1);
        const PosInvoice copy = history.previews.constFirst();
        QCOMPARE(copy.uniqueId, QStringLiteral("FS A/1"));
        QVERIFY(copy.copy);
        QVERIFY(copy.payment);
        // The parts come back as they were sent, decimal point included, while their sum is shown
        // with a comma: 5.00 + 3.40 becomes 8,40.
        QCOMPARE(copy.payment->paymentParts, paid);
        QCOMPARE(copy.payment->paidAmount, QStringLiteral("8,40"));
        QCOMPARE(copy.payment->status, QStringLiteral("Totalmente pago"));

        const QString paper = PosInvoicePortugalTextFormatter::format(copy, PosDocumentLanguage::enGb).join(u'\n');
        QVERIFY2(paper.contains(QStringLiteral("2.ª via / Copy")), qPrintable(paper));
        QVERIFY2(paper.contains(QStringLiteral("Dinheiro")) && paper.contains(QStringLiteral("Visa")), qPrintable(paper));
        // The two parts cover the total, so a partial-payment note would mean that one of them was
        // lost on the way.
        QVERIFY2(!paper.contains(QStringLiteral("Pagamento parcial")), qPrintable(paper));
    }
};

QTEST_MAIN(TestPosSecondCopy)
#include "tst_pos_second_copy.moc"
