// Closing, cancelling or paying a document whose header was edited and not saved: the edits
// are saved first and the action goes only once that save is confirmed, on the sample back end.
#include "office/documents/editor/document_cancel_dialog.h"
#include "office/documents/editor/document_form_dialog.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/print/document_preview_dialog.h"
#include "platform/ui/task_runner.h"

#include "document_editor_fixture.h"
#include "document_editor_window.h"
#include "sample_backend.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {
QString savesN(const char *text)
{
    return QString::fromUtf8(text);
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
