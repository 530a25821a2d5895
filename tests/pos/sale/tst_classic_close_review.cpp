// A close never bills twice and never hides an issued document: lost replies, faults on a
// resend, acknowledgements that carry error elements, words that only look like a session
// end, no keyring, and a workspace left while its layout loads; all against the sample back
// end in-process with its knobs.
#include "core/texts/pos_text.h"
#include "platform/async/shared_outcome.h"
#include "platform/errors/format_error.h"
#include "pos/protocol/close/pos_close_uncertain_exception.h"
#include "pos/sale/classic_ticket_reader.h"
#include "pos/sale/classic_workspace.h"
#include "pos/sale/close/classic_pending_close_judge.h"
#include "pos/sale/close/classic_sale_close.h"

#include "await_task.h"
#include "close_sale_backend.h"
#include "close_sale_workspace.h"
#include "fake_plugins.h"
#include "pos_test_environment.h"
#include "scripted_close_pages.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

// Each value selects one branch of the switch in reviewCases(). The branch sets the back end's
// knobs and runs the closes, and the checks after the switch compare the totals from the data row.
enum class Review {
    faultOnResend,
    gatewayPageOnResend,
    ackWithEmptyErrorText,
    unreadAckWithEmptyErrorText,
    wholeCloseReplyLost,
    customerNamedSessionEnded,
    noKeyring,
};

// Taken from the exception itself, so these tests follow its wording and check which outcome was
// reported, not how it is phrased.
const QString uncertainText = QString::fromUtf8(PosCloseUncertainException().what());
const QString noFiscalText = QStringLiteral("Documento fechado, mas os dados fiscais definitivos ainda não "
                                            "estão disponíveis. Consulte o histórico antes de imprimir.");

// The number of the company's newest document as the history shows it ("FS A/3").
QString newestDocument(const CloseSaleBackend &sale)
{
    // Asks the sample back end's own database, not the client, so the expected number does not
    // depend on the code under test. The highest id counts as the newest document.
    QSqlQuery query(sale.sample->database());
    query.prepare(QStringLiteral("SELECT document_type || ' ' || series || '/' || number FROM documents "
                                 "WHERE company = ? ORDER BY id DESC LIMIT 1"));
    query.addBindValue(sale.company);
    // A failed query and a company without documents both give an empty string.
    return query.exec() && query.next() ? query.value(0).toString() : QString();
}

using HeldPayment = Async::SharedOutcome<std::optional<ClassicPaymentRequest>>;

// A payment page that answers only when the test says so.
QCoro::Task<std::optional<ClassicPaymentRequest>> heldPaymentAnswer(std::shared_ptr<HeldPayment> held)
{
    // The shared pointer is taken by value, so the coroutine frame keeps the outcome alive while
    // it is suspended, whatever the test does with its own copy.
    co_return co_await held->wait();
}

// Renames the customer directly in the database, on the rows of table 0 with status A. It has to
// run before the workspace starts, because the workspace already holds its ticket once it has
// started.
void nameCounterCustomer(const CloseSaleBackend &sale, const QString &name)
{
    QSqlQuery query(sale.sample->database());
    query.prepare(QStringLiteral("UPDATE tickets SET name = ? WHERE company = ? AND table_no = '0' AND status = 'A'"));
    query.addBindValue(name);
    query.addBindValue(sale.company);
    // QVERIFY returns from this helper only. A failure is recorded, but the calling test runs on.
    // An update that matches no row still passes.
    QVERIFY(query.exec());
}

} // namespace


