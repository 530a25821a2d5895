// A payment recorded from the document editor, on the sample back end: its checks before
// anything is sent, the list read after it, a refusal under its fields and a lost reply.
#include "core/client/write_outbox.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/sections/document_payments_section.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/seams.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"

#include "document_editor_fixture.h"
#include "document_editor_window.h"
#include "office_backend_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Decodes the literal as UTF-8. The expected sentences contain letters such as "ç" and "á", which
// a Latin-1 conversion would split into two wrong characters, so no comparison with the editor's
// words would match.
QString paymentsN(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

// Each test opens the editor on a new invoice, fills the payment fields, starts
// Document.Payment.Save through the action or the section's button, and then compares three
// things: the editor's state, the error lines on show and the requests that reached the back end.
// A save passes through field checks, one request and a fresh read of the payment list, and what
// that read shows decides whether the payment is still pending. Windows are locals of the tests,
// so they are gone before cleanup() takes down the host, the screen state and the fixture they
// use.
class TestDocumentFormPayments : public QObject
{
    Q_OBJECT

private:
    // Owns the back end, the service and the session that the windows and the host work with, so
    // it has to outlive them. It is declared before the screen and the host, and members are
    // destroyed in reverse order.
    std::unique_ptr<DocumentEditorFixture> m_fx;

    // Counts the requests for one action that reached the back end, repeats included: a save sent
    // again after a lost reply counts as 2.
    int sentCount(const char *action) const { return m_fx->sent(paymentsN(action)); }
    void script(const char *action, const Rows &rows) { m_fx->script(paymentsN(action), rows); }

    std::unique_ptr<DocumentEditorWindow> open(const QString &number)
    {
        return DocumentEditorWindow::open(*m_fx, number);
    }
    // The editor with the workspace host's writes, kept in its outbox until answered.
    std::unique_ptr<DocumentEditorWindow> openHosted(const QString &number)
    {
        // The host is given raw pointers to this object and to the fixture's service, so the
        // screen state must exist before the host is built and may go only after it.
        m_screen = std::make_unique<WorkspaceScreenState>(false);
        m_host = std::make_unique<WorkspaceEditorHost>(&m_fx->service, m_fx->session, m_screen.get(), nullptr);
        // Starts from the fixture's callbacks and replaces just the four that read, write and
        // settle writes; the others stay as in open(), so both kinds of window differ only in how
        // requests travel.
        WorkspaceEditorCallbacks callbacks = m_fx->callbacks();
        const WorkspaceEditorCallbacks hosted = m_host->callbacks(paymentsN("Document"), Row(), false);
        callbacks.lookup = hosted.lookup;
        callbacks.execute = hosted.execute;
        callbacks.settleKept = hosted.settleKept;
        callbacks.settleRecord = hosted.settleRecord;
        return DocumentEditorWindow::open(*m_fx, number, callbacks);
    }
    // Declared ahead of m_host so that, even without cleanup(), the host is destroyed before the
    // screen state it points to.
    std::unique_ptr<WorkspaceScreenState> m_screen;
    std::unique_ptr<WorkspaceEditorHost> m_host;

    // Fills the payment fields with a payment that passes its checks.
    static void fillPayment(DocumentFormDialogState *state)
    {
        // The date equals the "today" that init() sets, and the amount is typed with a decimal
        // comma. Tests that need a bad payment call this first and then overwrite a single field,
        // so a refusal can only come from that field.
        state->update([](DocumentFormValues &values) {
            values.setField(paymentsN("Pagamento_Data"), paymentsN("2026-03-02"));
            values.setField(paymentsN("Pagamento_Forma"), paymentsN("NU"));
            values.setField(paymentsN("Pagamento_Valor"), paymentsN("12,50"));
            values.setField(paymentsN("Pagamento_Conta"), paymentsN("CX"));
            values.setField(paymentsN("Pagamento_Numero_Deposito"), paymentsN("DEP-1"));
        });
    }

private Q_SLOTS:
    // Runs once, before the first init(), so the trust is in place when the first fixture
    // connects.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        // Today is fixed at 2 March 2026, the date fillPayment() types, so no result depends on
        // the day the tests run.
        DocumentFormDialogState::setTodayForTesting(QDate(2026, 3, 2));
        m_fx = std::make_unique<DocumentEditorFixture>();
    }
    void cleanup()
    {
        // Locale, outbox and today's date are set through static calls and would leak into the
        // next test. Qt Test runs cleanup() after a failed test too, so the reset belongs here and
        // not at the end of a test body.
        DeviceLocale::setForTesting(QString());
        // The host goes before the screen and the fixture it points to, and the outbox is emptied
        // after them, when no host is left to use it.
        m_host.reset();
        m_screen.reset();
        m_fx.reset();
        WriteOutbox::clearForTesting();
        DocumentFormDialogState::setTodayForTesting(std::nullopt);
    }

    void paymentChecksComeBeforeSending_data()
    {
        // Each row replaces one field of a payment that is otherwise valid. "passes" tells whether
        // the save must be sent or stopped by the checks.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("passes");
        // Zero is a readable number but not an amount that can be paid, so it is refused like an
        // empty field.
        QTest::newRow("value 0") << paymentsN("Pagamento_Valor") << paymentsN("0,00") << false;
        QTest::newRow("value empty") << paymentsN("Pagamento_Valor") << paymentsN("") << false;
        QTest::newRow("value not a number") << paymentsN("Pagamento_Valor") << paymentsN("abc") << false;
        QTest::newRow("value with an exponent") << paymentsN("Pagamento_Valor") << paymentsN("1e3") << false;
        // The limit is 50 characters, counted after trimming: 51 digits fail here, while the last
        // row types 52 characters, a blank on each side of 50 digits, and passes.
        QTest::newRow("deposit of 51") << paymentsN("Pagamento_Numero_Deposito") << QString(51, QLatin1Char('9')) << false;
        // Two blanks count as no method, so testing for an empty string alone would let this row
        // through.
        QTest::newRow("no method") << paymentsN("Pagamento_Forma") << paymentsN("  ") << false;
        // The same day as in fillPayment(), but written day first; the field takes the
        // year-month-day form.
        QTest::newRow("date not a date") << paymentsN("Pagamento_Data") << paymentsN("02/03/2026") << false;
        QTest::newRow("deposit of 50 with blanks") << paymentsN("Pagamento_Numero_Deposito")
                                                   << paymentsN(" ") + QString(50, QLatin1Char('9')) + paymentsN(" ") << true;
    }
    void paymentChecksComeBeforeSending()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, passes);
        auto shown = open(m_fx->openInvoice());
        DocumentFormDialogState *state = shown->state();
        fillPayment(state);
        state->setField(field, value);
        // Attached after the fields are filled, so it counts only the busy changes that the save
        // itself causes.
        QSignalSpy busy(state, &DocumentFormDialogState::busyChanged);
        TaskRunner::run(state, state->actions().documentAction(paymentsN("Document.Payment.Save")));
        // Nothing is waited for in this branch: the checks must have finished by the time run()
        // returns. Every refused row shows the same sentence, the overlong deposit number
        // included.
        if (!passes) {
            QCOMPARE(shown->editor->errorLines(),
                     QStringList{paymentsN("Preencha a data, a forma e um valor de pagamento válido.")});
            // Not one busy change, so the editor did not even flicker into its busy state, and
            // below no request of any kind had been sent.
            QCOMPARE(busy.count(), 0);
            QVERIFY(!state->actions().paymentPending());
            QCOMPARE(m_fx->actions(), QStringList());
            return;
        }
        QTRY_VERIFY(!state->busy());
        QCOMPARE(sentCount("Document.Payment.Save"), 1);
        QCOMPARE(shown->editor->errorLines(), QStringList());
        // The row comes from the payment list read after the save, which also shows that the
        // blanks around the deposit number did not stop the record.
        QCOMPARE(state->sections().section(paymentsN("Document.Payment.Query")).size(), 1);
    }

    // Recorded: the amount and the deposit are emptied for the next payment, the rest stays;
    // the payment is listed and kept.
    void confirmedPaymentIsListedAndClearsItsAmount()
    {
        const QString number = m_fx->openInvoice();
        auto shown = open(number);
        DocumentFormDialogState *state = shown->state();
        fillPayment(state);
        TaskRunner::run(state, state->actions().documentAction(paymentsN("Document.Payment.Save")));
        // Checked before the event loop runs again: pending and busy are set as the save starts,
        // not when its reply arrives, which leaves no gap in which a second save could start.
        QVERIFY(state->actions().paymentPending());
        QVERIFY(state->busy());
        QTRY_VERIFY(!state->busy());
        QVERIFY(!state->actions().paymentPending());
        QCOMPARE(shown->editor->errorLines(), QStringList());
        const FakeBackend::Request sent = m_fx->backend.requestsFor(paymentsN("Document.Payment.Save")).constFirst();
        QCOMPARE(sent.field(paymentsN("Documento")), number);
        // The amount is sent as typed, with its comma; the list read back further down gives it
        // with a point, "12.50".
        QCOMPARE(sent.field(paymentsN("Pagamento_Valor")), paymentsN("12,50"));
        QCOMPARE(state->field(paymentsN("Pagamento_Valor")), QString());
        QCOMPARE(state->field(paymentsN("Pagamento_Numero_Deposito")), QString());
        QCOMPARE(state->field(paymentsN("Pagamento_Data")), paymentsN("2026-03-02"));
        QCOMPARE(state->field(paymentsN("Pagamento_Forma")), paymentsN("NU"));
        QCOMPARE(state->field(paymentsN("Pagamento_Conta")), paymentsN("CX"));
        // A confirmed payment makes the editor read the document again, once. An unconfirmed one
        // does not, as paymentConfirmedForAnotherDocumentIsNotConfirmed() shows.
        QCOMPARE(sentCount("Document.Read"), 1);
        const Rows payments = state->sections().section(paymentsN("Document.Payment.Query"));
        QCOMPARE(payments.size(), 1);
        QCOMPARE(payments.constFirst().value(paymentsN("Valor")), paymentsN("12.50"));
        QCOMPARE(payments.constFirst().value(paymentsN("Tipo_Pagamento")), paymentsN("NU"));
        QCOMPARE(payments.constFirst().value(paymentsN("Numero_Deposito")), paymentsN("DEP-1"));
        QCOMPARE(payments.constFirst().value(paymentsN("Data_Pagamento")), paymentsN("2026-03-02"));

        // A second payment may follow; both are kept.
        state->setField(paymentsN("Pagamento_Valor"), paymentsN("1"));
        // Only the amount was typed again. Date, method and account were left in place by the
        // first save, and the emptied deposit number is no obstacle, so that field is optional.
        TaskRunner::run(state, state->actions().documentAction(paymentsN("Document.Payment.Save")));
        QTRY_VERIFY(!state->busy());
        QCOMPARE(sentCount("Document.Payment.Save"), 2);
        QCOMPARE(state->sections().section(paymentsN("Document.Payment.Query")).size(), 2);
    }

    // A payment the back end refuses says why under the payment fields and records nothing; a
    // corrected one may then be sent, and clears the sentence.
    void refusedPaymentShowsItsReasonUnderTheFields()
    {
        const QString number = m_fx->openInvoice();
        auto shown = open(number);
        DocumentFormDialogState *state = shown->state();
        DocumentPaymentsSection *payments = shown->showPayments();
        QVERIFY(payments);
        // isVisibleTo() asks whether the label would show if the editor did, so the check does not
        // depend on the window being on screen.
        QVERIFY(!payments->errorLabel()->isVisibleTo(shown->editor));

        fillPayment(state);
        // Well formed, so it passes the editor's own checks and goes out; only the back end, which
        // knows what is still owed, can refuse it.
        state->setField(paymentsN("Pagamento_Valor"), paymentsN("99999,00"));
        QTest::mouseClick(payments->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(payments->errorLabel()->isVisibleTo(shown->editor));
        QTRY_VERIFY(!state->busy());
        // Compared only up to the bracket, because the amount owed follows it.
        QVERIFY2(payments->errorLabel()->text().contains(paymentsN("O pagamento excede o valor em dívida (")),
                 qPrintable(payments->errorLabel()->text()));
        QCOMPARE(state->sections().section(paymentsN("Document.Payment.Query")).size(), 0);
        // Refused in the back end's words, so nothing was recorded: a corrected payment may go.
        QVERIFY(!state->actions().paymentPending());
        // An enabled button matters as much as a cleared pending mark: the next step is a real
        // click, which a disabled button would ignore.
        QVERIFY(payments->saveButton()->isEnabled());
        // The sentence sits under the payment fields, not at the editor's foot.
        QVERIFY(payments->errorLabel()->mapTo(shown->editor, QPoint()).y()
                > payments->saveButton()->mapTo(shown->editor, QPoint()).y());

        state->setField(paymentsN("Pagamento_Valor"), paymentsN("1,00"));
        QTest::mouseClick(payments->saveButton(), Qt::LeftButton);
        // Waits for the list to show the payment before testing busy, so the check of the hidden
        // label below runs after the whole save has ended.
        QTRY_COMPARE(state->sections().section(paymentsN("Document.Payment.Query")).size(), 1);
        QTRY_VERIFY(!state->busy());
        QVERIFY(!payments->errorLabel()->isVisibleTo(shown->editor));
    }

    // The back end records a payment and its reply is lost: sent again under its id, the answer
    // confirms it in words, the payments read after it show it, its amount is cleared, and the
    // next payment goes under an id of its own. The words
    // are Portuguese as the editor's captions, whatever language the device speaks.
    void aLostPaymentFoundRecordedIsConfirmed_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Portuguese") << paymentsN("pt-PT");
        QTest::newRow("English") << paymentsN("en-GB");
    }
    void aLostPaymentFoundRecordedIsConfirmed()
    {
        QFETCH(QString, language);
        // Set before the window opens, so that captions and messages are made under this language;
        // cleanup() puts it back.
        DeviceLocale::setForTesting(language);
        auto shown = openHosted(m_fx->openInvoice());
        DocumentFormDialogState *state = shown->state();
        DocumentPaymentsSection *payments = shown->showPayments();
        QVERIFY(payments);
        fillPayment(state);
        // Applies to the next save only: the repeat gets its answer, and the later payment of 2,00
        // is not disturbed.
        m_fx->backend.faultNext(paymentsN("Document.Payment.Save"), FakeBackend::Fault::replyLost);
        QTest::mouseClick(payments->saveButton(), Qt::LeftButton);
        // Two requests, the one whose reply was lost and its repeat, yet the list below holds a
        // single payment.
        QTRY_COMPARE(sentCount("Document.Payment.Save"), 2);
        QTRY_VERIFY(!state->busy());
        QCOMPARE(state->sections().section(paymentsN("Document.Payment.Query")).size(), 1);
        QCOMPARE(SnackBar::currentText(shown->editor), paymentsN("O pagamento ficou registado."));
        QCOMPARE(shown->editor->errorLines(), QStringList());
        QVERIFY(!state->actions().paymentPending());
        QCOMPARE(state->field(paymentsN("Pagamento_Valor")), QString());
        QVERIFY(payments->saveButton()->isEnabled());

        state->setField(paymentsN("Pagamento_Valor"), paymentsN("2,00"));
        QTest::mouseClick(payments->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sentCount("Document.Payment.Save"), 3);
        QTRY_VERIFY(!state->busy());
        QCOMPARE(state->sections().section(paymentsN("Document.Payment.Query")).size(), 2);
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(paymentsN("Document.Payment.Save"));
        // The repeat carries the id of the first request, which is how the back end can know it as
        // the same payment. The third request is a new payment; under the old id it could be taken
        // for another repeat.
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);
        QVERIFY(sent.at(2).comId != sent.at(0).comId);
    }

    // A reply may say "recorded" and still be about something else. The save counts as confirmed
    // only if the reply also names the document in the editor.
    void paymentConfirmedForAnotherDocumentIsNotConfirmed()
    {
        const QString number = m_fx->openInvoice();
        // Gravado is 1, but the document number has a "0" added, so 12 would come back as 120. The
        // scripted reply stands in for the sample's, so no payment is really recorded.
        script("Document.Payment.Save", {Row{{paymentsN("Gravado"), paymentsN("1")}, {paymentsN("Documento"), number + paymentsN("0")}}});
        auto shown = open(number);
        DocumentFormDialogState *state = shown->state();
        fillPayment(state);
        TaskRunner::run(state, state->actions().documentAction(paymentsN("Document.Payment.Save")));
        QTRY_VERIFY(!state->busy());
        QCOMPARE(shown->editor->errorLines(),
                 QStringList{paymentsN("A gravação do pagamento não foi confirmada. Consulte os pagamentos antes de repetir.")});
        // The payments are read even though the save was not confirmed, because that list is what
        // tells whether sending again could pay twice.
        QCOMPARE(sentCount("Document.Payment.Query"), 1);
        QCOMPARE(sentCount("Document.Read"), 0);
        // The payments read again show none recorded: what was typed stays and may be sent again.
        QVERIFY(state->sections().section(paymentsN("Document.Payment.Query")).isEmpty());
        QVERIFY(!state->actions().paymentPending());
        QCOMPARE(state->field(paymentsN("Pagamento_Valor")), paymentsN("12,50"));
        TaskRunner::run(state, state->actions().documentAction(paymentsN("Document.Payment.Save")));
        QTRY_VERIFY(!state->busy());
        QCOMPARE(sentCount("Document.Payment.Save"), 2);
    }

    // The payments cannot be read after an unconfirmed payment: it may be recorded, so it is not
    // sent again.
    void anUnreadablePaymentListKeepsThePaymentPending()
    {
        // A reply without confirmation, followed by a list that cannot be read, leaves the editor
        // unable to tell whether the payment exists.
        const QString number = m_fx->openInvoice();
        script("Document.Payment.Save", {Row{{paymentsN("Gravado"), paymentsN("0")}}});
        auto shown = open(number);
        DocumentFormDialogState *state = shown->state();
        fillPayment(state);
        // The list read fails with a fault, not with an empty list. An empty list would prove that
        // nothing was recorded and clear the pending mark.
        m_fx->backend.on(QStringLiteral("JQ"), paymentsN("Document.Payment.Query"), [](const FakeBackend::Request &) {
            return FakeBackend::fault(QStringLiteral("Indisponível"));
        });
        TaskRunner::run(state, state->actions().documentAction(paymentsN("Document.Payment.Save")));
        QTRY_VERIFY(!state->busy());
        QCOMPARE(sentCount("Document.Payment.Query"), 1);
        QVERIFY(state->actions().paymentPending());
        TaskRunner::run(state, state->actions().documentAction(paymentsN("Document.Payment.Save")));
        // Checked straight after run(): the pending mark stops the second save before it starts,
        // so busy never rises and the count below stays at 1.
        QVERIFY(!state->busy());
        QCOMPARE(sentCount("Document.Payment.Save"), 1);
    }
};

// Q_OBJECT is used in a .cpp, so the generated .moc has to be included after the class for its
// signals and slots to link.
QTEST_MAIN(TestDocumentFormPayments)
#include "tst_document_form_payments.moc"
