/*
 * Runs a ClassicWorkspace against a scripted back end and scripted pages, so a test can compare
 * what the workspace shows with the requests that really left it. Tax ids reach the sale by three
 * paths: applied directly, typed in the customer box of the sale screen, or carried by the payment
 * request of a close. Special replies and page answers are set before the step that uses them. The
 * back end and the pages are declared ahead of the workspace in the tests, so the workspace is
 * destroyed first and never outlives what it talks to.
 */
#include "core/texts/pos_text.h"
#include "platform/ui/snack_bar.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/close/classic_close_read_back.h"
#include "pos/sale/close/classic_sale_close.h"

#include "await_task.h"
#include "close_sale_backend.h"
#include "close_sale_workspace.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "scripted_close_pages.h"
#include "soap_reply.h"

#include <QLineEdit>
#include <QTest>

#include <memory>

// The customer of a sale: the tax id, the chosen record and its e-mail, and what the close
// requires of them.
class TestClassicWorkspaceCustomer : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

    // An ok outcome means only that the close ran to its end, not that the sale was closed: the
    // tests of refused closes come through here too and then read the workspace's message. QVERIFY
    // returns from this helper alone, so a caller that must stop on failure has to ask
    // QTest::currentTestFailed().
    static void closeSale(ClassicWorkspace &workspace, bool quick)
    {
        QVERIFY(awaitTask(workspace.newClose()->run(QStringLiteral("0"), quick)).ok());
    }

    // A started workspace whose sale was closed, paid by `request`, and is idle again; nothing
    // when it did not start or the close did not end.
    static std::unique_ptr<ClassicWorkspace> closedWith(CloseSaleBackend &sale, ScriptedClosePages &pages,
                                                        const ClassicPaymentRequest &request)
    {
        // Set before the workspace exists, so the answer is already waiting when the close opens
        // the payment page.
        pages.answerPayment(request);
        auto workspace = startedCloseWorkspace(sale, pages);
        if (!workspace) {
            return nullptr;
        }
        closeSale(*workspace, false);
        // A failed QVERIFY inside closeSale does not leave this function, hence the explicit
        // check. Idle is awaited separately from the close task, so that the message and the
        // customer are read once they have settled.
        if (QTest::currentTestFailed() || !KivoTest::waitFor([&] { return !workspace->isBusy(); })) {
            return nullptr;
        }
        return workspace;
    }

    // Covers the choice on the customer page, whose answer must have been set with answerCustomer
    // beforehand. The caller still waits for the workspace to be idle.
    static void selectEntity(ClassicWorkspace &workspace)
    {
        QVERIFY(awaitTask(workspace.customer().selectEntity()).ok());
    }

    // Applies a tax id without going through the customer box. The outcome must be ok for a
    // refused id as well, since a refusal is reported as a notice and not as a failed task.
    static void applyVat(ClassicWorkspace &workspace, const QString &vat)
    {
        QVERIFY(awaitTask(workspace.customer().applyCustomerVat(vat, std::nullopt)).ok());
    }

    static QString field(const FakeBackend::Request &request, const char *name)
    {
        return request.field(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(5)); }
    // The timings are static and outlive a test. Qt runs cleanup even after a test that failed
    // early, so a shortened bound never leaks into the next one.
    void cleanup() { ClassicCloseTimings::setForTesting(std::nullopt); }

    // The check digit is computed before anything is stored or sent. For 12345678 the weights 9
    // down to 2 give 156; 156 mod 11 is 2 and 11 − 2 is 9, so an id ending in 8 is refused.
    void invalidTaxIdChangesNothing()
    {
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        auto workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        // Drops the requests of the start-up, which would otherwise be counted against the tax id.
        sale.backend.clearRequests();
        applyVat(*workspace, QStringLiteral("123456788")); // check digit should be 9
        QCOMPARE(pages.notices(), QStringList{QStringLiteral("NIF inválido.")});
        QCOMPARE(workspace->customer().customer().vat, QString());
        QVERIFY(!workspace->customer().customer().customer);
        // Article pictures may still be loading; no request went to the service.
        QStringList actions = sale.actions();
        // A picture request has no action name and is listed as an empty string; what is left
        // after this are the named service calls.
        actions.removeAll(QString());
        QCOMPARE(actions, QStringList());
    }

    // Even with no record found for the id, the sale gets a customer: one without code, named
    // "Consumidor final". The tax id is then written to the ticket with an empty Entity field.
    void finalConsumerTaxIdGoesToTheTicket()
    {
        CloseSaleBackend sale;
        // No entity record answers the search.
        sale.backend.on(QStringLiteral("Mob"), QStringLiteral("ReadEntity"), [](const FakeBackend::Request &) {
            return SoapReply::mobEscaped("<NewDataSet></NewDataSet>");
        });
        ScriptedClosePages pages;
        auto workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        ClassicWorkspace *shown = workspace.get();
        std::optional<PosEntitySearchResult> whenWritten;
        // The customer is noted inside the handler because only there can the order be seen: it
        // must be set by the time the back end receives Pos.Vat. Looking after the request would
        // also accept a customer set too late.
        sale.backend.on(QStringLiteral("Mob"), QStringLiteral("Pos.Vat"), [&](const FakeBackend::Request &request) {
            whenWritten = shown->customer().customer().customer;
            // Passes the request on to the sample, so the ticket really stores the id and
            // ticketVat can be checked below.
            return sale.sample->handle(request);
        });
        sale.backend.clearRequests();
        // Through the customer box of the sale screen.
        workspace->screen()->inputs().onEditVat();
        QLineEdit *box = nullptr;
        // The box turns up only once events have run, so the search is repeated until it succeeds;
        // the assignment inside the condition keeps the pointer that was found.
        QTRY_VERIFY((box = workspace->findChild<QLineEdit *>(QStringLiteral("customer-vat"))));
        // The spaces around the id are deliberate: the request and the customer must both hold it
        // trimmed.
        box->setText(QStringLiteral(" 999999990 "));
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_COMPARE(sale.requests(QStringLiteral("Pos.Vat")).size(), 1);
        QTRY_VERIFY(!workspace->isBusy());
        // Empty if the handler never ran or if no customer was set when it did, so this guards the
        // dereference that follows.
        QVERIFY(whenWritten);
        QCOMPARE(*whenWritten, (PosEntitySearchResult{QString(), QStringLiteral("Consumidor final"), QString(), QString()}));
        const FakeBackend::Request vat = sale.requests(QStringLiteral("Pos.Vat")).first();
        QCOMPARE(field(vat, "VatNumber"), QStringLiteral("999999990"));
        QCOMPARE(field(vat, "Entity"), QString());
        // The ticket now names the tax id, so the close can go on.
        QCOMPARE(workspace->customer().customer().vat, QStringLiteral("999999990"));
        QCOMPARE(workspace->customer().customer().ticketVat, QStringLiteral("999999990"));
        QVERIFY(!workspace->message());
    }

    // Choosing a row that lacks an e-mail costs exactly one Entity.Read, which fills it in from
    // the record. The code must also have reached the ticket, which ticketEntity shows, and the
    // tax id is announced in the snack bar.
    void chosenCustomerGetsTheRecordEmail()
    {
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        auto workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        // A customer of the sample chosen from a row without its e-mail.
        pages.answerCustomer(
            PosEntitySearchResult{QStringLiteral("C0001"), QStringLiteral("Ana Martins"), QStringLiteral("123456789"), QString()});
        selectEntity(*workspace);
        QTRY_VERIFY(!workspace->isBusy());
        QCOMPARE(sale.requests(QStringLiteral("Entity.Read")).size(), 1);
        QVERIFY(workspace->customer().customer().customer);
        QCOMPARE(workspace->customer().customer().customer->email, QStringLiteral("ana.martins@example.pt"));
        QCOMPARE(workspace->customer().customer().ticketEntity, QStringLiteral("C0001"));
        QCOMPARE(SnackBar::currentText(workspace.get()), QStringLiteral("NIF: 123456789"));
        QVERIFY(!workspace->message());
    }

    void recordEmail_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("exceptionReply");
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("reads");
        // The spaces check that the record is found by its trimmed code.
        QTest::newRow("the record's e-mail") << QStringLiteral(" C0001 ") << false << QStringLiteral("ana.martins@example.pt") << 1;
        QTest::newRow("a reply naming an exception changes nothing") << QStringLiteral("C0001") << true << QString() << 1;
        // A code of blanks counts as no code, so the back end is not asked at all.
        QTest::newRow("no code, no read") << QStringLiteral("  ") << false << QString() << 0;
    }

    void recordEmail()
    {
        QFETCH(QString, code);
        QFETCH(bool, exceptionReply);
        QFETCH(QString, email);
        QFETCH(int, reads);
        CloseSaleBackend sale;
        if (exceptionReply) {
            sale.backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Read"), [](const FakeBackend::Request &) {
                return FakeBackend::rows({{{QStringLiteral("Email"), QStringLiteral("a@b.pt")},
                                           {QStringLiteral("Erro"), QStringLiteral("SqlException: timeout")}}});
            });
        }
        ScriptedClosePages pages;
        auto workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        const PosEntitySearchResult chosen{code, QStringLiteral("Ana Martins"), QStringLiteral("123456789"), QString()};
        const TaskOutcome<PosEntitySearchResult> loaded = awaitTask(workspace->customer().loadEntityEmail(chosen));
        QVERIFY(loaded.ok());
        // Only the e-mail may differ from what was passed in. The code therefore comes back as
        // given, " C0001 " with its spaces, although the lookup trims it.
        PosEntitySearchResult expected = chosen;
        expected.email = email;
        QCOMPARE(*loaded.value, expected);
        QCOMPARE(sale.requests(QStringLiteral("Entity.Read")).size(), reads);
    }

    // The close reads the ticket back after sending the tax id and stops when the id is not there.
    // It must stop before POS.Payment.Clear, so the payments already on the ticket are left as
    // they were.
    void closeStopsWhenTheTicketMissesTheTaxId()
    {
        CloseSaleBackend sale;
        sale.vatIgnored = true;
        ScriptedClosePages pages;
        ClassicPaymentRequest request = cashRequest(QStringLiteral("FS"), QStringLiteral("3.90"));
        request.taxId = QStringLiteral("999999990");
        auto workspace = closedWith(sale, pages, request);
        QVERIFY(workspace);
        QCOMPARE(*workspace->message(),
                 QStringLiteral("O servidor não confirmou o NIF no talão; o fecho foi impedido."));
        QVERIFY(sale.requests(QStringLiteral("POS.Payment.Clear")).isEmpty());
        QVERIFY(sale.requests(QStringLiteral("POS.Close")).isEmpty());
    }

    // The reply takes 400 ms and the bound is 100 ms, so the wait for the tax id runs out first
    // and the close ends with the time-out text.
    void slowPosVatFailsTheClose()
    {
        CloseSaleBackend sale;
        sale.vatDelayMs = 400;
        // Starts from the current timings so that only vatBound changes; it has to be in force
        // before the close runs.
        ClassicCloseTimings timings = ClassicCloseTimings::current();
        timings.vatBound = std::chrono::milliseconds(100);
        ClassicCloseTimings::setForTesting(timings);
        ScriptedClosePages pages;
        ClassicPaymentRequest request = cashRequest(QStringLiteral("FS"), QStringLiteral("3.90"));
        request.taxId = QStringLiteral("999999990");
        auto workspace = closedWith(sale, pages, request);
        QVERIFY(workspace);
        const QString timeout = PosText::fromCode(QStringLiteral("pt")).ui(QStringLiteral("serverTimeoutRetry"));
        QCOMPARE(*workspace->message(), timeout);
        QVERIFY(sale.requests(QStringLiteral("POS.Close")).isEmpty());
    }

    // The customer step's answer is lost: nothing is closed, the tax id typed is offered again
    // on the next payment page, and what the back end stored shows on the ticket.
    void taxIdTypedSurvivesItsLostAnswer_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored, its answer lost") << true;
        QTest::newRow("lost on its way") << false;
    }
    void taxIdTypedSurvivesItsLostAnswer()
    {
        QFETCH(bool, stored);
        CloseSaleBackend sale;
        CloseSaleBackend *backend = &sale;
        sale.backend.on(QStringLiteral("Mob"), QStringLiteral("Pos.Vat"),
                        [backend, stored](const FakeBackend::Request &request) {
                            // In the stored case the sample handles the request and its reply is
                            // thrown away: the ticket holds the id, but the workspace is never
                            // told.
                            if (stored) {
                                backend->sample->handle(request);
                            }
                            // Status 200 with a blank body: the transfer itself succeeds, so this
                            // is a missing answer and not a network error.
                            return FakeBackend::Reply{200, QByteArray("  "), "text/xml; charset=utf-8"};
                        });
        ScriptedClosePages pages;
        ClassicPaymentRequest request = cashRequest(QStringLiteral("FS"), QStringLiteral("3.90"));
        request.taxId = QStringLiteral("123456789");
        auto workspace = closedWith(sale, pages, request);
        QVERIFY(workspace);
        QCOMPARE(workspace->message().value_or(QString()),
                 PosText::fromCode(QStringLiteral("pt")).ui(QStringLiteral("closeCustomerNoReply")));
        QVERIFY(sale.requests(QStringLiteral("POS.Close")).isEmpty());
        // The ticket shows what the back end holds, not what was typed: 123456789 when the write
        // got through, nothing when it did not.
        QCOMPARE(workspace->customer().customer().ticketVat, stored ? request.taxId : QString());

        // The second payment page is left without a payment. The close is run again only to see
        // which tax id that page was opened with.
        pages.answerPayment(std::nullopt);
        closeSale(*workspace, false);
        QTRY_VERIFY(!workspace->isBusy());
        QCOMPARE(pages.calls().payments.size(), 2);
        QCOMPARE(pages.calls().payments.last().taxId, request.taxId);
    }

    // The request does carry an entity code and a valid tax id, yet the code 99999990 does not
    // count as an associated customer for an NC. The refusal comes before Pos.Vat, so the ticket
    // is not touched.
    void creditNoteNeedsACustomer()
    {
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        ClassicPaymentRequest request = cashRequest(QStringLiteral("NC"), QStringLiteral("3.90"));
        request.entityCode = QStringLiteral("99999990");
        request.taxId = QStringLiteral("123456789");
        auto workspace = closedWith(sale, pages, request);
        QVERIFY(workspace);
        QCOMPARE(*workspace->message(), QStringLiteral("A nota de crédito requer um cliente associado."));
        QVERIFY(sale.requests(QStringLiteral("Pos.Vat")).isEmpty());
    }
};

QTEST_MAIN(TestClassicWorkspaceCustomer)
#include "test_wait.h"
#include "tst_classic_workspace_customer.moc"
