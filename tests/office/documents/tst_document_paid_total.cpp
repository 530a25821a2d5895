// A draft paid in full in the editor: a change that would take its total below what is paid
// is refused on screen with the reason before anything is sent, and the document stays as it was.
#include "controls/delete_confirm_dialog.h"
#include "office/documents/editor/document_form_dialog.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/lines/document_line_actions.h"
#include "platform/ui/task_runner.h"

#include "await_task.h"
#include "document_editor_fixture.h"
#include "document_editor_window.h"
#include "sample_backend.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {
// Reads the literal as UTF-8, which the accented refusal text compared further down depends on; a
// Latin-1 reading would garble "já" and the match would fail.
QString paidN(const char *text)
{
    return QString::fromUtf8(text);
}
} // namespace

// Works on an invoice whose payment equals its total, so even the smallest cut falls below what is
// paid. The payment is stored through the service before the editor window opens, and the editor
// then reads it with its own sections.
class TestDocumentPaidTotal : public QObject
{
    Q_OBJECT

private:
    // Built anew for each data row, so a payment made in one row is not there in the next. The
    // window a test opens is a local and is gone before cleanup() drops the fixture.
    std::unique_ptr<DocumentEditorFixture> m_fx;

    // Joins the total, the record and each line's price/discount into one string, so a single
    // comparison before and after covers them all. An unknown number gives an empty string. The
    // number goes into the SQL unquoted and must be numeric.
    QString stored(const QString &number) const
    {
        QSqlQuery query(m_fx->sample->database());
        query.exec(paidN("SELECT total_cents || ' ' || record || ' ' || (SELECT group_concat(price || '/' || discount) "
                         "FROM office_document_lines WHERE document = d.id) FROM office_documents d WHERE id = ")
                   + number);
        return query.next() ? query.value(0).toString() : QString();
    }

    // Records a payment of the document's whole total, as the payments tab would.
    void payInFull(const QString &number)
    {
        QSqlQuery total(m_fx->sample->database());
        QVERIFY(total.exec(paidN("SELECT total_cents FROM office_documents WHERE id = ") + number) && total.next());
        const qint64 cents = total.value(0).toLongLong();
        // The amount is built from whole cents with a decimal point: 3654 gives "36" and "54", so
        // "36.54". The remainder is padded to two digits, or 3605 would become "36.5".
        const Row fields{{paidN("Documento"), number},
                         {paidN("Pagamento_Data"), QDate::currentDate().toString(Qt::ISODate)},
                         {paidN("Pagamento_Forma"), paidN("NU")},
                         {paidN("Pagamento_Valor"), QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'))}};
        const auto paid = awaitTask(m_fx->service.execute(m_fx->session, paidN("Document.Payment.Save"), number, 0, fields));
        QVERIFY(paid.ok());
    }

    // Answers the dialog that a running deletion raises, so it has to be called after the deletion
    // was started.
    static void confirmLineDelete(QWidget *window)
    {
        DeleteConfirmDialog *confirm = nullptr;
        // The search sits inside the condition so that each retry looks again; the dialog may not
        // exist yet at the first try.
        QTRY_VERIFY((confirm = window->findChild<DeleteConfirmDialog *>()) && confirm->isVisible());
        confirm->deleteButton()->click();
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { m_fx = std::make_unique<DocumentEditorFixture>(); }
    void cleanup() { m_fx.reset(); }

    void aChangeBelowWhatIsPaidIsRefusedBeforeItIsSent_data()
    {
        // The value is either a plain word with a branch of its own in the test or an action name
        // handed to documentAction() unchanged.
        QTest::addColumn<QString>("change");
        QTest::newRow("a line deleted") << paidN("delete");
        QTest::newRow("a line made cheaper") << paidN("cheaper");
        QTest::newRow("every line deleted") << paidN("Document.Lines.Delete");
        QTest::newRow("a discount on the lines") << paidN("Document.Discount.Save");
        QTest::newRow("a general discount saved") << paidN("general");
        QTest::newRow("FINALIZAR with a general discount typed") << paidN("Document.Close");
    }
    void aChangeBelowWhatIsPaidIsRefusedBeforeItIsSent()
    {
        QFETCH(QString, change);
        const QString number = m_fx->openInvoice();
        payInFull(number);
        auto shown = DocumentEditorWindow::open(*m_fx, number, m_fx->savingCallbacks());
        DocumentFormDialogState *state = shown->state();
        // The refusal compares against the payments the editor holds, so the change must wait
        // until the one payment has been read.
        QTRY_COMPARE(state->sections().section(paidN("Document.Payment.Query")).size(), 1);
        const QString before = stored(number);
        // Drops the requests made by paying and opening; what actions() lists afterwards comes
        // from the change alone.
        m_fx->backend.clearRequests();
        auto *lines = shown->editor->findChild<DocumentLineActions *>();
        QVERIFY(lines);
        if (change == u"delete") {
            TaskRunner::run(lines, lines->deleteLine(1));
            confirmLineDelete(&shown->window);
        } else if (change == u"cheaper") {
            Row line = state->lines().at(1);
            line.insert(paidN("Preco"), paidN("0,01"));
            TaskRunner::run(lines, lines->saveLine(line, false));
        } else if (change == u"general" || change == u"Document.Close") {
            state->editField(paidN("DescontoGeral1"), paidN("10"));
            TaskRunner::run(state, change == u"general" ? state->actions().save() : state->actions().documentAction(change));
        } else {
            // Both remaining rows pass here, so the deletion of every line also runs with the
            // discount field filled.
            state->editField(paidN("ComandoDesconto"), paidN("10"));
            TaskRunner::run(state, state->actions().documentAction(change));
        }
        QTRY_VERIFY(!shown->editor->errorLines().isEmpty());
        const QString error = shown->editor->errorLines().constFirst();
        // 36,54 is the sample invoice's total, which payInFull() paid as 3654 cents.
        QVERIFY2(error.contains(paidN("abaixo do que já foi pago (36,54)")), qPrintable(error));
        QVERIFY(!state->busy());
        // Nothing went to the back end, and the document is as it was.
        QCOMPARE(m_fx->actions(), QStringList());
        QCOMPARE(stored(number), before);
        // The lines on screen stay too: three, even after a confirmed deletion.
        QCOMPARE(state->lines().size(), 3);
    }

    // A change that keeps the total above what is paid goes as before.
    void aChangeAboveWhatIsPaidIsSent()
    {
        const QString number = m_fx->openInvoice();
        payInFull(number);
        auto shown = DocumentEditorWindow::open(*m_fx, number, m_fx->savingCallbacks());
        DocumentFormDialogState *state = shown->state();
        QTRY_COMPARE(state->sections().section(paidN("Document.Payment.Query")).size(), 1);
        m_fx->backend.clearRequests();
        auto *lines = shown->editor->findChild<DocumentLineActions *>();
        Row line = state->lines().at(1);
        line.insert(paidN("Preco"), paidN("99"));
        TaskRunner::run(lines, lines->saveLine(line, false));
        QTRY_COMPARE(m_fx->sent(paidN("Document.Line.Update")), 1);
        // Waits for the answer to be handled; checked earlier, the error list could be empty just
        // because the reply had not arrived.
        QTRY_VERIFY(!state->busy());
        QCOMPARE(shown->editor->errorLines(), QStringList());
    }
};

QTEST_MAIN(TestDocumentPaidTotal)
#include "tst_document_paid_total.moc"
