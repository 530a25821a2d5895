// What a cashier reads when something fails says what happened and what to do: never an
// action name, a protocol word, a request id or a raw reply, and a server that cannot be
// reached says so on every page (the close's customer step, reports, e-mail, printing).
#include "core/texts/pos_text.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "pos/documents/email/pos_email_delivery_service.h"
#include "pos/documents/email/pos_email_flow.h"
#include "pos/documents/preview/pos_invoice_preview_screen.h"
#include "pos/documents/printing/pos_network_printer.h"
#include "pos/reports/pos_report_screen.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_workspace.h"

#include "await_task.h"
#include "close_sale_backend.h"
#include "close_sale_workspace.h"
#include "fake_plugins.h"
#include "fake_tcp_printer.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"
#include "scripted_close_pages.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTcpServer>
#include <QTest>

#include <memory>
#include <optional>

namespace {

enum class Trouble { lostReply, noConnection, refusedWithReason, refusedWithout };

// An address where nothing listens: a port taken and released again.
QString wordingNowhere()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("https://127.0.0.1:%1/service.asmx").arg(port);
}

FakeBackend::Reply wordingReply(Trouble trouble)
{
    switch (trouble) {
    case Trouble::lostReply:
    case Trouble::noConnection:
        return FakeBackend::Reply{200, QByteArray("  "), "text/xml; charset=utf-8"};
    case Trouble::refusedWithReason:
        return PosBackendFixture::mobReply("<Table><Status>ERRO</Status><ComId>1</ComId>"
                                           "<Error>O NIF 123456789 não pertence a nenhum cliente.</Error></Table>");
    case Trouble::refusedWithout:
        return PosBackendFixture::mobReply("<Table><Status>ERRO</Status><Error>1</Error></Table>");
    }
    return {};
}

// What no cashier should read.
QString wordingTechnical(const QString &text)
{
    for (const char *word : {"Pos.", "POS.", "SOAP", "Soap", "ComID", "ComId", "Mob", "<", "&lt;", "Erro_", "Exception",
                             "XML", "Bad state", "sem resposta", "Connection refused"}) {
        if (text.contains(QLatin1String(word))) {
            return QString::fromLatin1(word);
        }
    }
    return QString();
}

// The payment page's answer; from then on the test's back end may stop taking requests.
QCoro::Task<std::optional<ClassicPaymentRequest>> wordingAnswer(ClassicPaymentRequest request,
                                                                std::shared_ptr<bool> armed)
{
    *armed = true;
    co_return request;
}

void addTroubleRows()
{
    QTest::addColumn<int>("trouble");
    QTest::newRow("lost reply") << int(Trouble::lostReply);
    QTest::newRow("no connection") << int(Trouble::noConnection);
    QTest::newRow("refused with a reason") << int(Trouble::refusedWithReason);
    QTest::newRow("refused without one") << int(Trouble::refusedWithout);
}

} // namespace

