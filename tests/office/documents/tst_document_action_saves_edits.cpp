// Closing, cancelling or paying a document whose header was edited and not saved: the edits
// are saved first and the action goes only once that save is confirmed, on the sample back end.
#include "core/client/write_outbox.h"
#include "office/documents/editor/document_cancel_dialog.h"
#include "office/documents/editor/document_form_dialog.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/lines/document_line_actions.h"
#include "office/print/document_preview_dialog.h"
#include "office/shell/workspace_editor_host.h"
#include "office/shell/workspace_screen_state.h"
#include "office_registration.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"

#include "document_editor_fixture.h"
#include "document_editor_window.h"
#include "fake_plugins.h"
#include "sample_backend.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
QString savesN(const char *text)
{
    return QString::fromUtf8(text);
}

// The editor's save as the workspace sends it: through the host, kept in its outbox until answered.
QCoro::Task<Row> savedThroughHost(QPointer<WorkspaceEditorHost> host, Row values)
{
    const QString number = values.value(savesN("Documento")).trimmed();
    const Rows reply = co_await host->execute(QStringLiteral("Document"), savesN("Document.Update"), number, values);
    co_return reply.isEmpty() ? values : reply.constFirst();
}
} // namespace

class TestDocumentActionSavesEdits : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DocumentEditorFixture> m_fx;

    // The stored due date, external reference, closed and annulled flags and payments of `number`.
    QString stored(const QString &number) const
    {
        QSqlQuery query(m_fx->sample->database());
        query.exec(savesN("SELECT due_on || '|' || COALESCE(json_extract(record, '$.Referencia_Externa'), '') || '|' "
                          "|| closed || annulled || '|' || (SELECT COUNT(*) FROM office_document_payments p "
                          "WHERE p.document = d.id) FROM office_documents d WHERE id = ")
                   + number);
        return query.next() ? query.value(0).toString() : QString();
    }

    // A due date a month after the document's, as the clerk types it.
    static QString laterDueDate(const DocumentFormDialogState *state)
    {
        return QDate::fromString(state->field(savesN("Data")).left(10), Qt::ISODate).addDays(30).toString(Qt::ISODate);
    }

    // Types the clerk's due date and reference into the open editor, unsaved.
    static void editHeader(DocumentFormDialogState *state)
    {
        QVERIFY(!laterDueDate(state).isEmpty());
        state->editField(savesN("Data_Vencimento"), laterDueDate(state));
        state->editField(savesN("Referencia"), savesN("PO-123"));
        QVERIFY(state->hasUnsavedEdits());
    }

    // Presses the button of `action` and answers what it asks, as the clerk does.
    static void press(DocumentEditorWindow &shown, const QString &action)
    {
        DocumentFormDialogState *state = shown.state();
        if (action == u"Document.Close") {
            QTest::mouseClick(shown.button("documentClose"), Qt::LeftButton);
        } else if (action == u"Document.Cancel") {
            QTest::mouseClick(shown.button("documentCancel"), Qt::LeftButton);
            QTRY_VERIFY(shown.cancelDialog());
            shown.cancelDialog()->reasonInput()->setText(savesN("Cliente desistiu"));
            QTest::mouseClick(shown.cancelDialog()->findChild<QPushButton *>(savesN("cancelConfirm")), Qt::LeftButton);
        } else {
            state->update([](DocumentFormValues &values) {
                values.setField(savesN("Pagamento_Data"), savesN("2026-03-02"));
                values.setField(savesN("Pagamento_Forma"), savesN("NU"));
                values.setField(savesN("Pagamento_Valor"), savesN("1,00"));
            });
            TaskRunner::run(state, state->actions().documentAction(action));
        }
    }

    int scalar(const QString &sql) const
    {
        QSqlQuery query(m_fx->sample->database());
        return query.exec(sql) && query.next() ? query.value(0).toInt() : -1;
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
        m_fx.reset();
        WriteOutbox::clearForTesting();
        DocumentFormDialogState::setTodayForTesting(std::nullopt);
    }

    void editsAreSavedBeforeTheAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("flags"); // closed and annulled, then the payments
        QTest::newRow("FINALIZAR") << savesN("Document.Close") << savesN("10|0");
        QTest::newRow("ANULAR") << savesN("Document.Cancel") << savesN("11|0");
        QTest::newRow("payment") << savesN("Document.Payment.Save") << savesN("00|1");
    }
    void editsAreSavedBeforeTheAction()
    {
        QFETCH(QString, action);
        QFETCH(QString, flags);
        const QString number = m_fx->openInvoice();
        auto shown = DocumentEditorWindow::open(*m_fx, number, m_fx->savingCallbacks());
        editHeader(shown->state());
        press(*shown, action);
        QTRY_COMPARE(m_fx->sent(action), 1);
        if (action == u"Document.Close") {
            QTRY_VERIFY(shown->preview());
            QTest::mouseClick(shown->preview()->findChild<QPushButton *>(savesN("closePreview")), Qt::LeftButton);
        }
        QTRY_VERIFY(!shown->state()->busy());
        QCOMPARE(shown->editor->errorLines(), QStringList());
        const QStringList order = m_fx->actions();
        QCOMPARE(m_fx->sent(savesN("Document.Update")), 1);
        QVERIFY(order.indexOf(savesN("Document.Update")) < order.indexOf(action));
        QCOMPARE(stored(number), laterDueDate(shown->state()) + savesN("|PO-123|") + flags);
        QVERIFY(!shown->state()->hasUnsavedEdits());
    }

    // A line saved between typing and FINALIZAR reads the document again: the typed header
    // stays (the fields not typed take what was read) and the close saves it first.
    void aLineSavedKeepsTheTypedHeaderForTheClose()
    {
        const QString number = m_fx->openInvoice();
        auto shown = DocumentEditorWindow::open(*m_fx, number, m_fx->savingCallbacks());
        DocumentFormDialogState *state = shown->state();
        const QString totalBefore = state->field(savesN("Total"));
        editHeader(state);
        const QString typedDue = laterDueDate(state);
        auto *lines = shown->editor->findChild<DocumentLineActions *>();
        QVERIFY(lines);
        Row line = state->lines().constFirst();
        line.insert(savesN("Preco"), savesN("99"));
        TaskRunner::run(lines, lines->saveLine(line, false));
        QTRY_COMPARE(m_fx->sent(savesN("Document.Line.Update")), 1);
        QTRY_VERIFY(!state->busy());
        QCOMPARE(shown->editor->errorLines(), QStringList());
        QVERIFY(m_fx->sent(savesN("Document.Read")) >= 1);
        QCOMPARE(state->field(savesN("Data_Vencimento")), typedDue);
        QCOMPARE(state->field(savesN("Referencia")), savesN("PO-123"));
        QVERIFY(state->field(savesN("Total")) != totalBefore);
        QVERIFY(state->hasUnsavedEdits());

        press(*shown, savesN("Document.Close"));
        QTRY_VERIFY(shown->preview());
        QTest::mouseClick(shown->preview()->findChild<QPushButton *>(savesN("closePreview")), Qt::LeftButton);
        QTRY_VERIFY(!state->busy());
        const QStringList order = m_fx->actions();
        QVERIFY(order.lastIndexOf(savesN("Document.Update")) >= 0);
        QVERIFY(order.lastIndexOf(savesN("Document.Update")) < order.indexOf(savesN("Document.Close")));
        QCOMPARE(stored(number), typedDue + savesN("|PO-123|10|0"));
        QCOMPARE(state->field(savesN("Data_Vencimento")), typedDue);
    }

    // Leaving asks "Descartar as alterações?" only for what would be lost: not for a recorded
    // payment's leftovers, not for a header a closed document can no longer save, not for a
    // change whose save waits in the outbox; still for a payment being typed on a closed one
    // and for what was typed after the kept save.
    void leavingAsksOnlyWhatWouldBeLost_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<bool>("asks");
        QTest::newRow("header typed") << savesN("typed") << true;
        QTest::newRow("payment recorded") << savesN("paid") << false;
        QTest::newRow("closed, header typed") << savesN("closed") << false;
        QTest::newRow("closed, payment typed") << savesN("closed payment") << true;
        QTest::newRow("save refused") << savesN("refused") << true;
        QTest::newRow("save kept unanswered") << savesN("kept") << false;
        QTest::newRow("typed after a kept save") << savesN("kept then typed") << true;
    }
    void leavingAsksOnlyWhatWouldBeLost()
    {
        QFETCH(QString, moment);
        QFETCH(bool, asks);
        const QString number = m_fx->openInvoice();
        registerOfficeModules(); // the document editor's write rules
        WorkspaceScreenState screen(false);
        WorkspaceEditorHost host(&m_fx->service, m_fx->session, &screen, nullptr);
        WorkspaceEditorCallbacks callbacks = host.callbacks(QStringLiteral("Document"), Row(), false);
        QPointer<WorkspaceEditorHost> hosted(&host);
        callbacks.saveDocument = [hosted](Row values) { return savedThroughHost(hosted, std::move(values)); };
        auto shown = DocumentEditorWindow::open(*m_fx, number, callbacks);
        DocumentFormDialogState *state = shown->state();
        UnsavedEditsGuard *guard = UnsavedEditsGuard::around(shown->editor);
        QVERIFY(guard);
        if (moment.startsWith(u"closed")) {
            press(*shown, savesN("Document.Close"));
            QTRY_VERIFY(shown->preview());
            QTest::mouseClick(shown->preview()->findChild<QPushButton *>(savesN("closePreview")), Qt::LeftButton);
            QTRY_VERIFY(!state->busy());
            QCOMPARE(state->field(savesN("Estado")), savesN("Fechado"));
            QVERIFY(!guard->hasEdits());
        }
        if (moment == u"paid") {
            state->editField(savesN("Pagamento_Data"), savesN("2026-03-02"));
            state->editField(savesN("Pagamento_Forma"), savesN("NU"));
            state->editField(savesN("Pagamento_Valor"), savesN("1,00"));
            QVERIFY(guard->hasEdits());
            TaskRunner::run(state, state->actions().documentAction(savesN("Document.Payment.Save")));
            QTRY_COMPARE(m_fx->sent(savesN("Document.Payment.Save")), 1);
            QTRY_VERIFY(!state->busy());
            QCOMPARE(shown->editor->errorLines(), QStringList());
        } else if (moment == u"closed payment") {
            state->editField(savesN("Pagamento_Valor"), savesN("5,00"));
        } else {
            state->editField(savesN("Referencia"), savesN("PO-123"));
        }
        if (moment == u"refused" || moment.startsWith(u"kept")) {
            m_fx->backend.on(savesN("JQ"), savesN("Document.Update"), [moment](const FakeBackend::Request &) {
                if (moment == u"refused") {
                    return FakeBackend::fault(savesN("SqlException: Documento bloqueado por outro utilizador."));
                }
                FakeBackend::Reply lost;
                lost.drop = true;
                return lost;
            });
            TaskRunner::run(state, state->actions().save());
            QTRY_VERIFY(m_fx->sent(savesN("Document.Update")) >= 1);
            QTRY_VERIFY_WITH_TIMEOUT(!state->busy(), 20000);
            QCOMPARE(shown->editor->errorLines().size(), 1);
            QCOMPARE(host.outbox().all().size(), moment == u"refused" ? 0 : 1);
            // Not saved as far as the document knows: a close would save it first.
            QVERIFY(state->hasUnsavedDocumentEdits());
        }
        if (moment == u"kept then typed") {
            state->editField(savesN("Observacoes"), savesN("Entregar de manhã"));
        }
        QCOMPARE(guard->hasEdits(), asks);
    }

    // Without edits nothing is saved: the close goes alone, as before.
    void noEditsSendOnlyTheAction()
    {
        const QString number = m_fx->openInvoice();
        const QString before = stored(number);
        auto shown = DocumentEditorWindow::open(*m_fx, number, m_fx->savingCallbacks());
        press(*shown, savesN("Document.Close"));
        QTRY_VERIFY(shown->preview());
        QCOMPARE(m_fx->sent(savesN("Document.Update")), 0);
        QCOMPARE(stored(number), before.section(QLatin1Char('|'), 0, 1) + savesN("|10|0"));
    }

    // A close whose reply is lost: sent again under its id, its answer says it went through once;
    // the editor shows the document closed, with GRAVAR and FINALIZAR disabled (no error line).
    void aLostCloseShowsTheClosedDocument()
    {
        const QString number = m_fx->openInvoice();
        registerOfficeModules();
        WorkspaceScreenState screen(false);
        WorkspaceEditorHost host(&m_fx->service, m_fx->session, &screen, nullptr);
        WorkspaceEditorCallbacks callbacks = m_fx->savingCallbacks();
        const WorkspaceEditorCallbacks hosted = host.callbacks(QStringLiteral("Document"), Row(), false);
        callbacks.lookup = hosted.lookup;
        callbacks.execute = hosted.execute;
        callbacks.settleKept = hosted.settleKept;
        callbacks.settleRecord = hosted.settleRecord;
        auto shown = DocumentEditorWindow::open(*m_fx, number, callbacks);
        QVERIFY(shown->button("documentClose")->isEnabled());
        m_fx->backend.faultNext(savesN("Document.Close"), FakeBackend::Fault::replyLost);
        press(*shown, savesN("Document.Close"));
        QTRY_COMPARE(m_fx->sent(savesN("Document.Close")), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!shown->state()->busy(), 20000);
        QCOMPARE(stored(number).section(QLatin1Char('|'), 2, 2), savesN("10"));
        QCOMPARE(host.outbox().all().size(), 0);
        QCOMPARE(shown->state()->field(savesN("Estado")), savesN("Fechado"));
        QVERIFY(!shown->button("documentSave")->isEnabled());
        QVERIFY(!shown->button("documentClose")->isEnabled());
        QCOMPARE(shown->editor->errorLines(), QStringList());
        QCOMPARE(SnackBar::currentText(shown->editor),
                 savesN("O documento ficou finalizado com o envio que não teve resposta: não foi finalizado duas vezes."));
        QVERIFY(!shown->preview());
    }

    // The close is applied but neither its reply nor its resend's comes back, so the editor still
    // shows the document open; the clerk changes the due date and the reference and presses
    // FINALIZAR again. The kept close goes first under the id it first went with; its answer says
    // it was applied (one close, one document): the editor shows it closed and the line says that
    // the changes did not go in.
    void anEditedCloseAfterALostReplyIsToldItWasClosedAlready()
    {
        FakePlugins plugins;
        plugins.install();
        const QString number = m_fx->openInvoice();
        const QString before = stored(number);
        const QString documents = savesN("SELECT COUNT(*) FROM office_documents WHERE company = 'x'");
        const int made = scalar(documents);
        // The workspace's writes keep their ids until answered; the save goes as in the others.
        registerOfficeModules(); // the document editor's write rules
        WorkspaceScreenState screen(false);
        WorkspaceEditorHost host(&m_fx->service, m_fx->session, &screen, nullptr);
        WorkspaceEditorCallbacks callbacks = m_fx->savingCallbacks();
        const WorkspaceEditorCallbacks hosted = host.callbacks(QStringLiteral("Document"), Row(), false);
        callbacks.lookup = hosted.lookup;
        callbacks.execute = hosted.execute;
        callbacks.settleKept = hosted.settleKept;
        callbacks.settleRecord = hosted.settleRecord;
        auto shown = DocumentEditorWindow::open(*m_fx, number, callbacks);
        SampleBackend *sample = m_fx->sample;
        auto closes = std::make_shared<int>(0);
        auto reads = std::make_shared<int>(0);
        m_fx->backend.on(savesN("JQ"), savesN("Document.Close"), [sample, closes](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sample->handle(request);
            reply.drop = ++*closes <= 2;
            return reply;
        });
        // The read after the lost close is lost too: the editor still shows the document open.
        m_fx->backend.on(savesN("JQ"), savesN("Document.Read"), [sample, closes, reads](const FakeBackend::Request &request) {
            FakeBackend::Reply reply = sample->handle(request);
            reply.drop = *closes >= 1 && ++*reads == 1;
            return reply;
        });
        press(*shown, savesN("Document.Close"));
        QTRY_COMPARE(*closes, 2);
        QTRY_VERIFY_WITH_TIMEOUT(!shown->state()->busy(), 20000);
        QCOMPARE(*reads, 1);
        QCOMPARE(stored(number).section(QLatin1Char('|'), 2, 2), savesN("10")); // closed, though no answer came
        QCOMPARE(host.outbox().all().size(), 1);
        QVERIFY(shown->button("documentClose")->isEnabled());

        editHeader(shown->state());
        press(*shown, savesN("Document.Close"));
        QTRY_VERIFY_WITH_TIMEOUT(*closes == 3 && !shown->state()->busy(), 20000);
        QCOMPARE(host.outbox().all().size(), 0);
        const QList<FakeBackend::Request> sent = m_fx->backend.requestsFor(savesN("Document.Close"));
        QVERIFY(std::all_of(sent.begin(), sent.end(),
                            [&sent](const FakeBackend::Request &one) { return one.comId == sent.constFirst().comId; }));
        QCOMPARE(shown->state()->field(savesN("Estado")), savesN("Fechado"));
        QVERIFY(!shown->button("documentSave")->isEnabled());
        QVERIFY(!shown->button("documentClose")->isEnabled());
        const QStringList errors = shown->editor->errorLines();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.constFirst().contains(savesN("não foi finalizado duas vezes")), qPrintable(errors.constFirst()));
        QCOMPARE(stored(number), before.section(QLatin1Char('|'), 0, 1) + savesN("|10|0"));
        QCOMPARE(scalar(documents), made);
        QVERIFY(!shown->preview());
        QCOMPARE(sent.size(), 3);
        QVERIFY2(QRegularExpression(savesN("^[0-9]{13,}-[1-9][0-9]*$")).match(sent.at(0).comId).hasMatch(),
                 qPrintable(sent.at(0).comId));
    }

    // A save that is refused or gets no answer: the action is not sent, the sentence says why,
    // and the edits stay on screen to be saved again.
    void actionWaitsForTheSavesConfirmation_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("refused");
        for (const char *action : {"Document.Close", "Document.Cancel", "Document.Payment.Save"}) {
            QTest::addRow("%s, refused", action) << savesN(action) << true;
            QTest::addRow("%s, no answer", action) << savesN(action) << false;
        }
    }
    void actionWaitsForTheSavesConfirmation()
    {
        QFETCH(QString, action);
        QFETCH(bool, refused);
        const QString number = m_fx->openInvoice();
        const QString before = stored(number);
        auto shown = DocumentEditorWindow::open(*m_fx, number, m_fx->savingCallbacks());
        m_fx->backend.on(savesN("JQ"), savesN("Document.Update"), [refused](const FakeBackend::Request &) {
            if (refused) {
                return FakeBackend::fault(savesN("Documento bloqueado por outro utilizador."));
            }
            FakeBackend::Reply lost;
            lost.drop = true;
            return lost;
        });
        editHeader(shown->state());
        press(*shown, action);
        QTRY_VERIFY(m_fx->sent(savesN("Document.Update")) >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(!shown->state()->busy(), 20000);
        QCOMPARE(m_fx->sent(action), 0);
        const QStringList errors = shown->editor->errorLines();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.constFirst().endsWith(savesN("As alterações não foram gravadas, por isso o documento não foi alterado.")),
                 qPrintable(errors.constFirst()));
        QCOMPARE(stored(number), before);
        QVERIFY(shown->state()->hasUnsavedEdits());
        QCOMPARE(shown->state()->field(savesN("Referencia")), savesN("PO-123"));
        QVERIFY(shown->button("documentClose")->isEnabled());
    }
};

QTEST_MAIN(TestDocumentActionSavesEdits)
#include "tst_document_action_saves_edits.moc"
