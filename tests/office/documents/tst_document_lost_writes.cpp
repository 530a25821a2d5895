// The document editor after a reply that never came, through the workspace's host and its
// outbox, on the sample back end: the kept write is sent again exactly as first sent, under its
// id, and only that answer settles it; the document is read afterwards only to show it. A
// correction made while a create is kept waits for the create's answer and changes the row it
// names.
#include "core/client/kept_write_rule.h"
#include "core/client/write_outbox.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/lines/document_line_actions.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"

#include "await_task.h"
#include "document_editor_fixture.h"
#include "document_editor_window.h"
#include "fake_plugins.h"

#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {
QCoro::Task<bool> answerWith(bool answer)
{
    co_return answer;
}

// The module's save as the documents module makes it: through the host, under the document's id.
QCoro::Task<Row> saveThroughHost(std::function<QCoro::Task<Rows>(QString, QString, Row)> execute, Row values)
{
    const QString number = values.value(QStringLiteral("Documento")).trimmed();
    co_await execute(QStringLiteral("Document.Update"), number, values);
    co_return values;
}

QString lostN(const char *text)
{
    return QString::fromUtf8(text);
}

// The first `lost` requests of `action` get no answer; with `applyFirst` the back end applied
// the first one all the same. The first request is kept and `late()` applies it then, as a
// request held on its way that reaches the back end at last.
struct LostRequests
{
    std::function<void()> late;
    std::shared_ptr<int> seen;
};

LostRequests loseFirst(DocumentEditorFixture &fx, const QString &action, int lost, bool applyFirst = false)
{
    auto seen = std::make_shared<int>(0);
    auto held = std::make_shared<std::optional<FakeBackend::Request>>();
    SampleBackend *sample = fx.sample;
    fx.backend.on(lostN("JQ"), action, [sample, seen, held, lost, applyFirst](const FakeBackend::Request &request) {
        if (++*seen > lost) {
            return sample->handle(request);
        }
        if (*seen == 1) {
            if (applyFirst) {
                sample->handle(request);
            } else {
                *held = request;
            }
        }
        FakeBackend::Reply reply;
        reply.drop = true;
        return reply;
    });
    return LostRequests{[sample, held] {
                            if (*held) {
                                sample->handle(**held);
                            }
                        },
                        seen};
}

void dropFirst(DocumentEditorFixture &fx, const QString &action)
{
    loseFirst(fx, action, 1);
}
} // namespace

