// The receipt dialog's writes whose reply was lost or refused, against the sample back end in
// the same process: a payment sent again under its id and recorded once, a receipt made once and
// printed once, a creation without an answer never judged by the documents listed after it, a
// kept receipt sent again under its id after a restart, and a refused receipt corrected and sent
// again as a new action.
#include "core/client/kept_write_rule.h"
#include "core/client/write_outbox.h"
#include "office/finance/debts/debt_receipt_view.h"
#include "office/finance/debts/receipt_dialog.h"
#include "office/finance/debts/receipt_document_section.h"
#include "office/finance/debts/receipt_payment_section.h"

#include "fake_backend.h"
#include "key_value_rows.h"
#include "office_backend_fixture.h"
#include "receipt_dialog_test_base.h"
#include "sample_backend.h"
#include "workspace_fixture.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// The receipts the sample back end holds for the customer these tests pay for.
int receiptsOfC0004(SampleBackend &sample)
{
    QSqlQuery query(sample.database());
    return query.exec(QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE document_type = 'RC' "
                                     "AND entity = 'C0004'"))
                   && query.next()
               ? query.value(0).toInt()
               : -1;
}

} // namespace

class TestReceiptDialogLostReplies : public ReceiptDialogTestBase
{
    Q_OBJECT

    // The ids of the finance writes of `action` the outbox file holds, read as another program would.
    static QStringList keptIds(const QString &action)
    {
        QStringList ids;
        {
            QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("receipt-outbox"));
            file.setDatabaseName(WriteOutbox::filePath());
            if (file.open()) {
                QSqlQuery query(file);
                query.prepare(QStringLiteral("SELECT com_id FROM outbox WHERE area = 'finance' AND action = ?"));
                query.addBindValue(action);
                if (query.exec()) {
                    while (query.next()) {
                        ids.append(query.value(0).toString());
                    }
                }
            }
            file.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("receipt-outbox"));
        return ids;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init() { setUpWorkspace(); }
    void cleanup()
    {
        tearDownWorkspace();
        // A write left kept by one case is no part of the next.
        WriteOutbox::clearForTesting();
    }

