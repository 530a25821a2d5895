// The editor's document actions as a user meets them, on the sample back end: close and
// the A4 preview, cancel with its reason, A4 alone and the delete. Payments have their own.
#include "office/documents/editor/document_action_bar.h"
#include "office/documents/editor/document_cancel_dialog.h"
#include "office/documents/editor/document_form_dialog.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_form_inputs.h"
#include "office/documents/editor/lines/document_line_creator.h"
#include "office/documents/editor/lines/document_lines_model.h"
#include "office/documents/editor/lines/document_lines_table.h"
#include "office/documents/editor/document_top_tabs.h"
#include "office/print/document_preview_dialog.h"
#include "office/print/document_preview_native.h"
#include "platform/seams.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"

#include "await_task.h"
#include "core/errors/quenzor_exception.h"
#include "document_editor_fixture.h"
#include "document_editor_window.h"
#include "office_backend_fixture.h"
#include "sample_backend.h"
#include "shown_pdf.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {
// Decodes as UTF-8 explicitly, since expected texts such as "Não foi possível" are compared letter
// by letter with what the editor shows.
QString actionsN(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

// The tests click the editor's real buttons and then look at three places: the widgets, the
// requests the back end recorded, and the rows in the sample's database. Replies arrive through
// the event loop, so what depends on one is polled with the QTRY macros, while what must hold at
// once is checked without waiting.
class TestDocumentFormActions : public QObject
{
    Q_OBJECT

private:
    // One fixture per test and per data row; it holds the recorded requests, so the counts below
    // start afresh each time.
    std::unique_ptr<DocumentEditorFixture> m_fx;

    int sentCount(const char *action) const { return m_fx->sent(actionsN(action)); }
    // Gives an action a fixed reply in place of the sample's own. The sample then does not carry
    // the action out, so its database keeps the old state, and several tests rely on that
    // difference.
    void script(const char *action, const Rows &rows) { m_fx->script(actionsN(action), rows); }

    // Opens `number` and waits until its first read and lists are in.
    std::unique_ptr<DocumentEditorWindow> open(const QString &number, WorkspaceEditorCallbacks callbacks = {})
    {
        return DocumentEditorWindow::open(*m_fx, number, std::move(callbacks));
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // The date is fixed before the fixture and any editor exist, so nothing built later can pick
    // up the real day of the run.
    void init()
    {
        DocumentFormDialogState::setTodayForTesting(QDate(2026, 3, 2));
        m_fx = std::make_unique<DocumentEditorFixture>();
    }
    void cleanup()
    {
        // The locale and the date are static overrides that outlive the fixture. cleanup() runs
        // after a failed test too, so clearing them here keeps one test from leaking into the
        // next.
        DeviceLocale::setForTesting(QString());
        m_fx.reset();
        DocumentFormDialogState::setTodayForTesting(std::nullopt);
    }

    // FINALIZAR on the sample: closed, read again, the A4 preview of its PDF open while busy
    // stays on; the document stays closed on the database file.
    void closeRereadsAndOpensTheA4PreviewWhileBusy()
    {
        const QString number = m_fx->openInvoice();
        auto shown = open(number);
        DocumentFormDialogState *state = shown->state();
        // isVisibleTo() asks whether the button is hidden within the editor, whatever the state of
        // the window around it. A4 is not offered while the document is still open.
        QVERIFY(!shown->button("documentPrintA4")->isVisibleTo(shown->editor));
        QTest::mouseClick(shown->button("documentClose"), Qt::LeftButton);
        // The preview is the last step of the chain that the click starts (close, read, print
        // query), so once it is there the requests checked below have all been made.
        QTRY_VERIFY(shown->preview());
        QCOMPARE(sentCount("Document.Close"), 1);
        QCOMPARE(m_fx->backend.requestsFor(actionsN("Document.Close")).constFirst().field(actionsN("Documento")), number);
        // indexOf() gives the first position, or -1 for an action that was not sent. With Close at
        // 0, Read at 1 and Print.Query at 2, both checks hold; a missing Read would give -1 and
        // fail, and so would one sent before the close.
        const QStringList order = m_fx->actions();
        QVERIFY(order.indexOf(actionsN("Document.Read")) > order.indexOf(actionsN("Document.Close")));
        QVERIFY(order.indexOf(actionsN("Document.Print.Query")) > order.indexOf(actionsN("Document.Read")));
        QCOMPARE(state->field(actionsN("Estado")), actionsN("Fechado"));
        // Busy lasts as long as the preview is open, not just until the replies are in, and that
        // is what keeps Save and FINALIZAR disabled in the next checks.
        QVERIFY(state->busy());
        QVERIFY(!shown->editor->actionBar()->saveButton()->isEnabled());
        QVERIFY(!shown->button("documentClose")->isEnabled());
        QVERIFY(shown->button("documentPrintA4")->isVisibleTo(shown->editor));
        // One write at a time: a second close while the preview is open sends nothing.
        TaskRunner::run(state, state->actions().documentAction(actionsN("Document.Close")));
        QCOMPARE(sentCount("Document.Close"), 1);

        DocumentPreviewDialog *preview = shown->preview();
        // The PDF is loaded after the dialog appears, so its text can be read once the view
        // reports it as shown.
        QTRY_COMPARE(preview->pdfView()->state(), NativePdfPreview::State::shown);
        // The page names the document as the clerk does: type, series and number.
        QSqlQuery visible(m_fx->sample->database());
        QVERIFY(visible.exec(actionsN("SELECT document_type || ' ' || series || '/' || number FROM office_documents "
                                      "WHERE id = ") + number));
        QVERIFY(visible.next());
        // Page 0 is the first page. The expected text is put together from the database row, so it
        // does not depend on which invoice the fixture picked.
        QTRY_VERIFY(shownPdfDocument(preview->pdfView())->getAllText(0).text().contains(visible.value(0).toString()));
        QTest::mouseClick(preview->findChild<QPushButton *>(actionsN("closePreview")), Qt::LeftButton);
        QTRY_VERIFY(!state->busy());
        QCOMPARE(shown->editor->errorLines(), QStringList());
        QVERIFY(shown->button("documentPrintA4")->isEnabled());
        QVERIFY(shown->button("documentCancel")->isEnabled());
        // Not busy any more, yet still disabled: the closed state now holds the button back, where
        // before it was also the busy flag.
        QVERIFY(!shown->button("documentClose")->isEnabled());

        // After a restart the document reads closed.
        {
            // A second back end on the same database file sees what was really written, not what
            // the first one keeps in memory. The inner scope closes it before the next editor is
            // opened.
            SampleBackend reopened;
            reopened.setLog([](const QString &) {});
            QVERIFY(reopened.open(m_fx->sample->database().databaseName()));
            QSqlQuery query(reopened.database());
            QVERIFY(query.exec(actionsN("SELECT closed FROM office_documents WHERE id = ") + number));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), 1);
        }
        auto again = std::make_unique<DocumentEditorWindow>(m_fx->openedRow(number), m_fx->callbacks());
        // The state of the new window is polled, since it is filled in after the window has been
        // constructed.
        QTRY_COMPARE(again->state()->field(actionsN("Estado")), actionsN("Fechado"));
        QVERIFY(again->button("documentPrintA4")->isVisibleTo(again->editor));
    }

    // A closed document's lines no longer change: the creator and each line's buttons go away
    // as soon as it is closed, and stay away when it is opened again.
    void closedDocumentOffersNoLineWrites()
    {
        const QString number = m_fx->openInvoice();
        auto shown = open(number);
        // True when the creator row is visible and the table's column of buttons is not hidden.
        // Visibility is taken relative to the editor, so the window itself does not affect the
        // answer.
        const auto lineWritesShown = [](const DocumentEditorWindow &window) {
            auto *creator = window.editor->findChild<DocumentLineCreator *>();
            auto *table = window.editor->findChild<DocumentLinesTable *>();
            return creator && table && creator->isVisibleTo(window.editor)
                && !table->view()->isColumnHidden(DocumentLinesModel::buttons);
        };
        // Waits for the lines to arrive, so the first check is made on a filled table and the
        // later change can be put down to the close.
        QTRY_VERIFY(!shown->state()->lines().isEmpty());
        QVERIFY(lineWritesShown(*shown));
        QTest::mouseClick(shown->button("documentClose"), Qt::LeftButton);
        QTRY_VERIFY(shown->preview());
        QTest::mouseClick(shown->preview()->findChild<QPushButton *>(actionsN("closePreview")), Qt::LeftButton);
        QTRY_VERIFY(!shown->state()->busy());
        QCOMPARE(shown->state()->field(actionsN("Estado")), actionsN("Fechado"));
        QVERIFY(!lineWritesShown(*shown));
        // A fresh editor learns that the document is closed by reading it and not by a click, so
        // this covers the other way into the same state.
        auto again = std::make_unique<DocumentEditorWindow>(m_fx->openedRow(number), m_fx->callbacks());
        QTRY_COMPARE(again->state()->field(actionsN("Estado")), actionsN("Fechado"));
        QVERIFY(!lineWritesShown(*again));
    }

    void closeNeedsTheServersConfirmation_data()
    {
        QTest::addColumn<Rows>("reply");
        QTest::addColumn<bool>("confirmed");
        // TRUE and 1 count as a confirmation, and it may stand on a later row, so the whole reply
        // is searched and not just its first row.
        QTest::newRow("TRUE") << Rows{Row{{actionsN("Fechado"), actionsN("TRUE")}}} << true;
        QTest::newRow("1 on a later row") << Rows{Row{{actionsN("Erro"), actionsN("0")}}, Row{{actionsN("Fechado"), actionsN("1")}}}
                                          << true;
        QTest::newRow("no row") << Rows{} << false;
        QTest::newRow("0") << Rows{Row{{actionsN("Fechado"), actionsN("0")}}} << false;
        // A word outside the accepted ones is no confirmation, and neither is a row that lacks
        // Fechado, as in the next case.
        QTest::newRow("yes") << Rows{Row{{actionsN("Fechado"), actionsN("yes")}}} << false;
        QTest::newRow("only a number") << Rows{Row{{actionsN("Documento"), actionsN("7")}}} << false;
    }
    void closeNeedsTheServersConfirmation()
    {
        QFETCH(Rows, reply);
        QFETCH(bool, confirmed);
        script("Document.Close", reply);
        auto shown = open(m_fx->openInvoice());
        DocumentFormDialogState *state = shown->state();
        QTest::mouseClick(shown->button("documentClose"), Qt::LeftButton);
        if (!confirmed) {
            // Without a confirmation the chain stops after the close: no reread and no print
            // query. The document stays as it was on screen, and the button is enabled again so
            // that the user can retry.
            QTRY_VERIFY(!state->busy());
            QCOMPARE(shown->editor->errorLines(), QStringList{actionsN("O servidor não confirmou o fecho do documento.")});
            QCOMPARE(sentCount("Document.Read"), 0);
            QCOMPARE(sentCount("Document.Print.Query"), 0);
            QVERIFY(state->field(actionsN("Estado")) != u"Fechado");
            QVERIFY(shown->button("documentClose")->isEnabled());
            return;
        }
        // The sample still holds it open, yet the confirmed close stands.
        QTRY_VERIFY(shown->preview());
        QVERIFY(sentCount("Document.Read") >= 1);
        // The close was scripted, so the sample's reread still describes an open document. The
        // editor must not let that reread undo a close the server has confirmed.
        QCOMPARE(state->field(actionsN("Estado")), actionsN("Fechado"));
        QVERIFY(state->busy());
        QTest::mouseClick(shown->preview()->findChild<QPushButton *>(actionsN("closePreview")), Qt::LeftButton);
        QTRY_VERIFY(!state->busy());
    }

    void closeWithAnInvalidTimeOnScreenSendsNothing()
    {
        auto shown = open(m_fx->openInvoice());
        // Builds a time input through the editor's own factory and puts it into the current view,
        // so that the form's check before closing finds it on screen.
        DocumentTextInput *time =
            shown->editor->inputs()->timeInput(actionsN("Hora_Carga"), actionsN("Hora"), shown->editor->view());
        shown->editor->view()->layout()->addWidget(time);
        time->show();
        // Hour 25 is past 23, though the text has the hh:mm pattern. It is set on the state, and
        // the input bound to that field has to report it.
        shown->state()->setField(actionsN("Hora_Carga"), actionsN("25:10"));
        QTest::mouseClick(shown->button("documentClose"), Qt::LeftButton);
        QCOMPARE(time->errorText(), std::optional<QString>(actionsN("Use uma hora válida (hh:mm)")));
        QVERIFY(!shown->state()->busy());
        // The list of requests is empty, not merely free of a close: the check comes before
        // anything is sent. No wait is needed because the error appears during the click.
        QCOMPARE(m_fx->actions(), QStringList());
    }

    // The reason: at most 50 characters, at least 5 once trimmed; then sent trimmed.
    void cancelAsksAReasonOfFiveCharacters()
    {
        // An empty reply is enough here: unlike the close, a cancel needs no confirming row.
        script("Document.Cancel", {});
        const QString number = m_fx->openInvoice();
        auto shown = open(number);
        QTest::mouseClick(shown->button("documentCancel"), Qt::LeftButton);
        QTRY_VERIFY(shown->cancelDialog());
        DocumentCancelDialog *dialog = shown->cancelDialog();
        QLineEdit *input = dialog->reasonInput();
        // Typed key by key, as a user would: of the 60 characters the input keeps the first 50.
        QTest::keyClicks(input, QString(60, QLatin1Char('x')));
        QCOMPARE(input->text().size(), 50);
        // Eight characters with the spaces but four once trimmed, so one short of the minimum. The
        // dialog must stay open and nothing may start.
        input->setText(actionsN("  abcd  "));
        QTest::mouseClick(dialog->findChild<QPushButton *>(actionsN("cancelConfirm")), Qt::LeftButton);
        QVERIFY(shown->cancelDialog());
        QVERIFY(!shown->state()->busy());
        // Sixteen characters, twelve once trimmed: long enough, and the request below must carry
        // the trimmed form.
        input->setText(actionsN("  Preço errado  "));
        QTest::mouseClick(dialog->findChild<QPushButton *>(actionsN("cancelConfirm")), Qt::LeftButton);
        QTRY_VERIFY(!shown->cancelDialog());
        QTRY_COMPARE(sentCount("Document.Cancel"), 1);
        const FakeBackend::Request sent = m_fx->backend.requestsFor(actionsN("Document.Cancel")).constFirst();
        QCOMPARE(sent.field(actionsN("Motivo")), actionsN("Preço errado"));
        QCOMPARE(sent.field(actionsN("Documento")), number);
        QTRY_VERIFY(!shown->state()->busy());
    }

    // The sample annuls the document with the reason given; it reads annulled after a restart.
    void cancelledDocumentReadsAnnulledWithItsReason()
    {
        const QString number = m_fx->openInvoice();
        auto shown = open(number);
        DocumentFormDialogState *state = shown->state();
        QTest::mouseClick(shown->button("documentCancel"), Qt::LeftButton);
        QTRY_VERIFY(shown->cancelDialog());
        shown->cancelDialog()->reasonInput()->setText(actionsN(" Cliente desistiu "));
        QTest::mouseClick(shown->cancelDialog()->findChild<QPushButton *>(actionsN("cancelConfirm")), Qt::LeftButton);
        // The reread is awaited first. The state is also not busy before the cancel gets under
        // way, so waiting for that alone could end too early.
        QTRY_COMPARE(sentCount("Document.Read"), 1);
        QTRY_VERIFY(!state->busy());
        QCOMPARE(shown->editor->errorLines(), QStringList());
        QCOMPARE(state->field(actionsN("Estado")), actionsN("Anulado"));
        QVERIFY(!shown->editor->actionBar()->saveButton()->isEnabled());
        QVERIFY(!shown->button("documentClose")->isEnabled());
        // Read-only now: it says so, stays printable, and offers neither ANULAR nor the delete.
        QVERIFY(shown->button("documentPrintA4")->isVisibleTo(shown->editor));
        QVERIFY(!shown->button("documentCancel")->isVisibleTo(shown->editor));
        QPushButton *remove = shown->button("documentDelete");
        // Either form will do: no delete button at all, or one that is hidden.
        QVERIFY(!remove || !remove->isVisibleTo(shown->editor));
        QVERIFY(shown->editor->actionBar()->statusLabel()->isVisibleTo(shown->editor));
        QCOMPARE(shown->editor->actionBar()->statusLabel()->text(), actionsN("Anulado"));
        {
            // Read through a second back end on the same file, to show that the annulment and the
            // trimmed reason were written and are not just on screen.
            SampleBackend reopened;
            reopened.setLog([](const QString &) {});
            QVERIFY(reopened.open(m_fx->sample->database().databaseName()));
            QSqlQuery query(reopened.database());
            QVERIFY(query.exec(actionsN("SELECT annulled, reason FROM office_documents WHERE id = ") + number));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), 1);
            QCOMPARE(query.value(1).toString(), actionsN("Cliente desistiu"));
        }
    }

    void cancelDialogClosedWithoutAReasonSendsNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Voltar") << actionsN("back");
        QTest::newRow("Esc") << actionsN("escape");
        QTest::newRow("click outside") << actionsN("outside");
    }
    void cancelDialogClosedWithoutAReasonSendsNothing()
    {
        QFETCH(QString, how);
        auto shown = open(m_fx->openInvoice());
        QTest::mouseClick(shown->button("documentCancel"), Qt::LeftButton);
        QTRY_VERIFY(shown->cancelDialog());
        DocumentCancelDialog *dialog = shown->cancelDialog();
        dialog->reasonInput()->setText(actionsN("Motivo válido"));
        // Three ways out of the dialog, and each must lead to the same question about the typed
        // reason.
        if (how == u"back") {
            QTest::mouseClick(dialog->findChild<QPushButton *>(actionsN("cancelBack")), Qt::LeftButton);
        } else if (how == u"escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            // Sent to the native window and not to a chosen widget, so Qt finds what lies under
            // the point. (5, 5) is close to the top left corner, away from the dialog.
            QTest::mouseClick(shown->window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        }
        // A typed reason is asked about first; "Continuar a editar" keeps it, "Descartar" leaves.
        auto *guard = UnsavedEditsGuard::around(dialog->reasonInput());
        QVERIFY(guard);
        QTRY_VERIFY(guard->question());
        guard->question()->findChild<QPushButton *>(actionsN("unsavedEditsKeep"))->click();
        QTRY_VERIFY(!guard->question());
        // The same dialog object must still be there with its text, not a new one opened in its
        // place.
        QCOMPARE(shown->cancelDialog(), dialog);
        QCOMPARE(dialog->reasonInput()->text(), actionsN("Motivo válido"));
        // Escape serves for the second attempt in all three cases; what is tested from here on is
        // the discard answer.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(guard->question());
        guard->question()->findChild<QPushButton *>(actionsN("unsavedEditsDiscard"))->click();
        QTRY_VERIFY(!shown->cancelDialog());
        QCOMPARE(m_fx->actions(), QStringList());
        QVERIFY(!shown->state()->busy());
    }

    // A cancel the sample does not apply: what the reread says of the state stands; only a
    // reread silent about it leaves "Anulado".
    void cancelKeepsTheStateTheRereadGives_data()
    {
        QTest::addColumn<Row>("reread");
        QTest::addColumn<QString>("estado");
        // The three rereads go from explicit to silent: the state in words wins; without it a flag
        // of 1 decides, so Fechado = 1 reads as Fechado.
        QTest::newRow("reread says Aberto") << Row{{actionsN("Estado"), actionsN("Aberto")}} << actionsN("Aberto");
        QTest::newRow("reread flags closed") << Row{{actionsN("Fechado"), actionsN("1")}} << actionsN("Fechado");
        // Flags of 0 count as saying nothing. Even Anulado = 0 does not contradict the cancel that
        // just succeeded, so the state ends as Anulado.
        QTest::newRow("reread silent") << Row{{actionsN("Fechado"), actionsN("0")}, {actionsN("Anulado"), actionsN("0")}}
                                       << actionsN("Anulado");
    }
    void cancelKeepsTheStateTheRereadGives()
    {
        QFETCH(Row, reread);
        QFETCH(QString, estado);
        const QString number = m_fx->openInvoice();
        auto shown = open(number);
        DocumentFormDialogState *state = shown->state();
        // Gives the state a known value before the cancel, so that each expected result is reached
        // from the same starting point.
        state->setField(actionsN("Estado"), actionsN("Aberto"));
        reread.insert(actionsN("Documento"), number);
        script("Document.Cancel", {});
        // Scripted after the editor has opened, so the first load is not affected and the reply
        // serves the reread that follows the cancel.
        script("Document.Read", {reread});
        QTest::mouseClick(shown->button("documentCancel"), Qt::LeftButton);
        QTRY_VERIFY(shown->cancelDialog());
        shown->cancelDialog()->reasonInput()->setText(actionsN("Cliente desistiu"));
        QTest::mouseClick(shown->cancelDialog()->findChild<QPushButton *>(actionsN("cancelConfirm")), Qt::LeftButton);
        QTRY_COMPARE(sentCount("Document.Read"), 1);
        QTRY_VERIFY(!state->busy());
        QCOMPARE(state->field(actionsN("Estado")), estado);
        QCOMPARE(shown->editor->errorLines(), QStringList());
        // The back end decides whether a closed or cancelled document may be cancelled.
        QVERIFY(shown->button("documentCancel")->isEnabled());
        // The close button follows the state the reread left: enabled for Aberto, disabled for
        // Fechado and Anulado.
        QCOMPARE(shown->button("documentClose")->isEnabled(), estado == u"Aberto");
    }

    void a4WithoutAPrintRowShowsWhyAndLeavesBusyOff()
    {
        script("Document.Print.Query", {});
        auto shown = open(m_fx->openInvoice());
        DocumentFormDialogState *state = shown->state();
        // Set on screen alone, because A4 is offered for a closed document; the sample still holds
        // it as open.
        state->setField(actionsN("Estado"), actionsN("Fechado"));
        QPushButton *a4 = shown->button("documentPrintA4");
        QVERIFY(a4->isVisibleTo(shown->editor));
        // The spy counts changes of the busy flag. Zero shows that it did not go on and off again
        // in between, which a look at the end could not tell.
        QSignalSpy busy(state, &DocumentFormDialogState::busyChanged);
        QTest::mouseClick(a4, Qt::LeftButton);
        // The line joins a fixed introduction and the reason, so the user learns both what failed
        // and why.
        QTRY_COMPARE(shown->editor->errorLines(),
                     QStringList{actionsN("Não foi possível abrir a impressão A4: O servidor não devolveu o relatório A4.")});
        QCOMPARE(busy.count(), 0);
        QCOMPARE(sentCount("Document.Print.Query"), 1);
        QVERIFY(!shown->preview());
        QVERIFY(a4->isEnabled());
    }

    // The host's delete asks and deletes; the editor stays busy until it has ended.
    void deleteKeepsBusyUntilTheHostsDeleteEnds()
    {
        const QString number = m_fx->documentWhere(actionsN("closed = 0 AND annulled = 0 AND entity = 'C0001'"));
        WorkspaceEditorCallbacks callbacks = m_fx->callbacks();
        const auto execute = callbacks.execute;
        // The inner lambda takes the callback and the number as parameters because a coroutine
        // copies its parameters into its own frame. Captures stay in the lambda object, which may
        // be gone by the time the coroutine resumes after the reply.
        callbacks.remove = [execute, number]() -> QCoro::Task<void> {
            return [](decltype(execute) send, QString document) -> QCoro::Task<void> {
                Row fields{{actionsN("Documento"), document}};
                const QString action = actionsN("Document.Delete");
                QCoro::Task<Rows> deleting = send(action, document, fields);
                co_await std::move(deleting);
            }(execute, number);
        };
        auto shown = open(number, callbacks);
        // The reply to the delete is held back, which stretches the moment between click and reply
        // so the busy state can be examined.
        m_fx->hold(actionsN("Document.Delete"));
        QPushButton *remove = shown->button("documentDelete");
        QCOMPARE(remove->text(), actionsN("Eliminar"));
        QTest::mouseClick(remove, Qt::LeftButton);
        // One held request means the delete has reached the back end and is waiting; from here
        // until release() the editor has to stay locked.
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        QVERIFY(shown->state()->busy());
        for (const char *name : {"documentDelete", "documentCancel", "documentClose"}) {
            QVERIFY2(!shown->button(name)->isEnabled(), name);
        }
        QVERIFY(!shown->editor->actionBar()->saveButton()->isEnabled());
        m_fx->release({});
        QTRY_VERIFY(!shown->state()->busy());
        // The editor does not close itself after the delete; its buttons come back, and what
        // happens to the window is left to the host.
        QVERIFY(remove->isEnabled());
        QCOMPARE(shown->editor->errorLines(), QStringList());
    }

    // What the sample refuses is refused in words and changes nothing.
    void sampleRefusesCloseAndPaymentItCannotTake_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("target"); // which document, as an SQL condition; empty: none
        QTest::addColumn<Row>("fields");
        const Row payment{{actionsN("Pagamento_Data"), actionsN("2026-03-02")},
                          {actionsN("Pagamento_Forma"), actionsN("NU")},
                          {actionsN("Pagamento_Valor"), actionsN("5")}};
        // Copies the good payment and changes one value, so each row has a single fault. A name
        // the payment does not have yet, such as the deposit number, is added.
        const auto with = [&payment](const char *name, const QString &value) {
            Row out = payment;
            out.insert(actionsN(name), value);
            return out;
        };
        const QString open = actionsN("closed = 0 AND annulled = 0");
        QTest::newRow("close of a closed document") << actionsN("Document.Close") << actionsN("closed = 1 AND annulled = 0") << Row{};
        // An annulled document is refused whether or not it is also closed, so this condition
        // leaves the closed flag out.
        QTest::newRow("close of an annulled document") << actionsN("Document.Close") << actionsN("annulled = 1") << Row{};
        QTest::newRow("close of no document") << actionsN("Document.Close") << QString() << Row{};
        QTest::newRow("payment of an annulled document") << actionsN("Document.Payment.Save") << actionsN("annulled = 1") << payment;
        // Zero is a well-formed amount, so this row tests the rule on its size, while "doze" in
        // the next one is not a number at all.
        QTest::newRow("payment of 0") << actionsN("Document.Payment.Save") << open << with("Pagamento_Valor", actionsN("0,00"));
        QTest::newRow("payment of words") << actionsN("Document.Payment.Save") << open << with("Pagamento_Valor", actionsN("doze"));
        QTest::newRow("payment without a method") << actionsN("Document.Payment.Save") << open << with("Pagamento_Forma", QString());
        QTest::newRow("payment dated 31-02") << actionsN("Document.Payment.Save") << open << with("Pagamento_Data", actionsN("2026-02-31"));
        QTest::newRow("payment with a deposit of 51") << actionsN("Document.Payment.Save") << open
                                                      << with("Pagamento_Numero_Deposito", QString(51, QLatin1Char('7')));
        QTest::newRow("payments of no document") << actionsN("Document.Payment.Query") << QString() << Row{};
    }
    void sampleRefusesCloseAndPaymentItCannotTake()
    {
        QFETCH(QString, action);
        QFETCH(QString, target);
        QFETCH(Row, fields);
        // An empty target stands for a document that does not exist, and 999999 is the number used
        // for it. The check below catches a condition that no sample document meets.
        const QString number = target.isEmpty() ? actionsN("999999") : m_fx->documentWhere(target);
        QVERIFY(!number.isEmpty());
        fields.insert(actionsN("Documento"), number);
        const auto stored = [this] {
            QSqlQuery query(m_fx->sample->database());
            // Covers all documents and the number of payments, not just the target, so a refused
            // action that touched another document would show up too.
            query.exec(actionsN("SELECT (SELECT group_concat(id || closed || annulled || changed_at) FROM office_documents) "
                                "|| '/' || (SELECT COUNT(*) FROM office_document_payments)"));
            return query.next() ? query.value(0).toString() : QString();
        };
        const QString before = stored();
        const auto outcome = awaitTask(m_fx->service.execute(m_fx->session, action, number, 0, fields));
        QVERIFY(!outcome.ok());
        const std::optional<QuenzorException> refused = outcome.errorAs<QuenzorException>();
        QVERIFY(refused);
        // A refusal must come with words: a message that is blank once trimmed would leave the
        // user without a reason.
        QVERIFY(!refused->rawMessage.trimmed().isEmpty());
        QCOMPARE(stored(), before);
    }

    void deleteButtonSpeaksTheSessionsLanguage_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("text");
        QTest::newRow("company x") << actionsN("x") << actionsN("Eliminar");
        // The document editor is Portuguese whatever the session's language.
        QTest::newRow("LOJA2 in English") << actionsN("LOJA2") << actionsN("Eliminar");
    }
    void deleteButtonSpeaksTheSessionsLanguage()
    {
        QFETCH(QString, company);
        QFETCH(QString, text);
        // init() has already built a fixture for its default company, so a new one is made just
        // for a row that asks for another.
        if (company != m_fx->session.company) {
            m_fx = std::make_unique<DocumentEditorFixture>(company);
        }
        WorkspaceEditorCallbacks callbacks = m_fx->callbacks();
        // A delete that does nothing. The button depends on whether the host supplies the
        // callback, and it is not run in this test; co_return is what makes the empty lambda a
        // coroutine.
        callbacks.remove = []() -> QCoro::Task<void> { return []() -> QCoro::Task<void> { co_return; }(); };
        DocumentFormDialog withDelete(Row{{actionsN("Documento"), actionsN("1")}}, false, callbacks);
        QCOMPARE(withDelete.findChild<QPushButton *>(actionsN("documentDelete"))->text(), text);
        // Without a delete from the host there is no button.
        DocumentFormDialog without(Row{{actionsN("Documento"), actionsN("1")}}, false, m_fx->callbacks());
        QVERIFY(!without.findChild<QPushButton *>(actionsN("documentDelete")));
        // Both editors load their lists as soon as they are built. Waiting for that lets the
        // requests finish before the dialogs and the fixture are destroyed.
        QTRY_VERIFY(withDelete.state()->lookups().loaded() && without.state()->lookups().loaded());
    }
};

// QTEST_MAIN creates the application object the widgets need. The moc output follows it because
// the test class is declared in this .cpp.
QTEST_MAIN(TestDocumentFormActions)
#include "tst_document_form_actions.moc"
