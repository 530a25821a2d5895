// The deletion dialog: its states while the delete runs, and every refusal in the user's words,
// from scripted replies and from the sample back end's own refusals.
#include "await_task.h"
#include "core/client/quenzor_service.h"
#include "core/errors/failure_text.h"
#include "core/texts/pos_locale_controller.h"
#include "core/texts/pos_text.h"
#include "fake_backend.h"
#include "office/documents/document_delete.h"
#include "office/documents/document_delete_dialog.h"
#include "office/documents/document_delete_text.h"
#include "platform/async/shared_outcome.h"
#include "platform/seams.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/navigator.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>


// The rows of a scripted reply.
using ReplyRows = QList<Fields>;

namespace {

// Two flags, because deleted == false alone can't tell a dialog that is still open from one that
// was left without deleting.
struct Asked
{
    bool done = false;
    bool deleted = false;
};

// Starts the question without blocking the test. A QCoro task runs at once up to its first
// suspension and goes on after the returned task is dropped, so callers ignore the result. The
// frame shares ownership of `out`, which stays valid even if the test function returns early.
QCoro::Task<void> askInto(QCoro::Task<bool> task, std::shared_ptr<Asked> out)
{
    // deleted is written before done, so a test that waits for done reads the final answer.
    out->deleted = co_await std::move(task);
    out->done = true;
}

// A delete that stays pending until the test settles the outcome, which leaves time to look at the
// dialog in between. The shared pointer in the frame keeps the outcome alive while it waits.
QCoro::Task<void> heldDelete(std::shared_ptr<Async::SharedOutcome<void>> outcome)
{
    co_await outcome->wait();
}

QCoro::Task<void> failing(QuenzorException error)
{
    throw error;
    // Never reached, but its presence makes the function a coroutine. Without it the exception
    // would leave the call itself instead of being stored in the task for co_await.
    co_return;
}

// A window with a navigator, as the workspace has.
struct Host
{
    // Must stay above navigator, which is built with its address. Members are destroyed in reverse
    // order, so the window also outlives the navigator.
    QWidget window;
    Navigator navigator{&window};
    Host()
    {
        navigator.resetTo(new QLabel(QStringLiteral("home")));
        window.show();
    }
    // Looks the dialog up among the window's descendants on each call, and gives null when none is
    // open.
    DocumentDeleteDialog *dialog() const { return window.findChild<DocumentDeleteDialog *>(); }
};

QPushButton *button(const QWidget *dialog, const char *name)
{
    return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
}

// A free coroutine with its parameters by value, so the frame holds the service and the session
// until the reply is in, even if the ServiceDelete or the lambda that started it is gone.
QCoro::Task<Rows> executeOn(std::shared_ptr<QuenzorService> service, QuenzorSession session, QString action,
                            QString query, Row fields)
{
    co_return co_await service->execute(session, action, query, 0, fields);
}

// The delete as the workspace runs it: through the office service, on `backend`.
struct ServiceDelete
{
    QNetworkAccessManager client;
    std::shared_ptr<QuenzorService> service;
    QuenzorSession session;

    ServiceDelete(FakeBackend &backend, const QString &sessionId)
        : service(std::make_shared<QuenzorService>(&client, backend.url()))
    {
        session.sessionId = sessionId;
        session.company = QStringLiteral("x");
        session.user = QStringLiteral("demo");
        session.language = QStringLiteral("PT");
    }

    DocumentDeleteDialog::DeleteOperation operation(Row row)
    {
        // Captures copies of service and session rather than `this`, so the operation doesn't
        // point back into the ServiceDelete that made it.
        DocumentExecute execute = [service = service, session = session](QString action, QString query, Row fields) {
            return executeOn(service, session, std::move(action), std::move(query), std::move(fields));
        };
        // The request is built when the operation is called, not here, so each press of the delete
        // button starts a new task with the same row.
        return [row, execute] { return deleteQuenzorDocument(row, execute); };
    }
};

} // namespace