    // The creation gets no answer of the back end's own, yet the documents listed afterwards
    // hold new ones of the total: they decide nothing. The receipt stays kept and goes again
    // under its id; only the answer to that id makes it, and only the document it names prints.
    void aCreationWithoutAnAnswerIsNeverJudgedByTheDocumentsListed()
    {
        m_printLog = new ReceiptPrintLog;
        m_printLog->gate.setSingleShot(true);
        m_printLog->gate.setInterval(0);
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        pay(QStringLiteral("60,00"));
        pay(QStringLiteral("40,50"));
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Created.Query"),
                         [](const FakeBackend::Request &) {
                             return OfficeBackendFixture::rowsReply(
                                 keyValueRows({QStringLiteral("Confirmed=1|Documento=5|Valor_Total=100.50"),
                                               QStringLiteral("Confirmed=1|Documento=7|Valor_Total=-60.00"),
                                               QStringLiteral("Confirmed=1|Documento=6|Valor_Total=-40.50")}));
                         });
        bool answers = false;
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Create"), [&answers](const FakeBackend::Request &) {
            return answers ? OfficeBackendFixture::rowsReply(keyValueRows({QStringLiteral("Success=1|Documento=7")}))
                           : FakeBackend::fault(QStringLiteral("Erro interno"));
        });
        m_dialog->finishButton()->click();
        QTRY_VERIFY(!m_dialog->draft().busy);
        QVERIFY(shownDialog());
        QCOMPARE(m_dialog->shownError(), QStringLiteral("Sem resposta do servidor: o recibo pode já ter sido criado. "
                                                        "Processar de novo não o cria duas vezes."));
        QVERIFY(m_dialog->draft().createUnanswered);
        QVERIFY(!m_dialog->draft().created);
        QCOMPARE(sent("DebtReceipt.Created.Query"), 0);
        QVERIFY(m_printLog->started.isEmpty());
        answers = true;
        m_dialog->finishButton()->click();
        QTRY_VERIFY(!shownDialog());
        QTRY_COMPARE(m_printLog->started, QStringList{QStringLiteral("7")});
        m_printLog->gate.start();
        QTRY_COMPARE(m_printLog->ended, QStringList{QStringLiteral("7")});
        QCoreApplication::processEvents();
        QCOMPARE(m_printLog->started, QStringList{QStringLiteral("7")});
        const QList<FakeBackend::Request> tries = m_fx->backend.requestsFor(QStringLiteral("DebtReceipt.Create"));
        QCOMPARE(tries.size(), 3); // the first, its immediate resend, then the clerk's retry
        for (const FakeBackend::Request &request : tries) {
            QCOMPARE(request.comId, tries.first().comId);
            QCOMPARE(OfficeBackendFixture::requestFields(request), OfficeBackendFixture::requestFields(tries.first()));
        }
    }

    // The back end answers that the receipt was made but names no document: made, said so,
    // and from here only "Cancelar". While the creation runs the dialog cannot be closed.
    void anAnswerThatNamesNoDocumentLeavesOnlyCancel()
    {
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        pay(QStringLiteral("100,50"));
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Create"), [](const FakeBackend::Request &) {
            FakeBackend::Reply held;
            held.hold = true;
            return held;
        });
        m_dialog->finishButton()->click();
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        QVERIFY(!m_dialog->cancelButton()->isEnabled());
        QTest::keyClick(m_dialog, Qt::Key_Escape);
        m_dialog->reject();
        QVERIFY(m_dialog->isVisible());
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply(keyValueRows({QStringLiteral("Success=1")})));
        QTRY_VERIFY(!m_dialog->draft().busy);
        QCOMPARE(m_dialog->shownError(), QStringLiteral("O recibo ficou criado, uma só vez, mas não foi possível lê-lo "
                                                        "para o imprimir: consulte-o nos documentos."));
        QVERIFY(m_dialog->draft().created);
        QVERIFY(!m_dialog->finishButton()->isEnabled());
        QVERIFY(!m_dialog->paymentSection()->addButton()->isEnabled());
        QVERIFY(m_dialog->cancelButton()->isEnabled());
        m_dialog->finishButton()->click();
        QCOMPARE(sent("DebtReceipt.Create"), 1);
        // The back end said it made it: closing reads the debts again.
        const int searches = sent("DebtReceipt.Query");
        m_dialog->cancelButton()->click();
        QTRY_VERIFY(!shownDialog());
        QTRY_COMPARE(sent("DebtReceipt.Query"), searches + 1);
    }

    // The back end records a payment and its reply is lost. The same payment goes again at once,
    // exactly as sent and under the same request id, and the back end answers with its first
    // reply instead of recording a second payment. When that answer is lost too, the payment
    // stays kept and "Adicionar pagamento" is that same resend, whatever the list read after it
    // shows. Once answered, the next payment is a new action with a new id.
    void aLostPaymentReplyRecordsThePaymentOnce_data()
    {
        QTest::addColumn<int>("lost"); // replies lost in a row: the payment's, then its resend's
        QTest::newRow("the resend is answered") << 1;
        QTest::newRow("the resend is lost too") << 2;
    }
    void aLostPaymentReplyRecordsThePaymentOnce()
    {
        QFETCH(int, lost);
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        auto bodies = std::make_shared<QList<QByteArray>>();
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Payment.Add"), [sample, bodies](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sample->handle(request);
            bodies->append(reply.body);
            return reply;
        });
        const auto recorded = [sample] {
            QSqlQuery query(sample->database());
            return query.exec(QStringLiteral("SELECT COUNT(*) FROM debt_receipt_payments")) && query.next() ? query.value(0).toInt() : -1;
        };
        QCOMPARE(recorded(), 0);

        typeValue(QStringLiteral("60,00"));
        m_dialog->choosePaymentType(QStringLiteral("NU"));
        const int reads = sent("DebtReceipt.Payment.Query");
        m_fx->backend.loseNextReplies(lost);
        m_dialog->paymentSection()->addButton()->click();
        QTRY_COMPARE(sent("DebtReceipt.Payment.Query"), reads + 1);
        QTRY_VERIFY(!m_dialog->draft().busy);
        QCOMPARE(recorded(), 1); // applied though its reply was lost
        QCOMPARE(sent("DebtReceipt.Payment.Add"), 2);
        // The list read after it shows the payment: it only shows, and settles nothing.
        QVERIFY(m_dialog->draft().paymentsConfirmed);
        QCOMPARE(m_dialog->paymentSection()->table()->model()->rowCount(), 1);
        if (lost == 2) {
            QCOMPARE(m_dialog->shownError(), QStringLiteral("Não foi possível confirmar o pagamento. Adicione-o de novo "
                                                            "quando houver ligação: não fica registado duas vezes."));
            QVERIFY(m_dialog->draft().paymentUnanswered);
            QVERIFY(m_dialog->paymentSection()->addButton()->isEnabled());
            m_dialog->paymentSection()->addButton()->click();
            QTRY_COMPARE(sent("DebtReceipt.Payment.Query"), reads + 2);
            QTRY_VERIFY(!m_dialog->draft().busy);
            QCOMPARE(sent("DebtReceipt.Payment.Add"), 3);
        }
        QCOMPARE(m_dialog->shownError(), KeptWriteRule::appliedText());
        QVERIFY(!m_dialog->draft().paymentUnanswered);
        const QList<FakeBackend::Request> payments = m_fx->backend.requestsFor(QStringLiteral("DebtReceipt.Payment.Add"));
        QVERIFY(!OfficeBackendFixture::comId(payments.at(0)).isEmpty());
        for (const FakeBackend::Request &request : payments) {
            QCOMPARE(OfficeBackendFixture::comId(request), OfficeBackendFixture::comId(payments.at(0)));
        }
        for (const QByteArray &body : std::as_const(*bodies)) {
            QCOMPARE(body, bodies->at(0));
        }
        QCOMPARE(recorded(), 1);
        const std::optional<mpz_class> left = m_dialog->draft().remaining();
        QVERIFY(left && *left == 4050);
        QCOMPARE(m_dialog->paymentSection()->valueField()->text(), QStringLiteral("40,50"));

        const QString firstId = OfficeBackendFixture::comId(payments.first());
        pay(QStringLiteral("40,50"));
        const QList<FakeBackend::Request> all = m_fx->backend.requestsFor(QStringLiteral("DebtReceipt.Payment.Add"));
        QVERIFY(OfficeBackendFixture::comId(all.constLast()) != firstId);
        QCOMPARE(recorded(), 2);
        QVERIFY(m_dialog->finishButton()->isVisibleTo(m_dialog));
    }

    // The receipt is made and its answer lost, or its request never reaches the back end: it
    // goes again at once under the same id. When that is answered, the dialog closes and prints
    // the receipt the answer names; when not, the clerk is told it may be made, the fields stay
    // as sent, and "Processar recebimento" sends it again under the same id: one receipt,
    // printed once. Closed instead, the debts are read after the kept receipt goes again.
    void aLostReceiptIsMadeOnce_data()
    {
        QTest::addColumn<bool>("applied"); // the first try reached the back end
        QTest::addColumn<int>("lost");     // tries in a row whose reply is lost
        QTest::addColumn<bool>("closed");  // the clerk closes the dialog instead of trying again
        QTest::newRow("reply lost") << true << 1 << false;
        QTest::newRow("reply and its resend's lost") << true << 2 << false;
        QTest::newRow("request lost") << false << 1 << false;
        QTest::newRow("request and the resend lost") << false << 2 << false;
        QTest::newRow("reply and its resend's lost, then closed") << true << 2 << true;
    }

    void aLostReceiptIsMadeOnce()
    {
        QFETCH(bool, applied);
        QFETCH(int, lost);
        QFETCH(bool, closed);
        m_printLog = new ReceiptPrintLog;
        m_printLog->gate.setSingleShot(true);
        m_printLog->gate.setInterval(0);
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        pay(QStringLiteral("100,50"));
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        const auto receipts = [sample] { return receiptsOfC0004(*sample); };
        const int before = receipts();
        auto creates = std::make_shared<int>(0);
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Create"),
                         [sample, creates, applied, lost](const FakeBackend::Request &request) {
                             const int attempt = ++*creates;
                             if (attempt > lost) {
                                 return sample->handle(request);
                             }
                             // The first try reaches the back end or not; a resend always does.
                             const bool arrives = applied || attempt > 1;
                             FakeBackend::Reply reply = arrives ? sample->handle(request) : FakeBackend::Reply();
                             reply.drop = true;
                             return reply;
                         });
        m_dialog->finishButton()->click();
        const bool told = lost > 1;
        if (told) {
            QTRY_VERIFY(!m_dialog->draft().busy);
            QCOMPARE(receipts(), before + 1);
            QCOMPARE(m_dialog->shownError(), QStringLiteral("Sem resposta do servidor: o recibo pode já ter sido criado. "
                                                            "Processar de novo não o cria duas vezes."));
            // Sent again only as it was sent: the receipt's fields and the payments are shut.
            QVERIFY(m_dialog->draft().createUnanswered);
            QVERIFY(m_dialog->finishButton()->isEnabled());
            QVERIFY(!m_dialog->documentSection()->notesField()->isEnabled());
            QVERIFY(!m_dialog->paymentSection()->valueField()->isEnabled());
            QVERIFY(m_dialog->cancelButton()->isEnabled());
            if (closed) {
                // Perhaps made: the view sends the kept receipt again under its id, then reads
                // the debts, which show it made.
                const int searches = sent("DebtReceipt.Query");
                m_dialog->cancelButton()->click();
                QTRY_VERIFY(!shownDialog());
                QTRY_COMPARE(sent("DebtReceipt.Query"), searches + 1);
                QTRY_VERIFY(!st().loading);
                QCOMPARE(receipts(), before + 1);
                QCOMPARE(sent("DebtReceipt.Create"), 3);
                QCOMPARE(st().errorText, KeptWriteRule::appliedText());
                QVERIFY(m_printLog->started.isEmpty());
                return;
            }
            m_dialog->finishButton()->click();
        }
        QTRY_VERIFY(!shownDialog());
        QCOMPARE(receipts(), before + 1);
        const QList<FakeBackend::Request> tries = m_fx->backend.requestsFor(QStringLiteral("DebtReceipt.Create"));
        QCOMPARE(tries.size(), lost + 1);
        for (const FakeBackend::Request &request : tries) {
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$")).match(request.comId).hasMatch(),
                     qPrintable(request.comId));
            QCOMPARE(request.comId, tries.first().comId);
            QCOMPARE(OfficeBackendFixture::requestFields(request), OfficeBackendFixture::requestFields(tries.first()));
        }
        QTRY_COMPARE(m_printLog->started.size(), 1);
        m_printLog->gate.start();
        QTRY_COMPARE(m_printLog->ended.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(m_printLog->started.size(), 1);
    }

    // A receipt left without an answer stays in the outbox past a restart: the next time the
    // customer's debts are read it goes again under its own id, exactly as first sent, and the
    // back end answers it from its store: one receipt, and nothing left kept.
    void aKeptReceiptGoesAgainUnderItsIdAfterARestart()
    {
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        pay(QStringLiteral("100,50"));
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        const auto receipts = [sample] { return receiptsOfC0004(*sample); };
        const int before = receipts();
        m_fx->backend.loseNextReplies(2);
        m_dialog->finishButton()->click();
        QTRY_VERIFY(!m_dialog->draft().busy);
        QVERIFY(m_dialog->draft().createUnanswered);
        QCOMPARE(receipts(), before + 1);
        // As a new program finds the file.
        WriteOutbox::closeForTesting();
        const QStringList kept = keptIds(QStringLiteral("DebtReceipt.Create"));
        QCOMPARE(kept.size(), 1);
        const QString comId = kept.constFirst();
        const int searches = sent("DebtReceipt.Query");
        m_dialog->cancelButton()->click();
        QTRY_VERIFY(!shownDialog());
        QTRY_COMPARE(sent("DebtReceipt.Query"), searches + 1);
        QTRY_VERIFY(!st().loading);
        const QList<FakeBackend::Request> tries = m_fx->backend.requestsFor(QStringLiteral("DebtReceipt.Create"));
        QCOMPARE(tries.size(), 3);
        for (const FakeBackend::Request &request : tries) {
            QCOMPARE(request.comId, comId);
            QCOMPARE(OfficeBackendFixture::requestFields(request), OfficeBackendFixture::requestFields(tries.first()));
        }
        QCOMPARE(receipts(), before + 1);
        QVERIFY(keptIds(QStringLiteral("DebtReceipt.Create")).isEmpty());
    }

    // The back end refuses the receipt and lists nothing new: nothing was made, so the clerk reads
    // its sentence and may correct the receipt and send it again, as a new action.
    void aRefusedReceiptMayBeCorrectedAndSentAgain()
    {
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        pay(QStringLiteral("100,50"));
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        auto creates = std::make_shared<int>(0);
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Create"),
                         [sample, creates](const FakeBackend::Request &request) {
                             if (++*creates == 1) {
                                 // As the back end answers a series it does not know.
                                 FakeBackend::Request other = request;
                                 for (SoapNode &child : other.job.children) {
                                     if (child.name == u"Serie") {
                                         child.text = QStringLiteral("ZZ");
                                     }
                                 }
                                 return sample->handle(other);
                             }
                             return sample->handle(request);
                         });
        m_dialog->finishButton()->click();
        QTRY_VERIFY(!m_dialog->draft().busy);
        QCOMPARE(m_dialog->shownError(), QStringLiteral("A série ZZ não existe para o tipo de documento RC."));
        QVERIFY(!m_dialog->draft().created);
        QVERIFY(!m_dialog->draft().createUnanswered);
        QVERIFY(m_dialog->finishButton()->isEnabled());
        m_dialog->finishButton()->click();
        QTRY_VERIFY(!shownDialog());
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(QStringLiteral("DebtReceipt.Create"));
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent.at(1).comId != sent.at(0).comId);
    }
};

QTEST_MAIN(TestReceiptDialogLostReplies)
#include "tst_receipt_dialog_lost_replies.moc"
