// The document editor after a reply that never came, through the workspace's host and its
// outbox, on the sample back end: the document is read again and the write told by what was
// sent (a payment beside another clerk's, a line change, a corrected line create), before any
// later write on that document.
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
#include <memory>

namespace {
QString lostN(const char *text)
{
    return QString::fromUtf8(text);
}

// The back end never has the first request of `action`: it is dropped on the way.
void dropFirst(DocumentEditorFixture &fx, const QString &action)
{
    auto seen = std::make_shared<int>(0);
    SampleBackend *sample = fx.sample;
    fx.backend.on(lostN("JQ"), action, [sample, seen](const FakeBackend::Request &request) {
        if (++*seen == 1) {
            FakeBackend::Reply reply;
            reply.drop = true;
            return reply;
        }
        return sample->handle(request);
    });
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
        callbacks.decide = hosted.decide;
        callbacks.decideRecord = hosted.decideRecord;
        callbacks.confirmed = hosted.confirmed;
        callbacks.kept = hosted.kept;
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
    // other payment is never taken for this one, whatever its amount. The payment stays typed
    // and kept, the clerk is told it is not there, and sending it again records it once.
    void anotherClerksPaymentNeverConfirmsALostOne_data()
    {
        QTest::addColumn<QString>("theirs");
        QTest::newRow("another amount") << lostN("3.00");
        QTest::newRow("the same amount") << lostN("1.00");
    }
    void anotherClerksPaymentNeverConfirmsALostOne()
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
        QTRY_VERIFY_WITH_TIMEOUT(!state->busy() && !shown->editor->errorLines().isEmpty(), 20000);
        QCOMPARE(payments(number), 1);
        QCOMPARE(m_host->outbox().all().size(), 1);
        const QString kept = m_host->outbox().all().constFirst().comId;
        QCOMPARE(state->field(lostN("Pagamento_Valor")), lostN("1,00"));
        QVERIFY(!state->actions().paymentPending());
        QVERIFY(shown->editor->errorLines().join(u' ').contains(lostN("O pagamento não aparece nos movimentos gravados")));

        TaskRunner::run(state, state->actions().documentAction(lostN("Document.Payment.Save")));
        QTRY_VERIFY(payments(number) == 2 && !state->busy());
        QCOMPARE(m_host->outbox().all().size(), 0);
        QCOMPARE(m_fx->backend.requestsFor(lostN("Document.Payment.Save")).constLast().comId, kept);
    }

    // The payment was recorded and only its reply lost, right after another clerk's payment of
    // the same amount: its own row tells it, once.
    void aLostPaymentIsToldByItsOwnRow()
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

