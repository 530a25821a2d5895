#include "core/numbers/office_number.h"
#include "core/texts/pos_locale_controller.h"
#include "office/finance/debts/debt_grid_model.h"
#include "office/finance/debts/debt_receipt_filters.h"
#include "office/finance/debts/debt_receipt_view.h"
#include "office/finance/debts/receipt_dialog.h"
#include "office/finance/debts/receipt_document_section.h"
#include "office/finance/debts/receipt_payment_model.h"
#include "office/finance/debts/receipt_payment_section.h"
#include "office/print/document_preview_dialog.h"
#include "office/shell/workspace_extensions.h"
#include "office_registration.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "platform/seams.h"
#include "platform/ui/dialog_room.h"
#include "platform/ui/field_sentence.h"

#include "fake_backend.h"
#include "model_tester.h"
#include "office_backend_fixture.h"
#include "sample_backend.h"
#include "widget_fit.h"
#include "workspace_fixture.h"

#include <QCoroSignal>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// "Key=value|Key=value" per row.
Rows receiptRows(const QStringList &lines)
{
    Rows rows;
    for (const QString &line : lines) {
        Row row;
        for (const QString &pair : line.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            row.insert(pair.left(eq), pair.mid(eq + 1));
        }
        rows.append(row);
    }
    return rows;
}

// Prints that end only when the test opens the gate, one gate opening per print.
struct ReceiptPrintLog
{
    QStringList started;
    QStringList ended;
    QTimer gate;
};

QCoro::Task<void> receiptHeldPrint(ReceiptPrintLog *log, Row row)
{
    const QString document = row.value(QStringLiteral("Documento"));
    log->started.append(document);
    co_await qCoro(&log->gate, &QTimer::timeout);
    log->ended.append(document);
}
} // namespace