// Three kinds of test share this class: whole closes run through a workspace, direct calls of the
// judge and the ticket reader with literal input, and workspaces destroyed while a load or a
// payment page is still waiting.
class TestClassicCloseReview : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;

    // Runs a close of table 0 that is expected to ask nothing; one that raised a question would
    // wait here for an answer nobody gives. An uncertain outcome also ends ok, since it reaches
    // the cashier as the workspace's message and not as a failed task.
    static void closeSale(ClassicWorkspace &workspace, bool quick)
    {
        QVERIFY(awaitTask(workspace.newClose()->run(QStringLiteral("0"), quick)).ok());
        // The end of the task is not taken as the end of the work: the event loop runs on until
        // the workspace drops its busy flag, so the next close does not start into a busy one.
        QTRY_VERIFY(!workspace.isBusy());
    }

    // A close that meets a question named `question` and answers it with its confirm button.
    static void closeConfirming(ClassicWorkspace &workspace, bool quick, const QString &question,
                                QString *asked = nullptr)
    {
        // The task is started but not awaited yet. It stops at the question, so awaiting it here
        // would block before the button could be clicked.
        QCoro::Task<void> close = workspace.newClose()->run(QStringLiteral("0"), quick);
        // QPointer turns null when the box is destroyed, which the last check of this helper waits
        // for. A plain pointer would dangle.
        QPointer<QMessageBox> box;
        // The object names are built from the question: "pending-close" looks for the box
        // "pending-close-question" and the button "pending-close-confirm". The assignment sits
        // inside the polled condition, so the search repeats until the box exists.
        QTRY_VERIFY((box = workspace.findChild<QMessageBox *>(question + QStringLiteral("-question"))));
        // The text is copied before the click, because the box may be gone once it is answered.
        if (asked) {
            *asked = box->informativeText();
        }
        QTest::mouseClick(box->findChild<QPushButton *>(question + QStringLiteral("-confirm")), Qt::LeftButton);
        QVERIFY(awaitTask(std::move(close)).ok());
        QTRY_VERIFY(!workspace.isBusy());
        QTRY_VERIFY(!box); // gone before the next close asks again
    }

    // A partial close of one of the first line whose reply is lost after it took effect.
    static void partialCloseLosingItsReply(CloseSaleBackend &sale, ScriptedClosePages &pages,
                                           ClassicWorkspace &workspace, int issuedBefore)
    {
        sale.losePartialCloseReply = true;
        // The page's answer is scripted before the close starts, and once for each partial close,
        // so every caller that closes again scripts another answer first.
        pages.answerPartialOfFirstLine();
        closeSale(workspace, false);
        // The document exists, yet the client cannot know that without a reply, so the cashier
        // must be told the outcome is uncertain and not that the close failed.
        QCOMPARE(workspace.message().value_or(QString()), uncertainText);
        // Proves the back end really issued the document. Without this the later resend could pass
        // as a first send.
        QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Qt Test calls this before each data row as well, so no row inherits the fakes or the short
    // timings of the one before.
    void init() { resetSaleTestEnvironment(m_fakes, std::chrono::milliseconds(5)); }
    // The timings are static state outside this object. Qt Test runs cleanup() after a failed row
    // too, so they do not leak into the next one.
    void cleanup() { ClassicCloseTimings::setForTesting(std::nullopt); }

    // The counts cover the whole case, including resends. More requests than documents means that
    // a repeat was recognised and billed once.
    void reviewCases_data()
    {
        QTest::addColumn<Review>("review");
        QTest::addColumn<int>("documents");    // issued by the whole case
        QTest::addColumn<int>("previews");     // documents shown
        QTest::addColumn<int>("partialCloses"); // POS.PartialClose requests sent
        QTest::addColumn<QString>("message");  // left in the status line at the end

        // Three sends and one document: the first reply is lost, the second is a fault, and the
        // third is answered with what the first one produced.
        QTest::newRow("partial, reply lost, database fault on the resend, then acknowledged")
            << Review::faultOnResend << 1 << 1 << 3 << QString();
        QTest::newRow("partial, reply lost, gateway error page on the resend, then acknowledged")
            << Review::gatewayPageOnResend << 1 << 1 << 3 << QString();
        QTest::newRow("partial acknowledged with an empty Erro_Texto")
            << Review::ackWithEmptyErrorText << 1 << 1 << 1 << QString();
        // Two documents, one for the partial close and one for the rest of the table, but a single
        // preview, because the first document could not be read when it was issued.
        QTest::newRow("acknowledged with an empty Erro_Texto, its document unread: the rest closes")
            << Review::unreadAckWithEmptyErrorText << 2 << 1 << 1 << QString();
        // No partial request is counted here, since the whole table goes through POS.Close. The
        // one preview comes from confirming the offer to open the issued document.
        QTest::newRow("whole close, reply lost: the issued document is offered")
            << Review::wholeCloseReplyLost << 1 << 1 << 0 << QString();
        QTest::newRow("customer named Sessão terminada Lda on the ticket and in the acknowledgement")
            << Review::customerNamedSessionEnded << 1 << 1 << 1 << QString();
        QTest::newRow("no keyring: the partial close goes, kept in the outbox")
            << Review::noKeyring << 1 << 1 << 1 << QString();
    }

    // Starts a workspace on a fresh back end, lets the chosen branch play its closes, then checks
    // message, documents, previews and requests against the row. Branches leave the final close to
    // these common checks and verify only their own steps in between.
    void reviewCases()
    {
        QFETCH(Review, review);
        QFETCH(int, documents);
        QFETCH(int, previews);
        QFETCH(int, partialCloses);
        QFETCH(QString, message);
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        if (review == Review::customerNamedSessionEnded) {
            nameCounterCustomer(sale, QStringLiteral("Sessão terminada Lda"));
        }
        auto workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        // Read before any close, because the pending record is looked up by this ticket number
        // throughout the case.
        const QString ticket = workspace->ticket().talao();
        const QString coffee = workspace->ticket().lines().first().descricao;
        // The checks count from here, so they do not depend on how many documents the sample data
        // already holds.
        const int issuedBefore = sale.issuedDocuments();

        switch (review) {
        case Review::faultOnResend:
        case Review::gatewayPageOnResend: {
            partialCloseLosingItsReply(sale, pages, *workspace, issuedBefore);
            // Kept to compare after the failed resend. The record has to stay exactly the same, or
            // a later repeat could no longer be matched with the document already issued.
            const std::optional<QString> record = sale.pendingCloseRecord(ticket);
            QVERIFY(record);
            // Neither reply acknowledges the request: one is a database fault, the other an HTML
            // page with status 502. Both must leave the close as uncertain as the lost reply did.
            sale.nextPartialCloseReply =
                review == Review::faultOnResend
                    ? FakeBackend::fault(QStringLiteral("Erro_Database: a base de dados não está disponível."))
                    : FakeBackend::Reply{502, "<html><body><h1>502 Bad Gateway</h1></body></html>", "text/html"};
            // The cashier closes the line again: the pending close is offered and sent again.
            pages.answerPartialOfFirstLine();
            closeConfirming(*workspace, false, QStringLiteral("pending-close"));
            QCOMPARE(workspace->message().value_or(QString()), uncertainText);
            QCOMPARE(sale.pendingCloseRecord(ticket), record);
            // Still one document after two sends: the resend that failed added none.
            QCOMPARE(sale.issuedDocuments(), issuedBefore + 1);
            // Nothing is shown while the outcome is uncertain. The single preview of this case has
            // to come from the acknowledged repeat below.
            QVERIFY(pages.calls().previews.isEmpty());
            // And again: this time the back end answers the repeat with what it kept.
            pages.answerPartialOfFirstLine();
            closeConfirming(*workspace, false, QStringLiteral("pending-close"));
            break;
        }
        case Review::ackWithEmptyErrorText:
            // The element is present but empty. Taking its mere presence as an error would turn an
            // issued document into a failed close.
            sale.partialCloseReplyExtra = "<Erro_Texto></Erro_Texto>";
            pages.answerPartialOfFirstLine();
            closeSale(*workspace, false);
            break;
        case Review::unreadAckWithEmptyErrorText:
            sale.partialCloseReplyExtra = "<Erro_Texto></Erro_Texto>";
            sale.fiscalIdentityFromRead = 0; // issued, but its document cannot be read yet
            pages.answerPartialOfFirstLine();
            closeSale(*workspace, false);
            // This text differs from the uncertain one: the document is known to be issued and
            // only its fiscal data is missing, so there is nothing to send again.
            QCOMPARE(workspace->message().value_or(QString()), noFiscalText);
            QVERIFY(!sale.pendingCloseRecord(ticket)); // settled by its acknowledgement
            // Counted from the reads already made, so that the next read finds the data: after 4
            // reads this becomes 5.
            sale.fiscalIdentityFromRead = sale.fiscalReads + 1;
            closeSale(*workspace, true); // the rest of the table
            break;
        case Review::wholeCloseReplyLost: {
            sale.loseCloseReply = true;
            QString asked;
            // One run does it all: the close is sent, its reply is lost, the same run sends it
            // again, and then it asks whether to open the issued document.
            closeConfirming(*workspace, true, QStringLiteral("issued-document"), &asked);
            QCOMPARE(asked, QStringLiteral("O documento %1 foi emitido. Abrir para imprimir?").arg(newestDocument(sale)));
            // Sent again under its own id; the back end answered the repeat from its store.
            const QList<FakeBackend::Request> sent = sale.requests(QStringLiteral("POS.Close"));
            QCOMPARE(sent.size(), 2);
            // The equal id is what lets the back end see a repeat. With a new one the second
            // request would be another sale.
            QCOMPARE(sent.last().comId, sent.first().comId);
            break;
        }
        case Review::customerNamedSessionEnded:
            // The acknowledgement now carries the same words as the ticket's customer. Read as a
            // session end, they would hide a document that was issued.
            sale.partialCloseReplyExtra = "<Nome>Sessão terminada Lda</Nome>";
            pages.answerPartialOfFirstLine();
            closeSale(*workspace, false);
            break;
        case Review::noKeyring: {
            // Set only after the workspace has started, so the start itself is not affected and
            // just the close runs without a keyring.
            m_fakes.secureStorage->missing = true;
            // Held in the outbox while it is sent, before any answer.
            std::optional<QString> keptAtSend;
            // Looks into the outbox at the moment the request arrives, then hands the request to
            // the sample back end so the close goes on as usual. The captured references stay
            // valid because closeSale() waits for the close within this block.
            sale.backend.on(QStringLiteral("Mob"), QStringLiteral("POS.PartialClose"),
                            [&sale, &keptAtSend, ticket](const FakeBackend::Request &request) {
                                keptAtSend = sale.pendingCloseRecord(ticket);
                                return sale.sample->handle(request);
                            });
            pages.answerPartialOfFirstLine();
            closeSale(*workspace, false);
            // An empty value would mean that the request left before its record was stored, and a
            // lost reply would then leave nothing to repeat.
            QVERIFY(keptAtSend);
            // The record must hold the id that was really sent, since a repeat under any other id
            // could not be recognised.
            QVERIFY(keptAtSend->contains(sale.requests(QStringLiteral("POS.PartialClose")).first().comId));
            break;
        }
        }

        QCOMPARE(workspace->message().value_or(QString()), message);
        QCOMPARE(sale.issuedDocuments(), issuedBefore + documents);
        QCOMPARE(pages.calls().previews.size(), previews);
        QCOMPARE(sale.requests(QStringLiteral("POS.PartialClose")).size(), partialCloses);
        if (partialCloses > 0) {
            QVERIFY(!sale.pendingCloseRecord(ticket)); // confirmed once its document was built
            // In the excluded case the last invoice belongs to the close of the remaining lines,
            // so its first line need not be the one closed first.
            if (review != Review::unreadAckWithEmptyErrorText) {
                QCOMPARE(pages.calls().invoices.last().lines.first().descricao, coffee);
            }
        }
        // Only the two resend cases get here. Their first and last requests must share one id,
        // even with a failed attempt between them.
        if (partialCloses > 1) {
            const QList<FakeBackend::Request> sent = sale.requests(QStringLiteral("POS.PartialClose"));
            QCOMPARE(sent.last().comId, sent.first().comId);
        }
    }

    // The rows fix an order of evidence. An acknowledgement with the pending id means issued,
    // whatever else it contains. A refusal needs an error status together with a known code in a
    // table reply. The other replies listed stay uncertain.
    void judgeReadsTheRequestIdFirst_data()
    {
        using Verdict = ClassicPendingCloseJudge::Verdict;
        QTest::addColumn<QString>("reply");
        QTest::addColumn<Verdict>("verdict");
        // The %1 takes extra elements, so the rows built from it differ only in what surrounds the
        // matching id c-1.
        const QString ack = QStringLiteral("<Table><Status>OK</Status><ComId>c-1</ComId><Talao_Emitido>58</Talao_Emitido>"
                                           "<Talao_Restante>57</Talao_Restante>%1</Table>");
        QTest::newRow("acknowledgement") << ack.arg(QString()) << Verdict::issued;
        QTest::newRow("acknowledgement with empty error elements")
            << ack.arg(QStringLiteral("<Erro></Erro><Erro_Texto></Erro_Texto><ErrorCode/>")) << Verdict::issued;
        // The note contains "Exception", "fault" and "erro_". Searching the raw text for such
        // words would misjudge this reply.
        QTest::newRow("acknowledgement naming an exception in a note")
            << ack.arg(QStringLiteral("<Notas>Exception: fault erro_ de teste</Notas>")) << Verdict::issued;
        // A complete acknowledgement, but for c-2 while c-1 is pending, so it says nothing about
        // the pending close.
        QTest::newRow("acknowledgement of another request")
            << QStringLiteral("<Table><Status>OK</Status><ComId>c-2</ComId><Talao_Emitido>58</Talao_Emitido>"
                              "<Talao_Restante>57</Talao_Restante></Table>")
            << Verdict::uncertain;
        const QString fault = QStringLiteral("<soap:Fault xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                             "<faultcode>soap:Server</faultcode><faultstring>%1</faultstring>"
                                             "</soap:Fault>");
        QTest::newRow("database fault") << fault.arg(QStringLiteral("Erro_Database: indisponível"))
                                        << Verdict::uncertain;
        // The same code counts as a refusal in a table with an error status. Inside a fault it
        // does not prove that nothing was issued.
        QTest::newRow("numbering code inside a fault")
            << fault.arg(QStringLiteral("Erro_Talao_Serie_Nula")) << Verdict::uncertain;
        QTest::newRow("refused for its numbering")
            << QStringLiteral("<Table><Status>ERROR</Status><Erro>1</Erro><Erro_Texto>Série nula</Erro_Texto>"
                              "<Codigo_Erro>Erro_Talao_Serie_Nula</Codigo_Erro></Table>")
            << Verdict::refused;
        // Here the code stands in Erro itself and the status is spelt ERRO, while the row above
        // has a plain 1 in Erro and the code in Codigo_Erro. Both forms must be understood.
        QTest::newRow("refused for a missing tax id")
            << QStringLiteral("<Table><Status>ERRO</Status><Erro>Erro_Talao_Contribuinte_Obrigatorio</Erro></Table>")
            << Verdict::refused;
        QTest::newRow("refused for its lines, gone from the ticket")
            << QStringLiteral("<Table><Status>ERROR</Status><Erro>1</Erro><Codigo_Erro>Erro_Linhas</Codigo_Erro></Table>")
            << Verdict::refused;
        // An error status alone is not enough: a database error leaves open whether the document
        // was stored.
        QTest::newRow("refused by a database error")
            << QStringLiteral("<Table><Status>ERROR</Status><Codigo_Erro>Erro_Database</Codigo_Erro></Table>")
            << Verdict::uncertain;
        QTest::newRow("refusal code under an OK status")
            << QStringLiteral("<Table><Status>OK</Status><Codigo_Erro>Erro_Talao_Serie_Nula</Codigo_Erro></Table>")
            << Verdict::uncertain;
        // This page is well-formed XML, unlike the next row, so it has to be turned down for
        // lacking an acknowledgement and not for failing to parse.
        QTest::newRow("gateway page") << QStringLiteral("<html><body>502 Bad Gateway</body></html>") << Verdict::uncertain;
        QTest::newRow("not XML") << QStringLiteral("Service Unavailable") << Verdict::uncertain;
    }

    void judgeReadsTheRequestIdFirst()
    {
        QFETCH(QString, reply);
        QFETCH(ClassicPendingCloseJudge::Verdict, verdict);
        QCOMPARE(int(ClassicPendingCloseJudge::judge(reply, QStringLiteral("c-1"))), int(verdict));
    }

    void linesStillOnTicket_data()
    {
        QTest::addColumn<QString>("quantityNow"); // of line 7 on the ticket read now; empty: gone
        QTest::addColumn<bool>("still");
        QTest::newRow("as when asked") << QStringLiteral("2") << true;
        // Either reading of the comma, three or three thousand, is at least the 2 that were asked,
        // so the line counts as untouched.
        QTest::newRow("more than when asked") << QStringLiteral("3,000") << true;
        QTest::newRow("one taken by the close") << QStringLiteral("1") << false;
        QTest::newRow("line gone") << QString() << false;
    }

    // Tells whether the chosen lines still stand as they did when the close was asked. A smaller
    // quantity or a missing line suggests that the close took effect.
    void linesStillOnTicket()
    {
        QFETCH(QString, quantityNow);
        QFETCH(bool, still);
        LinhaPos asked;
        asked.numeroLinha = QStringLiteral("1");
        // Both lines built here share numeroLinha 1 and differ only in this number, so it alone
        // can tell them apart.
        asked.numeroLinhaDocumento = QStringLiteral("7");
        asked.quantidade = QStringLiteral("2");
        // The comparison is with the line's quantity of 2, not with the 1 passed here: with 1 left
        // on the ticket the expected answer is false.
        const QList<PosPartialCloseLine> chosen{PosPartialCloseLine::fromLinha(asked, 1)};
        QList<LinhaPos> now;
        LinhaPos other = asked;
        other.numeroLinhaDocumento = QStringLiteral("8");
        now.append(other);
        if (!quantityNow.isEmpty()) {
            LinhaPos line = asked;
            line.quantidade = quantityNow;
            now.append(line);
        }
        QCOMPARE(ClassicPendingCloseJudge::linesStillOnTicket(chosen, now), still);
    }

    // Totals are read like the lines, in whole cents: either mark may group thousands.
    void ticketTotalsReadThousands_data()
    {
        QTest::addColumn<QString>("lineTotal");
        QTest::addColumn<qint64>("total");
        QTest::newRow("thousands with a dot") << QStringLiteral("1.234,56") << qint64(123456);
        QTest::newRow("thousands with a space") << QStringLiteral("1 234,56") << qint64(123456);
        QTest::newRow("thousands with a comma") << QStringLiteral("1,234.56") << qint64(123456);
        QTest::newRow("decimal comma") << QStringLiteral("12,50") << qint64(1250);
        QTest::newRow("decimal point") << QStringLiteral("12.50") << qint64(1250);
        // An unreadable amount counts as zero and raises no error, so the line itself is still
        // listed.
        QTest::newRow("unreadable") << QStringLiteral("n/a") << qint64(0);
        // Past 2^53 cents a double drops the last cent; whole cents keep it.
        QTest::newRow("every cent of a large total") << QStringLiteral("90.071.992.547.409,93") << qint64(9007199254740993);
    }

    void ticketTotalsReadThousands()
    {
        QFETCH(QString, lineTotal);
        QFETCH(qint64, total);
        ClassicTicketRead read;
        read.lineRows = {Row{{QStringLiteral("Talao"), QStringLiteral("57")},
                             {QStringLiteral("Numero_Linha"), QStringLiteral("1")},
                             {QStringLiteral("Referencia"), QStringLiteral("VIN001")},
                             {QStringLiteral("Descricao"), QStringLiteral("Garrafeira")},
                             {QStringLiteral("Quantidade"), QStringLiteral("1")},
                             {QStringLiteral("Valor_Linha_Total"), lineTotal}}};
        // Fills the totals and the display lines of the same object from its raw rows, with no
        // back end involved.
        ClassicTicketReader::applyLineRows(read);
        QCOMPARE(read.totalCents, total);
        QCOMPARE(read.display.size(), 1);
        // With a single row the line total and the ticket total must agree. They would drift apart
        // if the two were parsed by different rules.
        QCOMPARE(read.display.first().totalCents, read.totalCents);
    }

    // "Voltar ao Quenzor" while the layout loads: the load ends without its workspace.
    void leavingWhileTheLayoutLoads()
    {
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        // Holds each reply back for 150 ms, which leaves time to destroy the workspace while the
        // layout request is under way.
        sale.backend.delayReplies(150);
        auto workspace = makeCloseWorkspace(sale, pages);
        QTRY_VERIFY_WITH_TIMEOUT(!sale.requests(QStringLiteral("POS.XML")).isEmpty(), 10000);
        // The catalog is asked for after the layout, so its absence shows that the load is still
        // waiting for the layout's reply.
        QVERIFY(sale.requests(QStringLiteral("POS.Catalog")).isEmpty());
        workspace.reset();
        // The layout's reply arrives after the workspace is gone; the load reads on.
        QTRY_VERIFY_WITH_TIMEOUT(!sale.requests(QStringLiteral("POS.Catalog")).isEmpty(), 10000);
        // A new workspace starts behind it; the old load's last reply comes first.
        auto again = startedCloseWorkspace(sale, pages);
        QVERIFY(again);
        // The new workspace has its own catalog, so the end of the abandoned load did not disturb
        // it.
        QVERIFY(!again->terminal().categories().isEmpty());
    }

    // "Voltar ao Quenzor" while the payment page is open: what the page still offers is
    // refused, and the close ends once the page answers, sending nothing.
    void leavingWhileThePaymentPageIsOpen()
    {
        CloseSaleBackend sale;
        ScriptedClosePages pages;
        auto held = std::make_shared<HeldPayment>();
        // Keeps the page's arguments beyond the page's opening. Being filled also serves as the
        // signal that the close has reached the payment page.
        auto shown = std::make_shared<std::optional<ClassicPaymentScreenArgs>>();
        pages.scriptPayment([held, shown](ClassicPaymentScreenArgs args) {
            *shown = std::move(args);
            return heldPaymentAnswer(held);
        });
        std::unique_ptr<ClassicWorkspace> workspace = startedCloseWorkspace(sale, pages);
        QVERIFY(workspace);
        std::shared_ptr<ClassicSaleClose> made = workspace->newClose();
        // Watches the close without keeping it alive, so the test can see both that it survives
        // the workspace and that it is released at its end.
        const std::weak_ptr<ClassicSaleClose> running = made;
        QCoro::Task<void> close = made->run(QStringLiteral("0"), false);
        // Drops the test's own reference. From here on the close has to keep itself alive while
        // its task waits for the page.
        made.reset();
        QTRY_VERIFY(shown->has_value());
        QVERIFY(workspace->isClosing());
        // Destroys the workspace with the payment page still unanswered, so the callbacks held in
        // the arguments now outlive it.
        workspace.reset();
        QVERIFY(!running.expired()); // the close holds itself until its end

        std::optional<QString> refusal;
        try {
            (void)(*shown)->onApplyDiscount(10, 0);
        } catch (const FormatError &e) {
            refusal = e.message();
        }
        // If the call did not throw, the optional would be empty and the comparison would fail, so
        // this checks the refusal as well as its text.
        QCOMPARE(refusal, QStringLiteral("O talão mudou durante o desconto."));
        // A valid payment, not a cancellation: the close must stop because its workspace is gone,
        // even though the page's answer would allow it to go on.
        held->succeed(cashRequest(QStringLiteral("FS"), QStringLiteral("1.00")));
        QVERIFY(awaitTask(std::move(close)).ok());
        QVERIFY(sale.requests(QStringLiteral("POS.Discount")).isEmpty());
        QVERIFY(sale.requests(QStringLiteral("POS.Close")).isEmpty());
        QVERIFY(sale.requests(QStringLiteral("POS.Payment.Add")).isEmpty());
        QVERIFY(running.expired()); // the page's arguments, still kept, do not keep it
    }
};

// The widgets need a QApplication, which this macro creates. The moc include after it is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestClassicCloseReview)
#include "tst_classic_close_review.moc"