    // A line change whose reply is lost: the document is read again, so the screen shows the
    // quantity the back end holds (and its totals), said in words; one that never arrived
    // leaves the line as it was, said so, and kept.
    void aLostLineChangeShowsTheLineAsStored_data()
    {
        QTest::addColumn<bool>("arrived");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("kept");
        QTest::newRow("applied, reply lost") << true << lostN("7") << 0;
        QTest::newRow("never arrived") << false << lostN("2") << 1;
    }
    void aLostLineChangeShowsTheLineAsStored()
    {
        QFETCH(bool, arrived);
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
        if (arrived) {
            m_fx->backend.faultNext(lostN("Document.Line.Update"), FakeBackend::Fault::replyLost);
        } else {
            dropFirst(*m_fx, lostN("Document.Line.Update"));
        }
        line.insert(lostN("Quantidade"), lostN("7"));
        TaskRunner::run(state, lines.saveLine(line, false));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->sent(lostN("Document.Line.Update")) == 2 && !state->busy(), 20000);
        const QString stored = scalar(lostN("SELECT quantity FROM office_document_lines WHERE id = %1")
                                          .arg(line.value(lostN("Numero_Linha_Documento"))));
        QCOMPARE(stored.toDouble(), shown.toDouble());
        QCOMPARE(state->lines().constFirst().value(lostN("Quantidade")).toDouble(), shown.toDouble());
        QCOMPARE(m_host->outbox().all().size(), kept);
        QCOMPARE(state->field(lostN("Total")) != total, arrived);
    }

    // The read right after a lost line change fails: the change stays kept. FINALIZAR then reads
    // the document first, shows the line as stored and stops, so the document is never issued
    // for a figure the clerk did not see.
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
        QCOMPARE(m_host->outbox().all().size(), 1);
        QCOMPARE(state->lines().constFirst().value(lostN("Quantidade")).toDouble(), before.toDouble());

        TaskRunner::run(state, state->actions().documentAction(lostN("Document.Close")));
        QTRY_VERIFY(*reads >= 2 && !state->busy());
        QCOMPARE(m_fx->sent(lostN("Document.Close")), 0);
        QCOMPARE(state->lines().constFirst().value(lostN("Quantidade")).toDouble(), 9.0);
        QCOMPARE(m_host->outbox().all().size(), 0);
        QVERIFY(window->editor->errorLines().join(u' ').contains(lostN("A alteração da linha ficou gravada")));
    }

    // A line create whose reply is lost, corrected in the creator (2 -> 3) and created again, is
    // one line: the correction replaces a create that never arrived, and changes the line that
    // one made when it did.
    void aCorrectedLineCreateIsOneLine_data()
    {
        QTest::addColumn<bool>("arrived");
        QTest::newRow("never arrived") << false;
        QTest::newRow("arrived, not read back at first") << true;
    }
    void aCorrectedLineCreateIsOneLine()
    {
        QFETCH(bool, arrived);
        FakePlugins plugins;
        plugins.install();
        const QString number = m_fx->openInvoice();
        auto window = openHosted(number);
        DocumentFormDialogState *state = window->state();
        const QString before = linesOf(number);
        if (arrived) {
            // Made, its reply lost, and the lines cannot be read right after: it stays in the creator.
            m_fx->backend.faultNext(lostN("Document.Line.Create"), FakeBackend::Fault::replyLost);
            auto reads = std::make_shared<int>(0);
            SampleBackend *sample = m_fx->sample;
            m_fx->backend.on(lostN("JQ"), lostN("Document.Line.Query"), [sample, reads](const FakeBackend::Request &request) {
                if (++*reads == 1) {
                    return FakeBackend::fault(lostN("Indisponível"));
                }
                return sample->handle(request);
            });
        } else {
            dropFirst(*m_fx, lostN("Document.Line.Create"));
        }
        const auto creator = [state](const char *quantity) {
            state->update([quantity](DocumentFormValues &values) {
                values.setField(lostN("LinhaProduto"), lostN("BEB001"));
                values.setField(lostN("LinhaQuantidade"), lostN(quantity));
                values.setField(lostN("LinhaPreco"), lostN("1,20"));
                values.setField(lostN("LinhaIVA"), lostN("RED"));
            });
        };
        DocumentLineActions lines(state, window->editor);
        creator("2");
        TaskRunner::run(state, lines.createFromCreator());
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->sent(lostN("Document.Line.Create")) == 1 && !state->busy(), 20000);
        QCOMPARE(m_host->outbox().all().size(), 1);
        QCOMPARE(state->field(lostN("LinhaQuantidade")), lostN("2"));

        creator("3");
        TaskRunner::run(state, lines.createFromCreator());
        QTRY_VERIFY(m_fx->sent(lostN("Document.Line.Create")) + m_fx->sent(lostN("Document.Line.Update")) == 2
                    && !state->busy());
        QCOMPARE(linesOf(number), before + lostN(", BEB001 x3"));
        QCOMPARE(m_host->outbox().all().size(), 0);
        QCOMPARE(m_fx->sent(lostN("Document.Line.Update")), arrived ? 1 : 0);
        QCOMPARE(lineIndex(state, lostN("BEB001")) >= 0, true);
        QCOMPARE(state->field(lostN("LinhaProduto")), QString());
        if (!arrived) {
            const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(lostN("Document.Line.Create"));
            QVERIFY(sent.at(1).comId != sent.at(0).comId);
        }
    }
};

QTEST_MAIN(TestDocumentLostWrites)
#include "tst_document_lost_writes.moc"
