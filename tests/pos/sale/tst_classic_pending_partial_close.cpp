// A partial close whose outcome the workspace cannot know (its reply or request lost) stays
// pending on the ticket: sent again it is issued once, kept when the cashier does not send it,
// freed when the back end refuses it. An acknowledged one is settled by its acknowledgement,
// even when its document cannot be read afterwards.
#include "pos/models/pos_numbers.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/protocol/close/pos_close_uncertain_exception.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/close/classic_sale_close.h"

#include "await_task.h"
#include "close_sale_backend.h"
#include "close_sale_workspace.h"
#include "fake_plugins.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"
#include "scripted_close_pages.h"

#include "core/client/write_outbox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using Line = CloseSaleBackend::Line;

class TestClassicPendingPartialClose : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

    static void closeSale(ClassicWorkspace &workspace, bool quick)
    {
        QVERIFY(awaitTask(workspace.newClose()->run(QStringLiteral("0"), quick)).ok());
    }

    enum Loss { LostReply, LostRequest, DocumentUnread };

    // A started workspace whose partial close of the first line has an outcome it cannot know.
    struct UnknownClose
    {
        std::unique_ptr<ClassicWorkspace> workspace;
        QString ticket;
        int issuedBefore = 0;
        QString closedLine; // the description of the line the close was for
    };

    static UnknownClose startWithUnknownClose(CloseSaleBackend &sale, ScriptedClosePages &pages, Loss loss)
    {
        UnknownClose out;
        std::unique_ptr<ClassicWorkspace> workspace = startedCloseWorkspace(sale, pages);
        if (!workspace || workspace->ticket().lines().isEmpty()) {
            return out;
        }
        out.ticket = workspace->ticket().talao();
        out.issuedBefore = sale.issuedDocuments();
        out.closedLine = workspace->ticket().lines().first().descricao;
        sale.losePartialCloseReply = loss == LostReply;
        sale.losePartialCloseRequest = loss == LostRequest;
        sale.fiscalIdentityFromRead = loss == DocumentUnread ? 0 : 1;
        pages.answerPartialOfFirstLine();
        closeSale(*workspace, false);
        if (KivoTest::waitFor([&] { return !workspace->isBusy(); }, 10000) && workspace->message()
            && pages.calls().previews.isEmpty() && sale.requests(QStringLiteral("POS.PartialClose")).size() == 1) {
            out.workspace = std::move(workspace);
        }
        return out;
    }

    // A session of `user` in the sale's company, as after a shift change at the till.
    static QString signInAs(CloseSaleBackend &sale, const QString &user)
    {
        const QString id = QStringLiteral("session-of-") + user;
        QSqlQuery insert(sale.sample->database());
        insert.prepare(QStringLiteral("INSERT INTO sessions (id, user_name, company, language) VALUES (?, ?, ?, 'PT')"));
        insert.addBindValue(id);
        insert.addBindValue(user);
        insert.addBindValue(sale.company);
        return insert.exec() ? id : QString();
    }

    // A close that finds the ticket's pending close, answered "Reenviar fecho" or "Cancelar".
    static void closeAnswering(ClassicWorkspace &workspace, bool resend)
    {
        QCoro::Task<void> close = workspace.newClose()->run(QStringLiteral("0"), false);
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = workspace.findChild<QMessageBox *>(QStringLiteral("pending-close-question"))));
        QCOMPARE(box->windowTitle(), QStringLiteral("Fecho parcial pendente"));
        QCOMPARE(box->text(), QStringLiteral("Fecho parcial pendente"));
        QVERIFY2(box->informativeText().startsWith(QStringLiteral("Um fecho parcial deste talão ficou por confirmar (1 linha(s), ")),
                 qPrintable(box->informativeText()));
        QTest::mouseClick(box->findChild<QPushButton *>(resend ? QStringLiteral("pending-close-confirm")
                                                                : QStringLiteral("pending-close-cancel")),
                          Qt::LeftButton);
        QVERIFY(awaitTask(std::move(close)).ok());
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(5)); }
    void cleanup() { ClassicCloseTimings::setForTesting(std::nullopt); }

    // A close whose outcome is unknown no longer matches once the ticket changed or the
    // cashier signed in again; sent again as it was, it is issued once and its document
    // shown, and the close asked now goes on with the ticket as it is.
    void pendingPartialCloseIsSentAgain_data()
    {
        QTest::addColumn<int>("lost");
        QTest::addColumn<bool>("signedInAgain");
        QTest::addColumn<int>("partialCloses");
        QTest::addColumn<QString>("cashier"); // who signs in again; "" for the same one
        QTest::addColumn<bool>("restart");    // the program restarted, with no keyring at all
        QTest::newRow("reply lost, ticket changed") << int(LostReply) << false << 2 << "" << false;
        QTest::newRow("request lost, signed in again") << int(LostRequest) << true << 2 << "" << false;
        QTest::newRow("reply lost, the next cashier signed in") << int(LostReply) << true << 2 << "marta" << false;
        QTest::newRow("reply lost, restarted without a keyring") << int(LostReply) << true << 2 << "" << true;
    }

    void pendingPartialCloseIsSentAgain()
    {
        QFETCH(int, lost);
        QFETCH(bool, signedInAgain);
        QFETCH(int, partialCloses);
        QFETCH(QString, cashier);
        QFETCH(bool, restart);
        m_fakes.secureStorage->missing = restart;
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        UnknownClose start = startWithUnknownClose(sale, pages, Loss(lost));
        QVERIFY(start.workspace);
        auto &[workspace, ticket, issuedBefore, coffee] = start;
        const QString comId = sale.requests(QStringLiteral("POS.PartialClose")).first().comId;
        if (restart) {
            workspace.reset();
            WriteOutbox::closeForTesting(); // the outbox file is read anew
        }
        if (signedInAgain) {
            sale.session = cashier.isEmpty() ? sale.backend.sampleSession(sale.company) : signInAs(sale, cashier);
            sale.fiscalIdentityFromRead = sale.fiscalReads + 1;
            workspace = startedCloseWorkspace(sale, pages);
            QVERIFY(workspace);
        }

        pages.answerPartialOfFirstLine();
        closeAnswering(*workspace, true);
        QTRY_VERIFY(!workspace->isBusy());

        QVERIFY2(!workspace->message(), qPrintable(workspace->message().value_or(QString())));
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
        const QList<FakeBackend::Request> sent = sale.requests(QStringLiteral("POS.PartialClose"));
        QCOMPARE(sent.size(), partialCloses);
        QCOMPARE(sent.last().comId, comId);
        if (partialCloses == 2) {
            QCOMPARE(sent.last().session, sale.session);
            QCOMPARE(sent.last().field(QStringLiteral("Linhas")), sent.first().field(QStringLiteral("Linhas")));
        }
        QCOMPARE(pages.calls().previews.size(), 1);
        const PosInvoiceInput document = pages.calls().invoices.last();
        QCOMPARE(document.lines.size(), 1);
        QCOMPARE(document.lines.first().descricao, coffee);
        QCOMPARE(document.lines.first().quantidade, PosNumbers::formatQuantity(1));
        QVERIFY(document.internalId != ticket);
        QVERIFY(!sale.pendingCloseRecord(ticket));
        // The close asked now goes on: the payment page again, on what the ticket holds, with
        // the cashier's own partial choice (still open) chosen again.
        QCOMPARE(pages.calls().payments.last().lines, workspace->ticket().lines());
        QCOMPARE(workspace->ticket().talao(), ticket);
        const QList<PosPartialCloseLine> kept = pages.calls().payments.last().partialLines;
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().description, coffee);
        QCOMPARE(kept.first().quantity, 1.0);
    }

    // The partial close was acknowledged but its document could not be read back (the fiscal
    // data not ready, the page left, a restart): the acknowledgement settled it, so the rest of
    // the ticket closes as a whole close, with no pending close offered and nothing sent twice.
    void theRestClosesAfterAnAcknowledgedPartialClose_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::newRow("same program") << false;
        QTest::newRow("restarted without a keyring") << true;
    }

    void theRestClosesAfterAnAcknowledgedPartialClose()
    {
        QFETCH(bool, restart);
        m_fakes.secureStorage->missing = restart;
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        UnknownClose start = startWithUnknownClose(sale, pages, DocumentUnread);
        QVERIFY(start.workspace);
        auto &[workspace, ticket, issuedBefore, coffee] = start;
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
        QVERIFY(!sale.pendingCloseRecord(ticket));
        sale.fiscalIdentityFromRead = sale.fiscalReads + 1;
        if (restart) {
            workspace.reset();
            WriteOutbox::closeForTesting();
            workspace = startedCloseWorkspace(sale, pages);
            QVERIFY(workspace);
        }
        QVERIFY(awaitTask(workspace->ticket().read()).ok());
        const int rest = workspace->ticket().ticketLines().size();

        closeSale(*workspace, true);
        QTRY_VERIFY(!workspace->isBusy());

        QVERIFY2(!workspace->message(), qPrintable(workspace->message().value_or(QString())));
        QVERIFY(!workspace->findChild<QMessageBox *>(QStringLiteral("pending-close-question")));
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 2);
        QCOMPARE(sale.requests(QStringLiteral("POS.PartialClose")).size(), 1);
        QCOMPARE(sale.requests(QStringLiteral("POS.Close")).size(), 1);
        QCOMPARE(pages.calls().invoices.last().lines.size(), rest);
        QVERIFY(PosCloseAttemptStore::outbox(sale.data()).all().isEmpty());
    }

    // The partial close's answer never came, or its document could not be read back: the sale
    // screen shows at once what the ticket holds now (the lines the document took are gone).
    void lostPartialCloseShowsWhatIsStillOpen_data()
    {
        QTest::addColumn<int>("lost");
        QTest::addColumn<QString>("left"); // of the closed line, on the screen
        QTest::newRow("reply lost: the document took one") << int(LostReply) << "1";
        QTest::newRow("request lost: nothing taken") << int(LostRequest) << "2";
        QTest::newRow("acknowledged, its document unread") << int(DocumentUnread) << "1";
    }

    void lostPartialCloseShowsWhatIsStillOpen()
    {
        QFETCH(int, lost);
        QFETCH(QString, left);
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        UnknownClose start = startWithUnknownClose(sale, pages, Loss(lost));
        QVERIFY(start.workspace);
        ClassicWorkspace &workspace = *start.workspace;
        QCOMPARE(workspace.message().value_or(QString()),
                 lost == DocumentUnread ? QStringLiteral("Documento fechado, mas os dados fiscais definitivos ainda não "
                                                         "estão disponíveis. Consulte o histórico antes de imprimir.")
                                        : QString::fromUtf8(PosCloseUncertainException().what()));
        QCOMPARE(workspace.ticket().lines().first().descricao, start.closedLine);
        QCOMPARE(workspace.ticket().lines().first().quantidade, left);
        qint64 shown = 0;
        for (const ClassicTicketLine &line : workspace.ticket().ticketLines()) {
            shown += line.totalCents;
        }
        QCOMPARE(shown, workspace.ticket().totalCents().value_or(-1));
    }

    void pendingPartialCloseStaysWhenNotSentAgain()
    {
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        UnknownClose start = startWithUnknownClose(sale, pages, LostReply);
        QVERIFY(start.workspace);
        auto &[workspace, ticket, issuedBefore, closedLine] = start;
        const std::optional<QString> record = sale.pendingCloseRecord(ticket);
        QVERIFY(record);

        pages.answerPartialOfFirstLine();
        const int paymentsBefore = pages.calls().payments.size();
        closeAnswering(*workspace, false);
        QTRY_VERIFY(!workspace->isBusy());

        QCOMPARE(workspace->message().value_or(QString()), QString::fromUtf8(PosCloseUncertainException().what()));
        QCOMPARE(sale.requests(QStringLiteral("POS.PartialClose")).size(), 1);
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
        QCOMPARE(sale.pendingCloseRecord(ticket), record);
        QVERIFY(pages.calls().previews.isEmpty());
        QCOMPARE(pages.calls().payments.size(), paymentsBefore + 1);
    }

    static QCoro::Task<std::optional<ClassicPaymentRequest>> payWholeInCash(ClassicPaymentScreenArgs args)
    {
        co_return cashRequest(QStringLiteral("FS"), PosNumbers::pointCents(args.totalCents));
    }

    // The partial close's reply was lost, then the cashier closes the rest of the ticket: the
    // document the customer already paid is offered and shown first, then the rest is closed
    // on a payment page of its own; each document is issued once.
    void lostPartialCloseIsOfferedBeforeWholeClose()
    {
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        UnknownClose start = startWithUnknownClose(sale, pages, LostReply);
        QVERIFY(start.workspace);
        auto &[workspace, ticket, issuedBefore, coffee] = start;
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
        const QString comId = sale.requests(QStringLiteral("POS.PartialClose")).first().comId;
        const QList<ClassicTicketLine> rest = workspace->ticket().ticketLines();

        pages.scriptPayment(payWholeInCash);
        pages.scriptPayment(payWholeInCash);
        closeAnswering(*workspace, true);
        QTRY_VERIFY(!workspace->isBusy());

        QVERIFY2(!workspace->message(), qPrintable(workspace->message().value_or(QString())));
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 2);
        const QList<FakeBackend::Request> partial = sale.requests(QStringLiteral("POS.PartialClose"));
        QCOMPARE(partial.size(), 2);
        QCOMPARE(partial.last().comId, comId);
        QCOMPARE(sale.requests(QStringLiteral("POS.Close")).size(), 1);
        QVERIFY(!sale.pendingCloseRecord(ticket));
        // The partial close's document first, then the whole close's, each shown once.
        QCOMPARE(pages.calls().previews.size(), 2);
        QCOMPARE(pages.calls().invoices.size(), 2);
        const PosInvoiceInput first = pages.calls().invoices.first();
        QCOMPARE(first.lines.size(), 1);
        QCOMPARE(first.lines.first().descricao, coffee);
        QCOMPARE(first.lines.first().quantidade, PosNumbers::formatQuantity(1));
        const PosInvoiceInput second = pages.calls().invoices.last();
        QCOMPARE(second.lines.size(), rest.size());
        QVERIFY(second.internalId != first.internalId);
    }

    // Refused when sent again, the pending close was not issued, whatever the ticket holds
    // now: the ticket is freed, the cashier told why, and a new close issues its document.
    void refusedPendingClose_data()
    {
        QTest::addColumn<bool>("linesReplaced");
        QTest::newRow("refused for its numbering, lines still on the ticket") << false;
        QTest::newRow("refused, its lines gone from the ticket") << true;
    }

    void refusedPendingClose()
    {
        QFETCH(bool, linesReplaced);
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        UnknownClose start = startWithUnknownClose(sale, pages, LostRequest);
        QVERIFY(start.workspace);
        auto &[workspace, ticket, issuedBefore, closedLine] = start;
        const std::optional<QString> record = sale.pendingCloseRecord(ticket);
        QVERIFY(record);
        if (linesReplaced) {
            // Another terminal replaces the lines: the pending close's line is gone.
            sale.setCounterTicket({Line{QStringLiteral("PAS001"), QStringLiteral("Pastel de nata"), 1, 130}});
        } else {
            // Signed in again, the close asked now no longer matches the pending one.
            sale.session = sale.backend.sampleSession(sale.company);
            workspace = startedCloseWorkspace(sale, pages);
            QVERIFY(workspace);
            sale.nextPartialCloseReply = PosBackendFixture::mobReply(
                "<Table><Status>ERROR</Status><Erro>1</Erro><Erro_Texto>Série não configurada.</Erro_Texto>"
                "<Codigo_Erro>Erro_Talao_Serie_Nula</Codigo_Erro></Table>");
        }

        pages.answerPartialOfFirstLine();
        closeAnswering(*workspace, true);
        QTRY_VERIFY(!workspace->isBusy());
        QCOMPARE(sale.issuedDocuments(), issuedBefore);
        QVERIFY(pages.calls().previews.isEmpty());
        if (linesReplaced) {
            const QString said = workspace->message().value_or(QString());
            QVERIFY2(said.startsWith(QStringLiteral("O servidor recusou o fecho pendente, que não foi emitido: "))
                         && said.endsWith(QStringLiteral("Pode fazer um novo fecho.")),
                     qPrintable(said));
            QVERIFY(!sale.pendingCloseRecord(ticket));
            pages.answerPartialOfFirstLine();
            closeSale(*workspace, false);
            QTRY_VERIFY(!workspace->isBusy());
            QVERIFY2(!workspace->message(), qPrintable(workspace->message().value_or(QString())));
            QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
            QCOMPARE(pages.calls().invoices.last().lines.first().descricao, QStringLiteral("Pastel de nata"));
            return;
        }
        QCOMPARE(workspace->message().value_or(QString()),
                 QStringLiteral("O servidor recusou o fecho pendente, que não foi emitido: Série/numeração "
                                "deste documento não configurada no servidor. Pode fazer um novo fecho."));
        QVERIFY(!sale.pendingCloseRecord(ticket));

        pages.answerPartialOfFirstLine();
        closeSale(*workspace, false);
        QTRY_VERIFY(!workspace->isBusy());
        QVERIFY2(!workspace->message(), qPrintable(workspace->message().value_or(QString())));
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
        QCOMPARE(pages.calls().invoices.last().lines.first().descricao, closedLine);
    }
};

QTEST_MAIN(TestClassicPendingPartialClose)
#include "test_wait.h"
#include "tst_classic_pending_partial_close.moc"