class TestClassicCashierWording : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    const PosText m_pt = PosText::fromCode(QStringLiteral("pt"));

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(5)); }
    void cleanup() { ClassicCloseTimings::setForTesting(std::nullopt); }

    // A close with a tax id puts the customer on the ticket first; when that step fails,
    // nothing is closed and the cashier reads why.
    void customerStepOfTheClose_data() { addTroubleRows(); }
    void customerStepOfTheClose()
    {
        QFETCH(int, trouble);
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        std::unique_ptr<ClassicWorkspace> workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        const Trouble kind = Trouble(trouble);
        sale.backend.on(QStringLiteral("Mob"), QStringLiteral("Pos.Vat"),
                        [kind](const FakeBackend::Request &) { return wordingReply(kind); });
        // Once the payment page answered, the ticket read that comes before the customer step
        // is the last request the server takes: the customer step finds no server at all.
        auto armed = std::make_shared<bool>(false);
        if (kind == Trouble::noConnection) {
            CloseSaleBackend *backend = &sale;
            sale.backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Get"),
                            [backend, armed](const FakeBackend::Request &request) {
                                FakeBackend::Reply reply = backend->sample->handle(request);
                                if (*armed) {
                                    backend->backend.close();
                                }
                                return reply;
                            });
        }
        const int issued = sale.issuedDocuments();
        ClassicPaymentRequest request = cashRequest(QStringLiteral("FS"), QString());
        request.taxId = QStringLiteral("123456789");
        pages.scriptPayment([request, armed](ClassicPaymentScreenArgs) { return wordingAnswer(request, armed); });
        workspace->screen()->inputs().onAction(QStringLiteral("Fechar"), workspace->screen()->keypad(),
                                               QStringLiteral("0"));
        QTRY_VERIFY_WITH_TIMEOUT(pages.calls().payments.size() == 1 && !workspace->isBusy() && workspace->message(),
                                 15000);

        const QString shown = workspace->message().value_or(QString());
        const QHash<int, QString> expected{
            {int(Trouble::lostReply), m_pt.ui(QStringLiteral("closeCustomerNoReply"))},
            {int(Trouble::noConnection), m_pt.ui(QStringLiteral("serverUnreachable"))},
            {int(Trouble::refusedWithReason), QStringLiteral("O NIF 123456789 não pertence a nenhum cliente.")},
            {int(Trouble::refusedWithout), m_pt.ui(QStringLiteral("closeCustomerRefused"))},
        };
        QCOMPARE(shown, expected.value(trouble));
        if (kind == Trouble::noConnection) {
            QCOMPARE(sale.requests(QStringLiteral("Pos.Vat")).size(), 0); // it never reached the server
        }
        QVERIFY2(wordingTechnical(shown).isEmpty(), qPrintable(shown));
        QCOMPARE(sale.issuedDocuments(), issued);
        QVERIFY(sale.requests(QStringLiteral("POS.Close")).isEmpty());
    }

    // The reports page: a report the server does not send, cannot be asked for, or refuses.
    void reportsPage_data() { addTroubleRows(); }
    void reportsPage()
    {
        QFETCH(int, trouble);
        const Trouble kind = Trouble(trouble);
        CloseSaleBackend sale;
        sale.backend.on(QStringLiteral("Mob"), QStringLiteral("Pos.Report"),
                        [kind](const FakeBackend::Request &) { return wordingReply(kind); });
        GlobalData data = sale.data();
        if (kind == Trouble::noConnection) {
            data.apiUrl = wordingNowhere();
        }
        QWidget window;
        window.resize(900, 700);
        auto *navigator = new Navigator(&window);
        navigator->resetTo(new QLabel(QStringLiteral("base")));
        QPointer<PosReportScreen> screen = new PosReportScreen(data);
        TaskRunner::run(navigator, navigator->push(screen), [](RouteResult) {}, [](std::exception_ptr) {});
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(screen && !screen->isLoading() && !screen->errorMessage().isEmpty(), 10000);
        const QString shown = screen->errorMessage();
        if (kind == Trouble::noConnection) {
            QCOMPARE(shown, m_pt.ui(QStringLiteral("serverUnreachable")));
        } else if (kind == Trouble::lostReply) {
            QCOMPARE(shown, m_pt.ui(QStringLiteral("posReportNoResponse"), {{QStringLiteral("id"), QStringLiteral("1")}}));
        } else if (kind == Trouble::refusedWithReason) {
            QCOMPARE(shown, QStringLiteral("O NIF 123456789 não pertence a nenhum cliente."));
        } else {
            QCOMPARE(shown, m_pt.serverError());
        }
        QVERIFY2(wordingTechnical(shown).isEmpty(), qPrintable(shown));
    }

    // E-mail: the sending data the server does not send, cannot be asked for, or refuses.
    void emailPage_data() { addTroubleRows(); }
    void emailPage()
    {
        QFETCH(int, trouble);
        const Trouble kind = Trouble(trouble);
        CloseSaleBackend sale;
        sale.backend.on(QStringLiteral("Mob"), QStringLiteral("ReadDocumentEmailPayload"),
                        [kind](const FakeBackend::Request &) { return wordingReply(kind); });
        GlobalData data = sale.data();
        if (kind == Trouble::noConnection) {
            data.apiUrl = wordingNowhere();
        }
        PosInvoice invoice;
        invoice.internalId = QStringLiteral("417");
        PosEmailAttachmentInput input;
        input.pdf = QByteArray("%PDF-1.4\n");
        input.pdfFileName = QStringLiteral("pos_FS_A_12.pdf");
        input.recipient = QStringLiteral("cliente@exemplo.pt");
        const auto outcome = awaitTask(PosEmailDeliveryService::sendInvoice(data, invoice, input));
        QVERIFY(!outcome.ok());
        const QString shown = PosEmailFlow::failureText(outcome.error, m_pt);
        if (kind == Trouble::noConnection) {
            QCOMPARE(shown, m_pt.ui(QStringLiteral("serverUnreachable")));
        } else if (kind == Trouble::lostReply) {
            QCOMPARE(shown, QStringLiteral("O servidor não devolveu os dados de envio."));
        } else if (kind == Trouble::refusedWithReason) {
            QCOMPARE(shown, QStringLiteral("O NIF 123456789 não pertence a nenhum cliente."));
        }
        QVERIFY2(!shown.trimmed().isEmpty(), "something is said");
        QVERIFY2(wordingTechnical(shown).isEmpty(), qPrintable(shown));
    }

    // Printing: a printer that refuses the connection, or takes it and never answers.
    void printer_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("no connection") << false;
        QTest::newRow("no answer") << true;
    }
    void printer()
    {
        QFETCH(bool, listening);
        PosNetworkPrinter::setTimeLimitForTesting(std::chrono::milliseconds(300));
        // Never accepted, never read: a QTcpServer here would accept the connection and read
        // every byte into its pending socket, and the ticket would rightly count as printed.
        std::optional<StalledTcpListener> silent;
        quint16 port = 0;
        if (listening) {
            silent.emplace(false);
            port = silent->port();
        } else {
            FakeTcpPrinter gone;
            port = gone.port();
        }
        const auto outcome = awaitTask(PosNetworkPrinter::write(QStringLiteral("127.0.0.1:%1").arg(port),
                                                                QByteArray(64 * 1024 * 1024, 'x')));
        PosNetworkPrinter::setTimeLimitForTesting(std::chrono::seconds(8));
        QVERIFY(!outcome.ok());
        const QString shown = PosInvoicePreviewScreen::failureText(outcome.error, PosText::fromCode(QStringLiteral("pt-PT")));
        QVERIFY2(shown.startsWith(listening ? QStringLiteral("A impressora em 127.0.0.1:")
                                            : QStringLiteral("Sem ligação à impressora em 127.0.0.1:")),
                 qPrintable(shown));
        QVERIFY2(shown.contains(u'ã') || shown.contains(u'à'), qPrintable(shown)); // written with its accents
        QVERIFY2(wordingTechnical(shown).isEmpty(), qPrintable(shown));
    }
};

QTEST_MAIN(TestClassicCashierWording)
#include "tst_classic_cashier_wording.moc"
