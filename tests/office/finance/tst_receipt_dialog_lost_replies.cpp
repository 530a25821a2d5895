// The receipt dialog's writes whose reply was lost or refused, against the sample back end in
// the same process: a payment sent again under its id and recorded once, a receipt made once and
// printed once, a failed creation judged by the documents listed after it, and a refused receipt
// corrected and sent again as a new action.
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
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

class TestReceiptDialogLostReplies : public ReceiptDialogTestBase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init() { setUpWorkspace(); }
    void cleanup() { tearDownWorkspace(); }

    // The creation fails, yet the documents listed afterwards hold two new ones whose values
    // add up to the total in magnitude:
    // the receipt counts as made, and both print in reply order, one after the other; the
    // one listed before is never printed.
    void aFailedCreationThatShowsNewDocumentsOfTheTotalClosesAndPrintsEach()
    {
        m_printLog = new ReceiptPrintLog;
        m_printLog->gate.setSingleShot(true);
        m_printLog->gate.setInterval(0);
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        pay(QStringLiteral("60,00"));
        pay(QStringLiteral("40,50"));
        int listed = 0;
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Created.Query"),
                         [&listed](const FakeBackend::Request &) {
                             QStringList rows{QStringLiteral("Confirmed=1|Documento=5|Valor_Total=100.50")};
                             if (++listed > 1) {
                                 rows << QStringLiteral("Confirmed=1|Documento=7|Valor_Total=-60.00")
                                      << QStringLiteral("Confirmed=1|Documento=6|Valor_Total=-40.50")
                                      << QStringLiteral("Confirmed=0|Documento=abc|Valor_Total=1");
                             }
                             return OfficeBackendFixture::rowsReply(keyValueRows(rows));
                         });
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Create"),
                         [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("Erro interno")); });
        m_dialog->finishButton()->click();
        QTRY_VERIFY(!shownDialog());
        QTRY_COMPARE(m_printLog->started, QStringList{QStringLiteral("7")});
        QCoreApplication::processEvents();
        QCOMPARE(m_printLog->started, QStringList{QStringLiteral("7")});
        m_printLog->gate.start();
        QTRY_COMPARE(m_printLog->started, (QStringList{QStringLiteral("7"), QStringLiteral("6")}));
        QCOMPARE(m_printLog->ended, QStringList{QStringLiteral("7")});
        m_printLog->gate.start();
        QTRY_COMPARE(m_printLog->ended, (QStringList{QStringLiteral("7"), QStringLiteral("6")}));
        QCOMPARE(listed, 2);
    }

    // New documents of another total: the receipt is not taken as made; only "Cancelar" is
    // left. While the check runs the dialog cannot be closed.
    void newDocumentsOfAnotherTotalLeaveOnlyCancel()
    {
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        pay(QStringLiteral("100,50"));
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        bool hold = true;
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Created.Query"),
                         [sample, &hold](const FakeBackend::Request &request) {
                             if (hold) {
                                 FakeBackend::Reply held;
                                 held.hold = true;
                                 return held;
                             }
                             return sample->handle(request);
                         });
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Create"), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply(keyValueRows({QStringLiteral("Success=1")}));
        });
        m_dialog->finishButton()->click();
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        QVERIFY(!m_dialog->cancelButton()->isEnabled());
        QTest::keyClick(m_dialog, Qt::Key_Escape);
        m_dialog->reject();
        QVERIFY(m_dialog->isVisible());
        // The second list comes from the sample; the scripted creation made nothing there, so
        // a new receipt of 1,00 stands for a document of another total.
        QSqlQuery insert(sample->database());
        QVERIFY(insert.exec(QStringLiteral(
            "INSERT INTO office_documents (company, side, document_type, description, series, number, entity, "
            "entity_name, address_code, currency, issued_on, due_on, tax_cents, total_cents, debit_cents, credit_cents, "
            "debt_cents, closed, annulled, reason, internal, system, settled, line_count, changed_at) VALUES ('x', 'C', "
            "'RC', 'Recibo', 'A', 900, 'C0004', '', '1', 'EUR', '2026-01-01', '2026-01-01', 0, 100, 0, 100, 0, 1, 0, "
            "'', 0, 0, 1, 0, '2026-01-01 10:00:00')")));
        hold = false;
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply(keyValueRows({QStringLiteral("Confirmed=1")})));
        QTRY_VERIFY(!m_dialog->draft().busy);
        QCOMPARE(m_dialog->shownError(),
                 QStringLiteral("Não foi possível confirmar a criação. Não repita sem consultar os documentos.\n"
                                "Não repita o recebimento sem consultar os documentos e confirmar se o recibo foi criado."));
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

    // The back end records a payment and its reply is lost. When the list read after the
    // failure shows it, it is there once; when that read is lost too, "Adicionar pagamento"
    // sends the same payment again under the same request id, and the back end answers with its
    // first reply instead of recording a second payment. Once answered, the next payment is a
    // new action with a new id.
    void aLostPaymentReplyRecordsThePaymentOnce_data()
    {
        QTest::addColumn<int>("lost"); // replies lost in a row: the payment's, then the list read after it
        QTest::newRow("the list read after it shows it") << 1;
        QTest::newRow("the list read after it is lost too") << 2;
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
        QCOMPARE(bodies->size(), 1);
        if (lost == 2) {
            // Nothing tells whether it was recorded: the list shown is the one before it and the
            // same payment may be sent again, nothing else.
            QVERIFY(!m_dialog->draft().paymentsConfirmed);
            QCOMPARE(m_dialog->paymentSection()->table()->model()->rowCount(), 0);
            QCOMPARE(m_dialog->shownError(), QStringLiteral("Não foi possível confirmar o pagamento. Adicione-o de novo "
                                                            "quando houver ligação: não fica registado duas vezes."));
            QCOMPARE(m_dialog->paymentSection()->valueField()->text(), QStringLiteral("60,00"));
            QVERIFY(!m_dialog->finishButton()->isVisibleTo(m_dialog));
            QVERIFY(m_dialog->paymentSection()->addButton()->isEnabled());
            m_dialog->paymentSection()->addButton()->click();
            QTRY_COMPARE(sent("DebtReceipt.Payment.Query"), reads + 2);
            QTRY_VERIFY(!m_dialog->draft().busy);
            const QList<FakeBackend::Request> payments = m_fx->backend.requestsFor(QStringLiteral("DebtReceipt.Payment.Add"));
            QCOMPARE(payments.size(), 2);
            QVERIFY(!OfficeBackendFixture::comId(payments.at(0)).isEmpty());
            QCOMPARE(OfficeBackendFixture::comId(payments.at(1)), OfficeBackendFixture::comId(payments.at(0)));
            QCOMPARE(bodies->size(), 2);
            QCOMPARE(bodies->at(1), bodies->at(0));
            QCOMPARE(recorded(), 1);
            QCOMPARE(m_dialog->shownError(), QString());
        } else {
            QCOMPARE(sent("DebtReceipt.Payment.Add"), 1);
        }
        QVERIFY(m_dialog->draft().paymentsConfirmed);
        QCOMPARE(m_dialog->paymentSection()->table()->model()->rowCount(), 1);
        const std::optional<mpz_class> left = m_dialog->draft().remaining();
        QVERIFY(left && *left == 4050);
        QCOMPARE(m_dialog->paymentSection()->valueField()->text(), QStringLiteral("40,50"));

        const QString firstId = OfficeBackendFixture::comId(m_fx->backend.requestsFor(QStringLiteral("DebtReceipt.Payment.Add")).first());
        pay(QStringLiteral("40,50"));
        const QList<FakeBackend::Request> all = m_fx->backend.requestsFor(QStringLiteral("DebtReceipt.Payment.Add"));
        QVERIFY(OfficeBackendFixture::comId(all.constLast()) != firstId);
        QCOMPARE(recorded(), 2);
        QVERIFY(m_dialog->finishButton()->isVisibleTo(m_dialog));
    }

    // The receipt is made and its answer lost, or its request never reaches the back end. When
    // the documents listed after it show it, the dialog closes and prints it; when nothing tells,
    // the clerk is told it may be made, the fields stay as sent, and "Processar recebimento"
    // sends it again under the same request id: one receipt, printed once.
    void aLostReceiptIsMadeOnce_data()
    {
        QTest::addColumn<bool>("applied");   // the first try reached the back end
        QTest::addColumn<bool>("listLost");  // the list read after it got no answer either
        QTest::addColumn<bool>("closed");    // the clerk closes the dialog instead of trying again
        QTest::newRow("reply lost, the list after it shows it") << true << false << false;
        QTest::newRow("reply and the list after it lost") << true << true << false;
        QTest::newRow("request lost") << false << false << false;
        QTest::newRow("reply and the list after it lost, then closed") << true << true << true;
    }

    void aLostReceiptIsMadeOnce()
    {
        QFETCH(bool, applied);
        QFETCH(bool, listLost);
        QFETCH(bool, closed);
        m_printLog = new ReceiptPrintLog;
        m_printLog->gate.setSingleShot(true);
        m_printLog->gate.setInterval(0);
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        pay(QStringLiteral("100,50"));
        SampleBackend *sample = &m_fx->backend.useSampleBackend();
        const auto receipts = [sample] {
            QSqlQuery query(sample->database());
            return query.exec(QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE document_type = 'RC' "
                                             "AND entity = 'C0004'"))
                           && query.next()
                       ? query.value(0).toInt()
                       : -1;
        };
        const int before = receipts();
        auto creates = std::make_shared<int>(0);
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Create"),
                         [sample, creates, applied](const FakeBackend::Request &request) {
                             if (++*creates > 1) {
                                 return sample->handle(request);
                             }
                             FakeBackend::Reply reply = applied ? sample->handle(request) : FakeBackend::Reply();
                             reply.drop = true;
                             return reply;
                         });
        auto lists = std::make_shared<int>(0);
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Created.Query"),
                         [sample, lists, listLost](const FakeBackend::Request &request) {
                             FakeBackend::Reply reply = sample->handle(request);
                             reply.drop = listLost && ++*lists == 2;
                             return reply;
                         });
        m_dialog->finishButton()->click();
        const bool told = listLost || !applied;
        if (told) {
            QTRY_VERIFY(!m_dialog->draft().busy);
            QCOMPARE(receipts(), before + (applied ? 1 : 0));
            QCOMPARE(m_dialog->shownError(), QStringLiteral("Sem resposta do servidor: o recibo pode já ter sido criado. "
                                                            "Processar de novo não o cria duas vezes."));
            // Sent again only as it was sent: the receipt's fields and the payments are shut.
            QVERIFY(m_dialog->draft().createUnanswered);
            QVERIFY(m_dialog->finishButton()->isEnabled());
            QVERIFY(!m_dialog->documentSection()->notesField()->isEnabled());
            QVERIFY(!m_dialog->paymentSection()->valueField()->isEnabled());
            QVERIFY(m_dialog->cancelButton()->isEnabled());
            if (closed) {
                // Perhaps made: the view reads the debts again, and they show it made.
                const int searches = sent("DebtReceipt.Query");
                m_dialog->cancelButton()->click();
                QTRY_VERIFY(!shownDialog());
                QTRY_COMPARE(sent("DebtReceipt.Query"), searches + 1);
                QTRY_VERIFY(!st().loading);
                QCOMPARE(receipts(), before + 1);
                QCOMPARE(sent("DebtReceipt.Create"), 1);
                QVERIFY(m_printLog->started.isEmpty());
                return;
            }
            m_dialog->finishButton()->click();
        }
        QTRY_VERIFY(!shownDialog());
        QCOMPARE(receipts(), before + 1);
        const QList<FakeBackend::Request> tries = m_fx->backend.requestsFor(QStringLiteral("DebtReceipt.Create"));
        QCOMPARE(tries.size(), told ? 2 : 1);
        for (const FakeBackend::Request &request : tries) {
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$")).match(request.comId).hasMatch(),
                     qPrintable(request.comId));
            QCOMPARE(request.comId, tries.first().comId);
            QCOMPARE(OfficeBackendFixture::requestFields(request), OfficeBackendFixture::requestFields(tries.first()));
        }
        // The list before the first try is the one a retry compares with: the receipt prints once.
        QTRY_COMPARE(m_printLog->started.size(), 1);
        m_printLog->gate.start();
        QTRY_COMPARE(m_printLog->ended.size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(m_printLog->started.size(), 1);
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