class TestDocumentLostWrites : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DocumentEditorFixture> m_fx;
    std::unique_ptr<WorkspaceScreenState> m_screen;
    std::unique_ptr<WorkspaceEditorHost> m_host;

    QString scalar(const QString &sql) const { return m_fx->scalar(sql); }
    QString linesOf(const QString &number) const
    {
        return scalar(lostN("SELECT group_concat(reference || ' x' || quantity, ', ') FROM (SELECT reference, quantity "
                            "FROM office_document_lines WHERE document = %1 ORDER BY id)")
                          .arg(number));
    }
    int payments(const QString &number) const
    {
        return scalar(lostN("SELECT COUNT(*) FROM office_document_payments WHERE document = %1").arg(number)).toInt();
    }
    QString paymentCents(const QString &number) const
    {
        return scalar(lostN("SELECT group_concat(amount_cents, ', ') FROM (SELECT amount_cents FROM "
                            "office_document_payments WHERE document = %1 ORDER BY rowid)")
                          .arg(number));
    }
    static void fillCreator(DocumentFormDialogState *state, const char *quantity)
    {
        state->update([quantity](DocumentFormValues &values) {
            values.setField(lostN("LinhaProduto"), lostN("BEB001"));
            values.setField(lostN("LinhaQuantidade"), lostN(quantity));
            values.setField(lostN("LinhaPreco"), lostN("1,20"));
            values.setField(lostN("LinhaIVA"), lostN("RED"));
        });
    }
    bool oneId(const QString &action) const
    {
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(action);
        return !sent.isEmpty() && std::all_of(sent.begin(), sent.end(), [&sent](const FakeBackend::Request &request) {
            return request.comId == sent.constFirst().comId;
        });
    }
    // The editor on `number` with the workspace host's writes, as the documents module opens it.
    std::unique_ptr<DocumentEditorWindow> openHosted(const QString &number)
    {
        m_screen = std::make_unique<WorkspaceScreenState>(false);
        m_host = std::make_unique<WorkspaceEditorHost>(&m_fx->service, m_fx->session, m_screen.get(), nullptr);
        WorkspaceEditorCallbacks callbacks = m_fx->savingCallbacks();
        const WorkspaceEditorCallbacks hosted = m_host->callbacks(lostN("Document"), Row(), false);
        callbacks.lookup = hosted.lookup;
        callbacks.execute = hosted.execute;
        callbacks.executeChild = hosted.executeChild;
        callbacks.settleKept = hosted.settleKept;
        callbacks.settleRecord = hosted.settleRecord;
        callbacks.correctKeptCreate = hosted.correctKeptCreate;
        callbacks.kept = hosted.kept;
        callbacks.saveDocument = [execute = hosted.execute](Row values) { return saveThroughHost(execute, std::move(values)); };
        return DocumentEditorWindow::open(*m_fx, number, callbacks);
    }
    static void pay(DocumentFormDialogState *state, const char *amount)
    {
        state->update([amount](DocumentFormValues &values) {
            values.setField(lostN("Pagamento_Data"), lostN("2026-03-02"));
            values.setField(lostN("Pagamento_Forma"), lostN("NU"));
            values.setField(lostN("Pagamento_Valor"), lostN(amount));
        });
        TaskRunner::run(state, state->actions().documentAction(lostN("Document.Payment.Save")));
    }
    void anotherClerkPays(const QString &number, const char *amount)
    {
        const Row theirs{{lostN("Pagamento_Data"), lostN("2026-03-02")},
                         {lostN("Pagamento_Forma"), lostN("NU")},
                         {lostN("Pagamento_Valor"), lostN(amount)}};
        QVERIFY(awaitTask(m_fx->service.execute(m_fx->session, lostN("Document.Payment.Save"), number, 0, theirs, false,
                                                lostN("another-clerk-payment")))
                    .ok());
    }
    // The line of the document with reference `reference`, as the editor shows it.
    static int lineIndex(DocumentFormDialogState *state, const QString &reference)
    {
        for (int i = 0; i < state->lines().size(); ++i) {
            if (state->lines().at(i).value(lostN("Referencia")) == reference) {
                return i;
            }
        }
        return -1;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        DocumentFormDialogState::setTodayForTesting(QDate(2026, 3, 2));
        m_fx = std::make_unique<DocumentEditorFixture>();
    }
    void cleanup()
    {
        m_host.reset();
        m_screen.reset();
        m_fx.reset();
        WriteOutbox::clearForTesting();
        DocumentFormDialogState::setTodayForTesting(std::nullopt);
    }

    // Another clerk pays the same invoice while this clerk's payment is lost on the way: the
    // other payment is never taken for this one, whatever its amount. The kept payment is sent
    // again at once under its id, and that answer records it once.
    void anotherClerksPaymentNeverSettlesALostOne_data()
    {
        QTest::addColumn<QString>("theirs");
        QTest::newRow("another amount") << lostN("3.00");
        QTest::newRow("the same amount") << lostN("1.00");
    }
    void anotherClerksPaymentNeverSettlesALostOne()
    {
        QFETCH(QString, theirs);
        FakePlugins plugins;
        plugins.install();
        const QString number = m_fx->openInvoice();
        auto shown = openHosted(number);
        DocumentFormDialogState *state = shown->state();
        anotherClerkPays(number, theirs.toUtf8().constData());
        dropFirst(*m_fx, lostN("Document.Payment.Save"));
        pay(state, "1,00");
        // Theirs, this one and its resend.
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->sent(lostN("Document.Payment.Save")) == 3 && !state->busy(), 20000);
        QCOMPARE(payments(number), 2);
        QCOMPARE(m_host->outbox().all().size(), 0);
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(lostN("Document.Payment.Save"));
        QCOMPARE(sent.at(2).comId, sent.at(1).comId);
        QCOMPARE(state->field(lostN("Pagamento_Valor")), QString());
        QCOMPARE(shown->editor->errorLines(), QStringList());
        QCOMPARE(SnackBar::currentText(shown->editor), lostN("O pagamento ficou registado."));
    }

    // No answer to the payment nor to its resend: it stays kept and typed, and the clerk is told
    // it goes again as it was. The next press is that same request under its id.
    void aPaymentWithNoAnswerStaysKeptAndGoesAsItself()
    {
        FakePlugins plugins;
        plugins.install();
        const QString number = m_fx->openInvoice();
        auto shown = openHosted(number);
        DocumentFormDialogState *state = shown->state();
        loseFirst(*m_fx, lostN("Document.Payment.Save"), 2);
        pay(state, "1,00");
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->sent(lostN("Document.Payment.Save")) == 2 && !state->busy(), 20000);
        QCOMPARE(payments(number), 0);
        QCOMPARE(m_host->outbox().all().size(), 1);
        QCOMPARE(state->field(lostN("Pagamento_Valor")), lostN("1,00"));
        QVERIFY(shown->editor->errorLines().join(u' ').contains(KeptWriteRule::unansweredText()));

        pay(state, "1,00");
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->sent(lostN("Document.Payment.Save")) == 3 && !state->busy(), 20000);
        QCOMPARE(payments(number), 1);
        QCOMPARE(m_host->outbox().all().size(), 0);
        QVERIFY(oneId(lostN("Document.Payment.Save")));
        QCOMPARE(state->field(lostN("Pagamento_Valor")), QString());
    }

    // The payment was recorded and only its reply lost, right after another clerk's payment of
    // the same amount: the answer to its own id tells it, once.
    void aLostPaymentIsSettledByItsOwnId()
    {
        FakePlugins plugins;
        plugins.install();
        const QString number = m_fx->openInvoice();
        auto shown = openHosted(number);
        DocumentFormDialogState *state = shown->state();
        anotherClerkPays(number, "1.00");
        m_fx->backend.faultNext(lostN("Document.Payment.Save"), FakeBackend::Fault::replyLost);
        pay(state, "1,00");
        QTRY_VERIFY_WITH_TIMEOUT(payments(number) == 2 && !state->busy(), 20000);
        QCOMPARE(m_host->outbox().all().size(), 0);
        QCOMPARE(state->field(lostN("Pagamento_Valor")), QString());
        QCOMPARE(shown->editor->errorLines(), QStringList());
        QCOMPARE(SnackBar::currentText(shown->editor), lostN("O pagamento ficou registado."));
    }

    // While this clerk's payment is on its way and unanswered, another clerk records the same
    // amount on the same invoice: a row alike made after this one went is never taken for it.
    // Whether this one arrived or not, the invoice ends with both payments, each once.
    void anotherClerksPaymentMadeMeanwhileIsNotThisOne_data()
    {
        QTest::addColumn<bool>("arrived");
        QTest::newRow("lost on the way") << false;
        QTest::newRow("recorded, reply lost") << true;
    }
    void anotherClerksPaymentMadeMeanwhileIsNotThisOne()
    {
        QFETCH(bool, arrived);
        FakePlugins plugins;
        plugins.install();
        const QString number = m_fx->openInvoice();
        auto shown = openHosted(number);
        DocumentFormDialogState *state = shown->state();
        auto seen = std::make_shared<int>(0);
        SampleBackend *sample = m_fx->sample;
        m_fx->backend.on(lostN("JQ"), lostN("Document.Payment.Save"),
                         [sample, seen, arrived](const FakeBackend::Request &request) {
                             if (++*seen > 1) {
                                 return sample->handle(request);
                             }
                             FakeBackend::Request theirs = request;
                             theirs.comId = lostN("another-clerk-meanwhile");
                             sample->handle(theirs);
                             if (arrived) {
                                 sample->handle(request);
                             }
                             FakeBackend::Reply reply;
                             reply.drop = true;
                             return reply;
                         });
        pay(state, "1,00");
        QTRY_VERIFY_WITH_TIMEOUT(*seen >= 1 && !state->busy(), 20000);
        QCOMPARE(payments(number), 2);
        QCOMPARE(m_host->outbox().all().size(), 0);
        QCOMPARE(state->field(lostN("Pagamento_Valor")), QString());
        QCOMPARE(SnackBar::currentText(shown->editor), lostN("O pagamento ficou registado."));
        const QList<FakeBackend::Request> mine = m_fx->backend.requestsFor(lostN("Document.Payment.Save"));
        QVERIFY(std::all_of(mine.begin(), mine.end(),
                            [&mine](const FakeBackend::Request &sent) { return sent.comId == mine.constFirst().comId; }));
    }

    // A line change whose reply is lost is sent again at once under its id; its answer settles
    // it and the document read after it shows the quantity the back end holds. With no answer to
    // the resend either, the change stays kept and the line shows as stored.
    void aLostLineChangeShowsTheLineAsStored_data()
    {
        QTest::addColumn<int>("lost");
        QTest::addColumn<bool>("applyFirst");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("kept");
        QTest::newRow("applied, reply lost") << 1 << true << lostN("7") << 0;
        QTest::newRow("never arrived, the resend answered") << 1 << false << lostN("7") << 0;
        QTest::newRow("no answer to the resend either") << 2 << false << lostN("2") << 1;
    }
    void aLostLineChangeShowsTheLineAsStored()
    {
        QFETCH(int, lost);
        QFETCH(bool, applyFirst);
        QFETCH(QString, shown);
        QFETCH(int, kept);
        FakePlugins plugins;
        plugins.install();
        const QString number = m_fx->openInvoice();
        auto window = openHosted(number);
        DocumentFormDialogState *state = window->state();
        QVERIFY(!state->lines().isEmpty());
        Row line = state->lines().constFirst();
        line.insert(lostN("Quantidade"), lostN("2"));
        DocumentLineActions lines(state, window->editor);
        TaskRunner::run(state, lines.saveLine(line, false));
        QTRY_VERIFY(!state->busy());
        const QString total = state->field(lostN("Total"));
        loseFirst(*m_fx, lostN("Document.Line.Update"), lost, applyFirst);
        line.insert(lostN("Quantidade"), lostN("7"));
        TaskRunner::run(state, lines.saveLine(line, false));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->sent(lostN("Document.Line.Update")) == 3 && !state->busy(), 20000);
        const QString stored = scalar(lostN("SELECT quantity FROM office_document_lines WHERE id = %1")
                                          .arg(line.value(lostN("Numero_Linha_Documento"))));
        QCOMPARE(stored.toDouble(), shown.toDouble());
        QCOMPARE(state->lines().constFirst().value(lostN("Quantidade")).toDouble(), shown.toDouble());
        QCOMPARE(m_host->outbox().all().size(), kept);
        QCOMPARE(state->field(lostN("Total")) != total, kept == 0);
    }

    // The change is answered by its resend, but the read right after it fails. FINALIZAR then
    // reads the document first, shows the line as stored and stops, so the document is never
    // issued for a figure the clerk did not see.
    void finalisingAfterALostLineChangeShowsTheDocumentFirst()
    {
        FakePlugins plugins;
        plugins.install();
        const QString number = m_fx->openInvoice();
        auto window = openHosted(number);
        DocumentFormDialogState *state = window->state();
        Row line = state->lines().constFirst();
        const QString before = line.value(lostN("Quantidade"));
        line.insert(lostN("Quantidade"), lostN("9"));
        m_fx->backend.faultNext(lostN("Document.Line.Update"), FakeBackend::Fault::replyLost);
        auto reads = std::make_shared<int>(0);
        SampleBackend *sample = m_fx->sample;
        m_fx->backend.on(lostN("JQ"), lostN("Document.Line.Query"), [sample, reads](const FakeBackend::Request &request) {
            if (++*reads == 1) {
                return FakeBackend::fault(lostN("Indisponível"));
            }
            return sample->handle(request);
        });
        DocumentLineActions lines(state, window->editor);
        TaskRunner::run(state, lines.saveLine(line, false));
        QTRY_VERIFY_WITH_TIMEOUT(*reads >= 1 && !state->busy(), 20000);
        QCOMPARE(m_host->outbox().all().size(), 0);
        QCOMPARE(state->lines().constFirst().value(lostN("Quantidade")).toDouble(), before.toDouble());

        TaskRunner::run(state, state->actions().documentAction(lostN("Document.Close")));
        QTRY_VERIFY(*reads >= 2 && !state->busy());
        QCOMPARE(m_fx->sent(lostN("Document.Close")), 0);
        QCOMPARE(state->lines().constFirst().value(lostN("Quantidade")).toDouble(), 9.0);
        QVERIFY(window->editor->errorLines().join(u' ').contains(lostN("O documento foi lido de novo")));

        // Looked at, FINALIZAR goes (busy then stays on while its preview is open).
        TaskRunner::run(state, state->actions().documentAction(lostN("Document.Close")));
        QTRY_COMPARE(m_fx->sent(lostN("Document.Close")), 1);
        QTRY_COMPARE(scalar(lostN("SELECT closed FROM office_documents WHERE id = %1").arg(number)), lostN("1"));
    }

    // A line create with no answer to it nor to its resend, corrected in the creator (2 -> 3)
    // and created again, is one line: the kept create goes first under its id, and the
    // correction changes the line its answer names. While the create has no answer, the
    // correction waits and nothing else is sent.
    void aCorrectedLineCreateIsOneLine_data()
    {
        QTest::addColumn<bool>("applyFirst");
        QTest::addColumn<int>("lost");
        QTest::newRow("never arrived") << false << 2;
        QTest::newRow("arrived, reply lost") << true << 2;
        QTest::newRow("no answer at the correction either") << false << 3;
    }
    void aCorrectedLineCreateIsOneLine()
    {
        QFETCH(bool, applyFirst);
        QFETCH(int, lost);
        FakePlugins plugins;
        plugins.install();
        const QString number = m_fx->openInvoice();
        auto window = openHosted(number);
        DocumentFormDialogState *state = window->state();
        const QString before = linesOf(number);
        loseFirst(*m_fx, lostN("Document.Line.Create"), lost, applyFirst);
        DocumentLineActions lines(state, window->editor);
        fillCreator(state, "2");
        TaskRunner::run(state, lines.createFromCreator());
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->sent(lostN("Document.Line.Create")) == 2 && !state->busy(), 20000);
        QCOMPARE(m_host->outbox().all().size(), 1);
        QCOMPARE(state->field(lostN("LinhaQuantidade")), lostN("2"));
        QVERIFY(window->editor->errorLines().join(u' ').contains(KeptWriteRule::unansweredText()));

        fillCreator(state, "3");
        TaskRunner::run(state, lines.createFromCreator());
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->sent(lostN("Document.Line.Create")) == 3 && !state->busy(), 20000);
        QVERIFY(oneId(lostN("Document.Line.Create")));
        if (lost == 3) {
            QCOMPARE(m_fx->sent(lostN("Document.Line.Update")), 0);
            QCOMPARE(m_host->outbox().all().size(), 1);
            QCOMPARE(linesOf(number), before);
            QCOMPARE(state->field(lostN("LinhaQuantidade")), lostN("3"));
            QVERIFY(window->editor->errorLines().join(u' ').contains(lostN("A correção da linha vai depois da resposta")));
            return;
        }
        QTRY_VERIFY(m_fx->sent(lostN("Document.Line.Update")) == 1 && !state->busy());
        QCOMPARE(linesOf(number), before + lostN(", BEB001 x3"));
        QCOMPARE(m_host->outbox().all().size(), 0);
        QVERIFY(lineIndex(state, lostN("BEB001")) >= 0);
        QCOMPARE(state->field(lostN("LinhaProduto")), QString());
    }

    // The first request of a line create is held on its way, its resend gets no answer either,
    // and the clerk corrects the quantity; the held request reaches the back end only after the
    // correction was answered. One line, as corrected.
    void aCorrectedLineCreateWhoseFirstArrivesLate()
    {
        FakePlugins plugins;
        plugins.install();
        const QString number = m_fx->openInvoice();
        auto window = openHosted(number);
        DocumentFormDialogState *state = window->state();
        const QString before = linesOf(number);
        const LostRequests held = loseFirst(*m_fx, lostN("Document.Line.Create"), 2);
        DocumentLineActions lines(state, window->editor);
        fillCreator(state, "2");
        TaskRunner::run(state, lines.createFromCreator());
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->sent(lostN("Document.Line.Create")) == 2 && !state->busy(), 20000);
        fillCreator(state, "3");
        TaskRunner::run(state, lines.createFromCreator());
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->sent(lostN("Document.Line.Update")) == 1 && !state->busy(), 20000);
        held.late();
        QCOMPARE(linesOf(number), before + lostN(", BEB001 x3"));
        QCOMPARE(m_host->outbox().all().size(), 0);
    }

    // A payment held on its way with no answer to its resend either; the clerk then types another
    // amount. The kept payment goes first under its id; the new amount is asked about, never
    // guessed: a second payment only when the clerk says so. The held request arriving late
    // changes nothing.
    void aPaymentOfAnotherAmountAfterALostOneIsAsked_data()
    {
        QTest::addColumn<bool>("another");
        QTest::addColumn<QString>("cents");
        QTest::newRow("a correction: one payment") << false << lostN("100");
        QTest::newRow("a second payment") << true << lostN("100, 200");
    }
    void aPaymentOfAnotherAmountAfterALostOneIsAsked()
    {
        QFETCH(bool, another);
        QFETCH(QString, cents);
        FakePlugins plugins;
        plugins.install();
        const QString number = m_fx->openInvoice();
        auto shown = openHosted(number);
        DocumentFormDialogState *state = shown->state();
        QStringList asked;
        DocumentActionScreen screen;
        screen.askSecondPayment = [&asked, another](QString question) -> QCoro::Task<bool> {
            asked << question;
            return answerWith(another);
        };
        state->setActionScreen(screen);
        const LostRequests held = loseFirst(*m_fx, lostN("Document.Payment.Save"), 2);
        pay(state, "1,00");
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->sent(lostN("Document.Payment.Save")) == 2 && !state->busy(), 20000);
        QCOMPARE(m_host->outbox().all().size(), 1);
        pay(state, "2,00");
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->sent(lostN("Document.Payment.Save")) == (another ? 4 : 3) && !state->busy(), 20000);
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked.constFirst().contains(lostN("1,00")) && asked.constFirst().contains(lostN("2,00")));
        held.late();
        QCOMPARE(paymentCents(number), cents);
        QCOMPARE(m_host->outbox().all().size(), 0);
        QCOMPARE(state->field(lostN("Pagamento_Valor")), another ? QString() : lostN("2,00"));
    }

    // The clerk's own header save, applied with its reply lost, is settled by the answer to its
    // own id: never offered back as changed meanwhile, nothing left kept.
    void aLostHeaderSaveIsSettledByItsId()
    {
        FakePlugins plugins;
        plugins.install();
        const QString number = m_fx->openInvoice();
        auto shown = openHosted(number);
        DocumentFormDialogState *state = shown->state();
        QStringList told;
        DocumentActionScreen screen;
        screen.notify = [&told](QString text) { told << text; };
        state->setActionScreen(screen);
        QVERIFY(state->callbacks().saveDocument);
        m_fx->backend.faultNext(lostN("Document.Update"), FakeBackend::Fault::replyLost);
        state->editField(lostN("Observacoes"), lostN("Entregar de manhã"));
        TaskRunner::run(state, state->actions().save());
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->sent(lostN("Document.Update")) == 2 && !state->busy(), 20000);
        QVERIFY(oneId(lostN("Document.Update")));
        QCOMPARE(m_host->outbox().all().size(), 0);
        QCOMPARE(shown->editor->errorLines(), QStringList());
        QCOMPARE(told, QStringList{KeptWriteRule::appliedText()});
        QVERIFY(!state->hasUnsavedEdits());
    }
};

QTEST_MAIN(TestDocumentLostWrites)
#include "tst_document_lost_writes.moc"
