/*
 * Drives the debt receipt dialog inside a test workspace and checks two sides of it: what the
 * dialog shows and which requests reach the fake back end. A case opens a receipt for ticked
 * debts, adds payments until nothing is left, then finishes or cancels and looks at the view
 * behind the dialog. Steps answered over the network are waited for with the QTRY macros before
 * their results are compared. The last case also opens the sample database a second time to see
 * what was stored.
 */
#include "core/numbers/office_number.h"
#include "office/finance/debts/debt_receipt_view.h"
#include "office/finance/debts/receipt_dialog.h"
#include "office/finance/debts/receipt_document_section.h"
#include "office/finance/debts/receipt_payment_model.h"
#include "office/finance/debts/receipt_payment_section.h"
#include "office/print/document_preview_dialog.h"
#include "platform/seams.h"
#include "platform/ui/dialog_room.h"
#include "platform/ui/field_sentence.h"

#include "fake_backend.h"
#include "key_value_rows.h"
#include "office_backend_fixture.h"
#include "receipt_dialog_test_base.h"
#include "sample_backend.h"
#include "widget_fit.h"
#include "workspace_fixture.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

// Qt Test runs the private slots itself. A slot whose name ends in _data fills a table, and its
// namesake then runs once for each row of it.
class TestReceiptDialog : public ReceiptDialogTestBase
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // Runs before each case and each data row, so a check such as one DebtReceipt.Lookup sent
    // counts this case's requests alone.
    void init() { setUpWorkspace(); }
    // Teardown belongs here and not at the end of a case: a failed QVERIFY returns from the case
    // at once, and cleanup still runs after it.
    void cleanup() { tearDownWorkspace(); }

    void theFieldsStartAsTodayAndTheTotalAndAnotherTypeEmptiesTheSeries()
    {
        // Local noon, turned from milliseconds into microseconds. Midday keeps the date at 2 March
        // even if it is read in a zone a few hours away.
        const qint64 noon = QDateTime(QDate(2026, 3, 2), QTime(12, 0)).toMSecsSinceEpoch() * 1000;
        // Set before the receipt is opened, because the draft's dates are checked as it stands on
        // opening. The value is captured by copy, so the clock does not refer to a local of this
        // case.
        Clock::setForTesting([noon] { return noon; });
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        // A reference, so the checks after chooseType see the changed draft without fetching it
        // again. It must not be used once the dialog is gone.
        const ReceiptDraft &draft = m_dialog->draft();
        // Totals are whole cents: 100,50 becomes 10050.
        QCOMPARE(draft.total, mpz_class(10050));
        QCOMPARE(draft.text(QStringLiteral("Data_Documento")), QStringLiteral("2026-03-02"));
        QCOMPARE(draft.text(QStringLiteral("Data_Pagamento")), QStringLiteral("2026-03-02"));
        QCOMPARE(m_dialog->paymentSection()->valueField()->text(), QStringLiteral("100,50"));
        // Both reads of the opening went out before either answer was used.
        QCOMPARE(sent("DebtReceipt.Lookup"), 1);
        QCOMPARE(sent("DebtReceipt.Payment.Query"), 1);
        QCOMPARE(draft.documentType, QStringLiteral("RC"));
        QCOMPARE(draft.series, QStringLiteral("A"));
        QCOMPARE(m_dialog->documentSection()->seriesList()->displayedText(), QStringLiteral("Série A"));
        // An empty list of payments that was read counts as confirmed: the flag does not mean that
        // something was paid. The finish button stays hidden because 100,50 is still owed.
        QVERIFY(draft.paymentsConfirmed);
        QVERIFY(!m_dialog->finishButton()->isVisibleTo(m_dialog));

        // RC is the type the draft already has; choosing it still empties the series.
        m_dialog->chooseType(QStringLiteral("RC"));
        QVERIFY(draft.series.isEmpty());
        QVERIFY(m_dialog->documentSection()->seriesList()->displayedText().isEmpty());
        // Only the choice is emptied. The list still offers its one series to pick again.
        QCOMPARE(m_dialog->documentSection()->seriesList()->items().size(), 1);

        // "Cancelar" sends nothing and leaves the view as it was.
        const int requests = int(m_fx->backend.requests().size());
        m_dialog->cancelButton()->click();
        QTRY_VERIFY(!shownDialog());
        QTRY_VERIFY(!st().loading);
        // Compared once the dialog is gone and the view is idle, so a search set off by closing
        // would show in the count.
        QCOMPARE(int(m_fx->backend.requests().size()), requests);
        QCOMPARE(st().selection.selected().size(), std::size_t(1));
    }

    // 60,00 and 40,50 of 100,50: each payment carries what was paid before it; the rest shows
    // in "Valor"; the receipt can be made only once nothing is left, and then settles the debt.
    void paymentsCoverTheTotalAndTheReceiptSettlesTheDebt()
    {
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        // A copy, because the debts are read again after the receipt and this row must still give
        // the old document and amount.
        const Row debt = st().selection.rows().at(m_ticked.first());
        const mpz_class before = OfficeNumber::debtCents(debt.value(QStringLiteral("Valor_Divida")));

        pay(QStringLiteral("60,00"));
        QCOMPARE(m_dialog->paymentSection()->valueField()->text(), QStringLiteral("40,50"));
        QVERIFY(!m_dialog->finishButton()->isVisibleTo(m_dialog));
        pay(QStringLiteral("40,50"));
        QCOMPARE(m_dialog->paymentSection()->valueField()->text(), QStringLiteral("0,00"));
        QVERIFY(m_dialog->finishButton()->isVisibleTo(m_dialog));
        // With 60,00 and 40,50 paid, the rest is 0,00 and no further payment can be added.
        QVERIFY(!m_dialog->paymentSection()->addButton()->isEnabled());
        QCOMPARE(m_dialog->shownError(), QString());

        const QList<Row> payments = allFields("DebtReceipt.Payment.Add");
        QCOMPARE(payments.size(), 2);
        // The field uses a decimal comma, the request a point: 60,00 goes out as 60.00.
        QCOMPARE(payments.at(0).value(QStringLiteral("Valor")), QStringLiteral("60.00"));
        QCOMPARE(payments.at(0).value(QStringLiteral("Pago_Esperado")), QStringLiteral("0.00"));
        QCOMPARE(payments.at(1).value(QStringLiteral("Valor")), QStringLiteral("40.50"));
        QCOMPARE(payments.at(1).value(QStringLiteral("Pago_Esperado")), QStringLiteral("60.00"));
        QCOMPARE(payments.at(0).value(QStringLiteral("Tipo_Pagamento")), QStringLiteral("NU"));
        // A payment without an account leaves the field out altogether; an empty Conta would fail
        // here. The table shows a dash in its place.
        QVERIFY(!payments.at(0).contains(QStringLiteral("Conta")));
        QAbstractItemModel *table = m_dialog->paymentSection()->table()->model();
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->index(1, ReceiptPaymentModel::valueColumn).data().toString(), QStringLiteral("40,50"));
        QCOMPARE(table->index(1, ReceiptPaymentModel::descriptionColumn).data().toString(), QStringLiteral("Numerário"));
        QCOMPARE(table->index(1, ReceiptPaymentModel::bankColumn).data().toString(), QStringLiteral("-"));

        const int searches = sent("DebtReceipt.Query");
        m_dialog->finishButton()->click();
        QTRY_VERIFY(!shownDialog());
        QCOMPARE(sent("DebtReceipt.Create"), 1);
        const Row create = lastFields("DebtReceipt.Create");
        const QStringList keys = create.keys();
        // Compares names and order from Entidade to the end, so a field added, missing or moved in
        // that stretch fails. Fields before Entidade are not compared.
        QCOMPARE(keys.mid(keys.indexOf(QStringLiteral("Entidade"))), (QStringList{QStringLiteral("Entidade"), QStringLiteral("Moeda"), QStringLiteral("Ver"),
                                             QStringLiteral("Tipo_Documento"), QStringLiteral("Serie"),
                                             QStringLiteral("Data_Documento")}));
        QCOMPARE(create.value(QStringLiteral("Entidade")), QStringLiteral("C0004"));
        // Finishing makes the view search exactly once more, and the rows below are valid only
        // after that search has loaded.
        QTRY_COMPARE(sent("DebtReceipt.Query"), searches + 1);
        QTRY_VERIFY(!st().loading);
        // The debt must still be listed, smaller by 10050 cents. If its row is gone the flag stays
        // false and the case fails.
        bool shrunk = false;
        for (const Row &row : st().selection.rows()) {
            if (row.value(QStringLiteral("Documento")) == debt.value(QStringLiteral("Documento"))) {
                shrunk = OfficeNumber::debtCents(row.value(QStringLiteral("Valor_Divida"))) == before - 10050;
            }
        }
        QVERIFY(shrunk);
    }

    // Over the smallest window the application allows, and over a wide screen: every caption
    // and button whole, nothing cut at a side, and the button that ends it in view once paid.
    void fitsItsRoomWithEveryTextWhole_data()
    {
        QTest::addColumn<QSize>("room");
        QTest::newRow("smallest window") << DialogRoom::smallestWindow;
        QTest::newRow("wide screen") << QSize(1920, 1080);
    }

    void fitsItsRoomWithEveryTextWhole()
    {
        QFETCH(QSize, room);
        openReceipt({QStringLiteral("100,50")});
        DialogRoom::fit(m_dialog, QSize(1220, 760), room);
        QVERIFY(m_dialog->width() <= room.width() && m_dialog->height() <= room.height());
        // Retried because a layout may need turns of the event loop to settle. On failure the
        // message names the cut widgets.
        QTRY_VERIFY2(cutWidgets(m_dialog).isEmpty(), qPrintable(cutWidgets(m_dialog).join(QStringLiteral("; "))));
        // Full payment brings the finish button into view, which can move its neighbours, so the
        // texts are checked again afterwards.
        pay(QStringLiteral("100,50"));
        QTRY_VERIFY(m_dialog->finishButton()->isVisibleTo(m_dialog));
        QTRY_VERIFY2(cutWidgets(m_dialog).isEmpty(), qPrintable(cutWidgets(m_dialog).join(QStringLiteral("; "))));
    }

    void aPaymentBeyondTheRestOrWithoutATypeIsRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sentence"); // beside the amount; empty when the amount passes
        // One cent above the 100,50 owed, the smallest amount that is too much.
        QTest::newRow("beyond the rest") << QStringLiteral("100,51") << QStringLiteral("NU")
                                         << QStringLiteral("O valor não pode ser superior ao que falta pagar (100,50).");
        QTest::newRow("nothing") << QStringLiteral("0") << QStringLiteral("NU") << QStringLiteral("Indique um valor superior a zero.");
        QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("NU") << QStringLiteral("Escreva um número, por exemplo 12,50.");
        QTest::newRow("three decimals") << QStringLiteral("1,005") << QStringLiteral("NU")
                                        << QStringLiteral("Use no máximo 2 casas decimais.");
        QTest::newRow("negative") << QStringLiteral("-5,00") << QStringLiteral("NU") << QStringLiteral("O valor não pode ser negativo.");
        // The amount is good and only the type is missing, so the empty sentence sends this row
        // down the second half of the test.
        QTest::newRow("no type") << QStringLiteral("10,00") << QString() << QString();
    }

    // A bad amount is refused at its field with no request at all. A missing type sends no payment
    // either, but reads the payments again and puts its sentence in the dialog's error.
    void aPaymentBeyondTheRestOrWithoutATypeIsRefusedBeforeSending()
    {
        QFETCH(QString, amount);
        QFETCH(QString, type);
        QFETCH(QString, sentence);
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        typeValue(amount);
        m_dialog->choosePaymentType(type);
        const int reads = sent("DebtReceipt.Payment.Query");
        QLineEdit *value = m_dialog->paymentSection()->valueField();
        m_dialog->paymentSection()->addButton()->click();
        if (!sentence.isEmpty()) {
            // Refused at its field: marked, the reason beside it, what was typed kept, nothing sent.
            QCOMPARE(FieldSentence::of(value), sentence);
            QVERIFY(value->property("kivoInvalid").toBool());
            QCOMPARE(value->text(), amount);
            // The next checks are that nothing happened, which would pass at once, so a request
            // sent by mistake first gets time to arrive.
            QTest::qWait(20);
            QCOMPARE(sent("DebtReceipt.Payment.Add"), 0);
            QCOMPARE(sent("DebtReceipt.Payment.Query"), reads);
            // Typing clears it.
            QTest::keyClick(value, Qt::Key_Backspace);
            QVERIFY(FieldSentence::of(value).isEmpty());
            QVERIFY(!value->property("kivoInvalid").toBool());
            return;
        }
        QTRY_COMPARE(sent("DebtReceipt.Payment.Query"), reads + 1);
        // The count rises when the query arrives at the back end; the dialog is ready only once
        // the answer has been used.
        QTRY_VERIFY(!m_dialog->draft().busy);
        QCOMPARE(sent("DebtReceipt.Payment.Add"), 0);
        QCOMPARE(m_dialog->shownError(),
                 QStringLiteral("Indique a forma de pagamento e um valor positivo não superior ao restante."));
        // The list read again is confirmed: the user may go on.
        QVERIFY(m_dialog->draft().paymentsConfirmed);
        QVERIFY(m_dialog->paymentSection()->addButton()->isEnabled());
        // The new reading puts the whole rest back in the field, so the typed 10,00 is gone,
        // unlike an amount refused at its field.
        QCOMPARE(m_dialog->paymentSection()->valueField()->text(), QStringLiteral("100,50"));
    }

    // A payment amount that does not read leaves nothing to compute what is left from.
    void anUnreadablePaymentAmountLeavesThePaymentsUnconfirmed()
    {
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        pay(QStringLiteral("60,00"));
        // Set after the first payment, so only later readings of the list get the row whose amount
        // is abc.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Payment.Query"), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply(
                keyValueRows({QStringLiteral("Valor=60.00|Descricao=Numerário"), QStringLiteral("Valor=abc|Descricao=Cartão")}));
        });
        pay(QStringLiteral("10,00"));
        QCOMPARE(m_dialog->shownError(),
                 QStringLiteral("Não foi possível confirmar os pagamentos. Feche e consulte antes de repetir."));
        QVERIFY(!m_dialog->draft().paymentsConfirmed);
        // No value at all, and not 40,50: counting abc as zero would give a rest that may be
        // wrong.
        QVERIFY(!m_dialog->draft().remaining().has_value());
        QVERIFY(!m_dialog->paymentSection()->addButton()->isEnabled());
        QVERIFY(!m_dialog->finishButton()->isVisibleTo(m_dialog));
        // The table shows the amount as the back end sent it, so the user can see which row does
        // not read.
        QCOMPARE(m_dialog->paymentSection()->table()->model()->index(1, ReceiptPaymentModel::valueColumn).data().toString(),
                 QStringLiteral("abc"));
        QVERIFY(m_dialog->cancelButton()->isEnabled());
    }

    // Two debts of Hotel Mar Azul paid in two payments: the receipt prints through the
    // workspace's print path, the view no longer lists those debts, and the receipt is still
    // on the database file when it is opened afresh.
    void aReceiptOfTwoDebtsIsMadePrintedAndKept()
    {
        openReceipt({QString(), QString()});
        QVERIFY(m_dialog);
        QStringList documents;
        // The document numbers are noted now, because the rows are read again once the receipt is
        // made.
        for (int r : m_ticked) {
            documents.append(st().selection.rows().at(r).value(QStringLiteral("Documento")));
        }
        // Copied out of the draft, since it is compared with the database after the dialog has
        // closed.
        const mpz_class total = m_dialog->draft().total;
        // Whole cents, rounded down: a total of 10000 would give 3333. The second payment takes
        // the rest from the field, here 6667, so no cent is lost.
        const mpz_class first = total / 3;
        pay(OfficeNumber::debtMoney(first));
        m_dialog->chooseAccount(QStringLiteral("BCO1"));
        pay(m_dialog->paymentSection()->valueField()->text());
        QVERIFY(m_dialog->finishButton()->isVisibleTo(m_dialog));
        m_dialog->finishButton()->click();
        QTRY_VERIFY(!shownDialog());
        QTRY_VERIFY(m_fx->window->findChild<DocumentPreviewDialog *>());
        // A QPointer turns null when the preview is destroyed, which the last line of this case
        // waits for.
        QPointer<DocumentPreviewDialog> preview = m_fx->window->findChild<DocumentPreviewDialog *>();
        QCOMPARE(sent("Document.Print.Query"), 1);
        const QString receipt = lastFields("Document.Print.Query").value(QStringLiteral("Documento"));
        // The number is joined into the SQL text below as it stands, so it is checked first.
        QVERIFY(OfficeNumber::isPositiveDocumentNumber(receipt));
        // Until loading ends, the rows may still be those from before the receipt.
        QTRY_VERIFY(!st().loading);
        for (const Row &row : st().selection.rows()) {
            QVERIFY2(!documents.contains(row.value(QStringLiteral("Documento"))), qPrintable(row.value(QStringLiteral("Documento"))));
        }

        SampleBackend reopened;
        reopened.setLog([](const QString &) {});
        // Opens the same file through a second back end, so the answers come from the database and
        // not from objects held by the first.
        QVERIFY(reopened.open(m_fx->backend.useSampleBackend().database().databaseName()));
        QSqlQuery query(reopened.database());
        QVERIFY(query.exec(QStringLiteral("SELECT document_type, entity, total_cents FROM office_documents WHERE id = ")
                           + receipt));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("RC"));
        QCOMPARE(query.value(1).toString(), QStringLiteral("C0004"));
        QCOMPARE(query.value(2).toLongLong(), total.get_si());
        QVERIFY(query.exec(QStringLiteral("SELECT COUNT(*) FROM debt_receipt_payments WHERE receipt = ") + receipt));
        QVERIFY(query.next());
        // Both payments must be stored under the receipt's own number.
        QCOMPARE(query.value(0).toInt(), 2);
        QTest::mouseClick(preview->findChild<QPushButton *>(QStringLiteral("closePreview")), Qt::LeftButton);
        QTRY_VERIFY(!preview);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included here for the
// program to link.
QTEST_MAIN(TestReceiptDialog)
#include "tst_receipt_dialog.moc"