// Two set-ups are used. Tests of the answer open the dialog through ask() on a Host page and
// follow it in an Asked; tests of a single dialog build it directly and read errorText() or the
// finished signal. The delete behind it is a held or failing task, or the real function sent
// through the service to a FakeBackend.
class TestDocumentDeleteDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once before the tests, so the certificate authority and the device
    // locale are set before the first dialog or request.
    void initTestCase()
    {
        FakeBackend::trustTestCertificateAuthority();
        DeviceLocale::setForTesting(QStringLiteral("pt-PT"));
    }

    void deleteRunsThenClosesWithTrue()
    {
        Host host;
        auto outcome = std::make_shared<Async::SharedOutcome<void>>();
        auto asked = std::make_shared<Asked>();
        // No event loop runs between this call and the check of host.dialog(), so the test also
        // relies on ask() opening the dialog before it first suspends.
        askInto(DocumentDeleteDialog::ask(host.navigator.currentPage(), "15", "pt", [outcome] { return heldDelete(outcome); }),
                asked);
        // A QPointer turns null when the dialog is destroyed, which the last line of this test
        // waits for.
        QPointer<DocumentDeleteDialog> dialog = host.dialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>("deleteQuestion")->text(),
                 QStringLiteral("Eliminar o documento 15? As suas linhas são eliminadas com ele."));
        QCOMPARE(button(dialog, "deleteConfirm")->text(), QStringLiteral("Eliminar"));
        QCOMPARE(button(dialog, "deleteBack")->text(), QStringLiteral("Voltar"));
        auto *progress = dialog->findChild<QProgressBar *>("deleteProgress");
        QVERIFY(!progress->isVisible());

        // Lets the pending layout finish, so that the rectangle taken next is the settled one and
        // not a position from before the first layout.
        QApplication::processEvents();
        const QRect confirm = button(dialog, "deleteConfirm")->geometry();
        QTest::mouseClick(button(dialog, "deleteConfirm"), Qt::LeftButton);
        QTRY_VERIFY(dialog->deleting());
        QVERIFY(progress->isVisible());
        // Showing the progress bar may post a new layout. It has to run before the comparison, or
        // a button about to move would still pass.
        QApplication::processEvents();
        QCOMPARE(button(dialog, "deleteConfirm")->geometry(), confirm); // the bar has its room
        QVERIFY(!button(dialog, "deleteConfirm")->isEnabled());
        QVERIFY(!button(dialog, "deleteBack")->isEnabled());
        // Neither Esc nor closing the window leaves while the outcome is unknown.
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Esc and close() reach a QDialog by different events, a key press and a close event, so
        // both are tried while the delete is pending.
        dialog->close();
        QVERIFY(dialog->isVisible());
        QVERIFY(!asked->done);

        // Only now does the held delete finish. The dialog then answers true, and its destruction
        // may come later, hence the separate wait for each.
        outcome->succeed();
        QTRY_VERIFY(asked->done);
        QVERIFY(asked->deleted);
        QTRY_VERIFY(!dialog);
    }

    void backClosesWithFalse()
    {
        Host host;
        int deletes = 0;
        auto asked = std::make_shared<Asked>();
        // The operation counts its calls and would fail if it ran, so the 0 at the end shows that
        // going back never starts a delete.
        askInto(DocumentDeleteDialog::ask(host.navigator.currentPage(), "15", "en", [&deletes] {
                    ++deletes;
                    return failing(QuenzorException("x", "SERVICE_ERROR"));
                }),
                asked);
        QVERIFY(host.dialog());
        QCOMPARE(button(host.dialog(), "deleteBack")->text(), QStringLiteral("Back"));
        QTest::mouseClick(button(host.dialog(), "deleteBack"), Qt::LeftButton);
        QTRY_VERIFY(asked->done);
        QVERIFY(!asked->deleted);
        QCOMPARE(deletes, 0);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("shown");
        // The marker may sit in the code or in the message, and either is enough. Here the message
        // has none and DOCUMENT_DELETE_HAS_PAYMENTS in the code picks the sentence; further down
        // DOCUMENT_DELETE_CLOSED is found in the text behind a plain SERVICE_ERROR.
        QTest::newRow("code alone decides") << "Pedido recusado." << "DOCUMENT_DELETE_HAS_PAYMENTS" << "pt"
                                            << "Não é possível eliminar: o documento tem pagamentos registados. Anule-os primeiro.";
        // The server's Portuguese sentence for a draft with payments reads in the dialog's language.
        QTest::newRow("payments in German")
            << "O documento 15 tem pagamentos registados. Devolva-os (um pagamento negativo) antes de o eliminar."
            << "DOCUMENT_DELETE_HAS_PAYMENTS" << "de"
            << "Löschen nicht möglich: Auf dem Dokument sind Zahlungen erfasst. Stornieren Sie sie zuerst.";
        QTest::newRow("marker in the text") << "DOCUMENT_DELETE_CLOSED: fechado" << "SERVICE_ERROR" << "pt_BR"
                                            << "Não é possível eliminar um documento fechado ou anulado.";
        QTest::newRow("invalid number") << "DOCUMENT_DELETE_INVALID" << "SERVICE_ERROR" << "pt"
                                        << "Selecione um documento válido.";
        QTest::newRow("French of Switzerland") << "" << "DOCUMENT_DELETE_CHANGED" << "fr-CH"
                                               << "Le document a été modifié. Actualisez la liste avant de le supprimer.";
        QTest::newRow("Swedish falls to English") << "DOCUMENT_DELETE_NOT_FOUND" << "SERVICE_ERROR" << "sv"
                                                  << "The document no longer exists. Refresh the list.";
        // With no marker in either part the table isn't used, and this message comes out as it
        // went in.
        QTest::newRow("no marker: the general wording") << "Sem ligação ao servidor." << "SERVICE_ERROR" << "pt"
                                                        << "Sem ligação ao servidor.";
    }

    void failures()
    {
        QFETCH(QString, raw);
        QFETCH(QString, code);
        QFETCH(QString, language);
        QFETCH(QString, shown);
        // The lambda owns raw and code and builds the exception on each call, so nothing refers to
        // a finished task.
        DocumentDeleteDialog dialog("15", language, [raw, code] { return failing(QuenzorException(raw, code, true)); });
        dialog.show();
        QTest::mouseClick(button(&dialog, "deleteConfirm"), Qt::LeftButton);
        QTRY_COMPARE(dialog.errorText(), shown);
        // The dialog stays, ready to try again or go back.
        QVERIFY(dialog.isVisible());
        // A failure has to undo what the click did: busy state off, both buttons enabled, progress
        // bar hidden. Otherwise the user could neither retry nor leave, since Esc and closing are
        // refused during a delete.
        QVERIFY(!dialog.deleting());
        QVERIFY(button(&dialog, "deleteConfirm")->isEnabled());
        QVERIFY(button(&dialog, "deleteBack")->isEnabled());
        QVERIFY(!dialog.findChild<QProgressBar *>("deleteProgress")->isVisible());
    }

    // Every refusal of the table, in every language, shows in the room kept for it: neither the
    // buttons nor the window move, so a second click at the same spot finds the same button,
    // and no sentence is cut.
    void aRefusalMovesNothing_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *language : {"pt", "en", "es", "ca", "gl", "eu", "fr", "it", "de", "nl", "ga"}) {
            QTest::newRow(language) << QString::fromLatin1(language);
        }
    }

    void aRefusalMovesNothing()
    {
        QFETCH(QString, language);
        Host host;
        // Shared with the operation, which reads it at each click. The loop replaces the exception
        // in it and so sends seven failures through one open dialog, whose position can then be
        // compared from one to the next.
        auto thrown = std::make_shared<QuenzorException>(QStringLiteral("Pedido recusado."), QString());
        auto asked = std::make_shared<Asked>();
        askInto(DocumentDeleteDialog::ask(host.navigator.currentPage(), "FT E (rascunho 79)", language,
                                          [thrown] { return failing(*thrown); }),
                asked);
        QPointer<DocumentDeleteDialog> dialog = host.dialog();
        QVERIFY(dialog);
        // The reference rectangles count only once the window is shown and laid out; taken
        // earlier, they would differ from the later ones without any refusal having moved a thing.
        QTRY_VERIFY(dialog->isVisible());
        QApplication::processEvents();
        const QRect window = dialog->geometry();
        const QRect back = button(dialog, "deleteBack")->geometry();
        const QRect confirm = button(dialog, "deleteConfirm")->geometry();
        // The table's refusals, then the longest general sentence: a delete whose reply was lost.
        const QString unconfirmed = PosText::fromCode(QStringLiteral("pt")).ui(QStringLiteral("writeUnconfirmed"));
        // The six table markers stand in the message with an empty code, so documentDeleteErrorKey
        // finds them from rawMessage alone. The last entry has no marker and takes the general
        // path through FailureText.
        const QList<QuenzorException> failures{
            {QStringLiteral("DOCUMENT_DELETE_HAS_PAYMENTS"), QString()}, {QStringLiteral("DOCUMENT_DELETE_NOT_FOUND"), QString()},
            {QStringLiteral("DOCUMENT_DELETE_CLOSED"), QString()},       {QStringLiteral("DOCUMENT_DELETE_CHANGED"), QString()},
            {QStringLiteral("DOCUMENT_DELETE_NOT_CONFIRMED"), QString()}, {QStringLiteral("DOCUMENT_DELETE_INVALID"), QString()},
            {unconfirmed, QStringLiteral("CONNECTION")}};
        const PosText texts = PosText::fromCode(PosLocaleController::accessLanguageCode(language));
        auto *error = dialog->findChild<QLabel *>("deleteError");
        QVERIFY(error);
        for (const QuenzorException &failure : failures) {
            *thrown = failure;
            QTest::mouseClick(button(dialog, "deleteConfirm"), Qt::LeftButton);
            const std::optional<QString> key = documentDeleteErrorKey(failure.rawMessage);
            // The expected sentence follows the dialog's own choice: the table text when a marker
            // is found, else the general description in the access language.
            const QString sentence = key ? documentDeleteText(*key, language, QStringLiteral("FT E (rascunho 79)"))
                                         : FailureText::describe(std::make_exception_ptr(failure), texts);
            QVERIFY(!sentence.isEmpty());
            QTRY_COMPARE(dialog->errorText(), sentence);
            // A longer sentence may cause a new layout. Running it here makes a shift show up in
            // the three comparisons below.
            QApplication::processEvents();
            QVERIFY2(error->isVisible(), qPrintable(sentence));
            QCOMPARE(dialog->geometry(), window);
            QCOMPARE(button(dialog, "deleteBack")->geometry(), back);
            QCOMPARE(button(dialog, "deleteConfirm")->geometry(), confirm);
            // Geometry alone would miss a sentence shortened to fit its room, so the label is
            // asked whether it is cut. A label of another class gives null and fails too.
            const auto *line = qobject_cast<const FieldSentenceLine *>(error);
            QVERIFY2(line && !line->isCut(), qPrintable(sentence));
        }
        // After all the refusals the question is still open: a failed delete never answers it, not
        // even with false.
        QVERIFY(!asked->done);
    }

    // Scripted replies of the back end, read through the office service.
    void scriptedReplies_data()
    {
        QTest::addColumn<ReplyRows>("reply");
        QTest::addColumn<QString>("shown"); // "" for a confirmed delete
        using R = ReplyRows;
        // The first three replies carry no error, so the check of Eliminado and Documento alone
        // decides. The last two are refusals marked by Erro 1, with the marker once in Codigo_Erro
        // and once only in Erro_Texto.
        QTest::newRow("confirmed") << R{{{"Documento", "15"}, {"Eliminado", "1"}}} << "";
        QTest::newRow("Eliminado true") << R{{{"Documento", "15"}, {"Eliminado", "true"}}}
                                        << "O servidor não confirmou a eliminação do documento.";
        QTest::newRow("another number") << R{{{"Documento", "16"}, {"Eliminado", "1"}}}
                                        << "O servidor não confirmou a eliminação do documento.";
        QTest::newRow("refused by code only")
            << R{{{"Erro", "1"}, {"Erro_Texto", "Recusado."}, {"Codigo_Erro", "DOCUMENT_DELETE_NOT_FOUND"}}}
            << "O documento já não existe. Atualize a lista.";
        QTest::newRow("refused by text only")
            << R{{{"Erro", "1"}, {"Erro_Texto", "DOCUMENT_DELETE_CHANGED: alterado por outro utilizador"}}}
            << "O documento foi alterado. Atualize a lista antes de eliminar.";
    }

    void scriptedReplies()
    {
        QFETCH(ReplyRows, reply);
        QFETCH(QString, shown);
        // A new back end for each row, so the count of requests at the end covers this row alone.
        FakeBackend backend;
        backend.on(QStringLiteral("JQ"), QStringLiteral("Document.Delete"),
                   [reply](const FakeBackend::Request &) { return FakeBackend::rows(reply); });
        ServiceDelete remote(backend, QStringLiteral("scripted-session"));
        Host host;
        auto asked = std::make_shared<Asked>();
        askInto(DocumentDeleteDialog::ask(host.navigator.currentPage(), "15", "pt",
                                          remote.operation(Row{{"Documento", "15"}, {"Data", "2026-03-04T05:06:07Z"}})),
                asked);
        QPointer<DocumentDeleteDialog> dialog = host.dialog();
        QTest::mouseClick(button(dialog, "deleteConfirm"), Qt::LeftButton);
        if (shown.isEmpty()) {
            QTRY_VERIFY(asked->done);
            QVERIFY(asked->deleted);
        } else {
            QTRY_COMPARE(dialog->errorText(), shown);
            QVERIFY(!asked->done);
        }
        const auto sent = backend.requestsFor(QStringLiteral("Document.Delete"));
        // Holds on both paths: one click sends one request, and neither a refusal nor a missing
        // confirmation is repeated on its own.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].field(QStringLiteral("Documento")), QStringLiteral("15"));
        // Made from Data, as the row has no Data_Alteracao: 2026-03-04T05:06:07Z gets a space for
        // the T and loses the Z after 19 characters.
        QCOMPARE(sent[0].field(QStringLiteral("Data_Alteracao")), QStringLiteral("2026-03-04 05:06:07"));
    }

    // The sample back end's own handler: a confirmed delete and its four refusals, each on a
    // stored document put in the state the row names.
    void sampleBackend_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("shown"); // "" for a confirmed delete
        QTest::newRow("open without lines") << "open" << "";
        // A draft goes with its lines; money recorded on it holds it, said in the dialog's words.
        QTest::newRow("open with lines") << "lines" << "";
        QTest::newRow("open with a payment")
            << "paid" << "Não é possível eliminar: o documento tem pagamentos registados. Anule-os primeiro.";
        QTest::newRow("closed") << "closed" << "Não é possível eliminar um documento fechado ou anulado.";
        QTest::newRow("annulled") << "annulled" << "Não é possível eliminar um documento fechado ou anulado.";
        QTest::newRow("unknown") << "unknown" << "O documento já não existe. Atualize a lista.";
        QTest::newRow("changed since listed") << "changed" << "O documento foi alterado. Atualize a lista antes de eliminar.";
    }

    void sampleBackend()
    {
        QFETCH(QString, state);
        QFETCH(QString, shown);
        // Built by the first row and kept for the others, so all rows work on the same database
        // and what one changes stays there for the next.
        if (!m_sample) {
            m_sample = std::make_unique<FakeBackend>();
            m_sampleSession = m_sample->sampleSession(QStringLiteral("x"));
        }
        QSqlDatabase db = m_sample->useSampleBackend().database();
        QSqlQuery pick(db);
        // The offset grows with each row, so no row picks a document that an earlier one altered.
        // The first takes offset 1; it and the second delete theirs, so offset 7 for the seventh
        // row needs eight documents left, ten at the start.
        QVERIFY(pick.exec(QStringLiteral("SELECT id, changed_at FROM office_documents WHERE company = 'x' "
                                         "ORDER BY id LIMIT 1 OFFSET %1").arg(++m_sampleRow)));
        QVERIFY(pick.next());
        const QString id = pick.value(0).toString();
        const QString stamp = pick.value(1).toString();
        // The state sets at most one of these three values. "open", "paid", "unknown" and
        // "changed" match none and leave 0, 0 and 0, which overwrites whatever the stored document
        // had.
        const int closed = state == u"closed" ? 1 : 0;
        const int annulled = state == u"annulled" ? 1 : 0;
        const int lines = state == u"lines" ? 3 : 0;
        QSqlQuery set(db);
        QVERIFY(set.exec(QStringLiteral("UPDATE office_documents SET closed = %1, annulled = %2, line_count = %3 "
                                        "WHERE id = %4").arg(closed).arg(annulled).arg(lines).arg(id)));
        // A payment is a row in a table of its own, not a column of the document, so this state
        // needs an insert besides the update.
        if (state == u"paid") {
            QVERIFY(set.exec(QStringLiteral("INSERT INTO office_document_payments (company, document, method, paid_on, "
                                            "amount_cents, account, deposit, recorded_at) VALUES ('x', %1, 'NU', "
                                            "'2026-03-02', 500, '', '', '2026-03-02 10:00:00')").arg(id)));
        }
        // Two states are made in the request, not in the database: "unknown" asks for another
        // number, and "changed" sends an old stamp. The others send the changed_at read above,
        // which the update doesn't set.
        const Row row{{"Documento", state == u"unknown" ? QStringLiteral("999999999") : id},
                      {"Data_Alteracao", state == u"changed" ? QStringLiteral("2000-01-01 00:00:00") : stamp}};
        ServiceDelete remote(*m_sample, m_sampleSession);
        DocumentDeleteDialog dialog(quenzorDocumentId(row), "pt", remote.operation(row));
        // Connected before the click, as a spy records only the signals sent after it is made.
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        QTest::mouseClick(button(&dialog, "deleteConfirm"), Qt::LeftButton);
        QSqlQuery left(db);
        if (shown.isEmpty()) {
            QTRY_COMPARE(finished.size(), 1);
            QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
            // The answer of the dialog isn't enough: the count shows that the stored row is really
            // gone, and on the refused path that it is still there. For "unknown" it covers the
            // picked document, which the request didn't name.
            QVERIFY(left.exec(QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE id = %1").arg(id)));
            QVERIFY(left.next());
            QCOMPARE(left.value(0).toInt(), 0);
        } else {
            QTRY_COMPARE(dialog.errorText(), shown);
            QVERIFY(finished.isEmpty());
            QVERIFY(left.exec(QStringLiteral("SELECT COUNT(*) FROM office_documents WHERE id = %1").arg(id)));
            QVERIFY(left.next());
            QCOMPARE(left.value(0).toInt(), 1);
        }
    }

private:
    std::unique_ptr<FakeBackend> m_sample;
    QString m_sampleSession;
    // Qt Test uses one object for all rows, so the counter carries over. It is raised before use
    // and never reset.
    int m_sampleRow = 0;
};

// Creates the QApplication that the widgets need before any test builds a window.
QTEST_MAIN(TestDocumentDeleteDialog)
#include "tst_document_delete_dialog.moc"