class TestReceiptDialog : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WorkspaceFixture> m_fx;
    WorkspaceExtensions m_savedExtensions;
    QPointer<ReceiptDialog> m_dialog;
    QList<int> m_ticked;
    ReceiptPrintLog *m_printLog = nullptr;

    DebtReceiptView *view() const { return m_fx->workspace()->findChild<DebtReceiptView *>(); }
    const DebtReceiptState &st() const { return view()->state(); }
    int sent(const char *action) const { return m_fx->sent(QLatin1String(action)); }
    Row lastFields(const char *action) const
    {
        const QList<FakeBackend::Request> all = m_fx->backend.requestsFor(QLatin1String(action));
        return all.isEmpty() ? Row() : OfficeBackendFixture::requestFields(all.constLast());
    }
    QList<Row> allFields(const char *action) const
    {
        QList<Row> out;
        for (const FakeBackend::Request &request : m_fx->backend.requestsFor(QLatin1String(action))) {
            out.append(OfficeBackendFixture::requestFields(request));
        }
        return out;
    }
    ReceiptDialog *shownDialog() const
    {
        for (ReceiptDialog *dialog : m_fx->window->findChildren<ReceiptDialog *>()) {
            if (dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }

    // Hotel Mar Azul's debts searched; the first ordinary debts ticked, each with its amount
    // text when one is given; "Processar"; waits until the dialog has loaded.
    void openReceipt(const QStringList &amounts)
    {
        m_fx = std::make_unique<WorkspaceFixture>();
        m_fx->openSample(QStringLiteral("x"));
        QTRY_VERIFY(m_fx->workspace());
        m_fx->workspace()->select(WorkspaceModules::debtReceipts);
        QTRY_VERIFY(view() && !st().loading && !st().entities.isEmpty());
        if (m_printLog) {
            ReceiptPrintLog *log = m_printLog;
            view()->setReceiptOpener([log](QWidget *context, ReceiptDialogArgs args) {
                args.onPrintDocument = [log](Row row) { return receiptHeldPrint(log, std::move(row)); };
                return showReceiptDialog(context, std::move(args));
            });
        }
        QCoro::Task<void> chosen = view()->chooseEntity(QStringLiteral("C0004"));
        Q_UNUSED(chosen);
        QTRY_VERIFY(!st().loadingAddresses);
        view()->filters()->searchButton()->click();
        QTRY_VERIFY(!st().loading && st().selection.size() > 0);
        m_ticked.clear();
        DebtGridModel *model = view()->gridModel();
        for (int r = 0; r < model->rowCount() && m_ticked.size() < amounts.size(); ++r) {
            if (!st().selection.selectable(r) || st().selection.limit(r) <= 0) {
                continue;
            }
            const QString amount = amounts.at(m_ticked.size());
            if (!amount.isEmpty()) {
                model->setData(model->index(r, DebtGridModel::amountColumn), amount);
            }
            model->setData(model->index(r, DebtGridModel::checkColumn), Qt::Checked, Qt::CheckStateRole);
            m_ticked.append(r);
        }
        QCOMPARE(m_ticked.size(), amounts.size());
        view()->filters()->processButton()->click();
        QTRY_VERIFY(shownDialog());
        m_dialog = shownDialog();
        attachModelTester(m_dialog->paymentSection()->model());
        QTRY_VERIFY(!m_dialog->draft().busy);
    }

    void typeValue(const QString &text)
    {
        QLineEdit *field = m_dialog->paymentSection()->valueField();
        field->clear();
        Q_EMIT field->textEdited(QString());
        QTest::keyClicks(field, text);
    }

    // Types the amount, chooses cash and waits for the list read after the payment.
    void pay(const QString &amount)
    {
        typeValue(amount);
        m_dialog->choosePaymentType(QStringLiteral("NU"));
        const int reads = sent("DebtReceipt.Payment.Query");
        QVERIFY(m_dialog->paymentSection()->addButton()->isEnabled());
        m_dialog->paymentSection()->addButton()->click();
        QTRY_COMPARE(sent("DebtReceipt.Payment.Query"), reads + 1);
        QTRY_VERIFY(!m_dialog->draft().busy);
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
        m_savedExtensions = workspaceExtensions();
        registerWorkspaceExtensions();
        m_printLog = nullptr;
    }

    void cleanup()
    {
        m_fx.reset();
        workspaceExtensions() = m_savedExtensions;
        Clock::setForTesting({});
        delete m_printLog;
        m_printLog = nullptr;
    }

    void theFieldsStartAsTodayAndTheTotalAndAnotherTypeEmptiesTheSeries()
    {
        const qint64 noon = QDateTime(QDate(2026, 3, 2), QTime(12, 0)).toMSecsSinceEpoch() * 1000;
        Clock::setForTesting([noon] { return noon; });
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        const ReceiptDraft &draft = m_dialog->draft();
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
        QVERIFY(draft.paymentsConfirmed);
        QVERIFY(!m_dialog->finishButton()->isVisibleTo(m_dialog));

        m_dialog->chooseType(QStringLiteral("RC"));
        QVERIFY(draft.series.isEmpty());
        QVERIFY(m_dialog->documentSection()->seriesList()->displayedText().isEmpty());
        QCOMPARE(m_dialog->documentSection()->seriesList()->items().size(), 1);

        // "Cancelar" sends nothing and leaves the view as it was.
        const int requests = int(m_fx->backend.requests().size());
        m_dialog->cancelButton()->click();
        QTRY_VERIFY(!shownDialog());
        QTRY_VERIFY(!st().loading);
        QCOMPARE(int(m_fx->backend.requests().size()), requests);
        QCOMPARE(st().selection.selected().size(), std::size_t(1));
    }

    // 60,00 and 40,50 of 100,50: each payment carries what was paid before it; the rest shows
    // in "Valor"; the receipt can be made only once nothing is left, and then settles the debt.
    void paymentsCoverTheTotalAndTheReceiptSettlesTheDebt()
    {
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        const Row debt = st().selection.rows().at(m_ticked.first());
        const mpz_class before = OfficeNumber::debtCents(debt.value(QStringLiteral("Valor_Divida")));

        pay(QStringLiteral("60,00"));
        QCOMPARE(m_dialog->paymentSection()->valueField()->text(), QStringLiteral("40,50"));
        QVERIFY(!m_dialog->finishButton()->isVisibleTo(m_dialog));
        pay(QStringLiteral("40,50"));
        QCOMPARE(m_dialog->paymentSection()->valueField()->text(), QStringLiteral("0,00"));
        QVERIFY(m_dialog->finishButton()->isVisibleTo(m_dialog));
        QVERIFY(!m_dialog->paymentSection()->addButton()->isEnabled());
        QCOMPARE(m_dialog->shownError(), QString());

        const QList<Row> payments = allFields("DebtReceipt.Payment.Add");
        QCOMPARE(payments.size(), 2);
        QCOMPARE(payments.at(0).value(QStringLiteral("Valor")), QStringLiteral("60.00"));
        QCOMPARE(payments.at(0).value(QStringLiteral("Pago_Esperado")), QStringLiteral("0.00"));
        QCOMPARE(payments.at(1).value(QStringLiteral("Valor")), QStringLiteral("40.50"));
        QCOMPARE(payments.at(1).value(QStringLiteral("Pago_Esperado")), QStringLiteral("60.00"));
        QCOMPARE(payments.at(0).value(QStringLiteral("Tipo_Pagamento")), QStringLiteral("NU"));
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
        QCOMPARE(keys.mid(keys.indexOf(QStringLiteral("Entidade"))), (QStringList{QStringLiteral("Entidade"), QStringLiteral("Moeda"), QStringLiteral("Ver"),
                                             QStringLiteral("Tipo_Documento"), QStringLiteral("Serie"),
                                             QStringLiteral("Data_Documento")}));
        QCOMPARE(create.value(QStringLiteral("Entidade")), QStringLiteral("C0004"));
        QTRY_COMPARE(sent("DebtReceipt.Query"), searches + 1);
        QTRY_VERIFY(!st().loading);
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
        QTRY_VERIFY2(cutWidgets(m_dialog).isEmpty(), qPrintable(cutWidgets(m_dialog).join(QStringLiteral("; "))));
        pay(QStringLiteral("100,50"));
        QTRY_VERIFY(m_dialog->finishButton()->isVisibleTo(m_dialog));
        QTRY_VERIFY2(cutWidgets(m_dialog).isEmpty(), qPrintable(cutWidgets(m_dialog).join(QStringLiteral("; "))));
    }

    void aPaymentBeyondTheRestOrWithoutATypeIsRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sentence"); // beside the amount; empty when the amount passes
        QTest::newRow("beyond the rest") << QStringLiteral("100,51") << QStringLiteral("NU")
                                         << QStringLiteral("O valor não pode ser superior ao que falta pagar (100,50).");
        QTest::newRow("nothing") << QStringLiteral("0") << QStringLiteral("NU") << QStringLiteral("Indique um valor superior a zero.");
        QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("NU") << QStringLiteral("Escreva um número, por exemplo 12,50.");
        QTest::newRow("three decimals") << QStringLiteral("1,005") << QStringLiteral("NU")
                                        << QStringLiteral("Use no máximo 2 casas decimais.");
        QTest::newRow("negative") << QStringLiteral("-5,00") << QStringLiteral("NU") << QStringLiteral("O valor não pode ser negativo.");
        QTest::newRow("no type") << QStringLiteral("10,00") << QString() << QString();
    }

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
        QTRY_VERIFY(!m_dialog->draft().busy);
        QCOMPARE(sent("DebtReceipt.Payment.Add"), 0);
        QCOMPARE(m_dialog->shownError(),
                 QStringLiteral("Indique a forma de pagamento e um valor positivo não superior ao restante."));
        // The list read again is confirmed: the user may go on.
        QVERIFY(m_dialog->draft().paymentsConfirmed);
        QVERIFY(m_dialog->paymentSection()->addButton()->isEnabled());
        QCOMPARE(m_dialog->paymentSection()->valueField()->text(), QStringLiteral("100,50"));
    }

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
                             return OfficeBackendFixture::rowsReply(receiptRows(rows));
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
            return OfficeBackendFixture::rowsReply(receiptRows({QStringLiteral("Success=1")}));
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
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply(receiptRows({QStringLiteral("Confirmed=1")})));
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

    // A payment amount that does not read leaves nothing to compute what is left from.
    void anUnreadablePaymentAmountLeavesThePaymentsUnconfirmed()
    {
        openReceipt({QStringLiteral("100,50")});
        QVERIFY(m_dialog);
        pay(QStringLiteral("60,00"));
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("DebtReceipt.Payment.Query"), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply(
                receiptRows({QStringLiteral("Valor=60.00|Descricao=Numerário"), QStringLiteral("Valor=abc|Descricao=Cartão")}));
        });
        pay(QStringLiteral("10,00"));
        QCOMPARE(m_dialog->shownError(),
                 QStringLiteral("Não foi possível confirmar os pagamentos. Feche e consulte antes de repetir."));
        QVERIFY(!m_dialog->draft().paymentsConfirmed);
        QVERIFY(!m_dialog->draft().remaining().has_value());
        QVERIFY(!m_dialog->paymentSection()->addButton()->isEnabled());
        QVERIFY(!m_dialog->finishButton()->isVisibleTo(m_dialog));
        QCOMPARE(m_dialog->paymentSection()->table()->model()->index(1, ReceiptPaymentModel::valueColumn).data().toString(),
                 QStringLiteral("abc"));
        QVERIFY(m_dialog->cancelButton()->isEnabled());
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

    // Two debts of Hotel Mar Azul paid in two payments: the receipt prints through the
    // workspace's print path, the view no longer lists those debts, and the receipt is still
    // on the database file when it is opened afresh.
    void aReceiptOfTwoDebtsIsMadePrintedAndKept()
    {
        openReceipt({QString(), QString()});
        QVERIFY(m_dialog);
        QStringList documents;
        for (int r : m_ticked) {
            documents.append(st().selection.rows().at(r).value(QStringLiteral("Documento")));
        }
        const mpz_class total = m_dialog->draft().total;
        const mpz_class first = total / 3;
        pay(OfficeNumber::debtMoney(first));
        m_dialog->chooseAccount(QStringLiteral("BCO1"));
        pay(m_dialog->paymentSection()->valueField()->text());
        QVERIFY(m_dialog->finishButton()->isVisibleTo(m_dialog));
        m_dialog->finishButton()->click();
        QTRY_VERIFY(!shownDialog());
        QTRY_VERIFY(m_fx->window->findChild<DocumentPreviewDialog *>());
        QPointer<DocumentPreviewDialog> preview = m_fx->window->findChild<DocumentPreviewDialog *>();
        QCOMPARE(sent("Document.Print.Query"), 1);
        const QString receipt = lastFields("Document.Print.Query").value(QStringLiteral("Documento"));
        QVERIFY(OfficeNumber::isPositiveDocumentNumber(receipt));
        QTRY_VERIFY(!st().loading);
        for (const Row &row : st().selection.rows()) {
            QVERIFY2(!documents.contains(row.value(QStringLiteral("Documento"))), qPrintable(row.value(QStringLiteral("Documento"))));
        }

        SampleBackend reopened;
        reopened.setLog([](const QString &) {});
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
        QCOMPARE(query.value(0).toInt(), 2);
        QTest::mouseClick(preview->findChild<QPushButton *>(QStringLiteral("closePreview")), Qt::LeftButton);
        QTRY_VERIFY(!preview);
    }
};

QTEST_MAIN(TestReceiptDialog)
#include "tst_receipt_dialog.moc"
