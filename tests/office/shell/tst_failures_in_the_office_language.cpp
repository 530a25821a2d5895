// The office's and the service desk's screens have Portuguese captions whatever language the
// company's session chose for the till. A failure on one of them is a line of that screen:
// it reads in Portuguese too, in an English or a German company alike.
#include "core/texts/office_language.h"
#include "core/texts/pos_locale_controller.h"
#include "entities/office/entity_form_dialog.h"
#include "office/documents/editor/document_form_dialog.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/finance/search/document_search_module.h"
#include "office/finance/search/document_search_panel.h"
#include "office/shell/workspace_list_content.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"
#include "repair/board/card/kanban_card_dialog.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/records/kivo_contract.h"
#include "repair/repairs/kivo_repair_screen.h"

#include "await_task.h"
#include "document_editor_fixture.h"
#include "document_editor_window.h"
#include "kanban_card_test_base.h"
#include "sample_office_window.h"
#include "workspace_fixture.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {
// What a clerk reads when a reply is lost, in the screens' language.
const QString officeNoAnswer = QStringLiteral("Sem ligação ao servidor. Verifique a rede e tente novamente.");
// Expected for the card's note. The document editor's save loses its reply too, but its row
// expects officeNoAnswer, so the two texts are not interchangeable between writes.
const QString officeWriteKept = QStringLiteral(
    "Sem resposta do servidor: o registo pode já ter ficado gravado. Gravar de novo não o grava duas vezes.");

// Wraps the save as a task without a result, the shape the editor's callback has. The session and
// values are taken by value so that they stay alive in the coroutine while it waits. The client is
// a bare pointer and has to outlive the task.
QCoro::Task<void> officeLanguageEntitySaved(QuenzorService *client, QuenzorSession session, Row values)
{
    co_await client->saveEntity(std::move(session), std::move(values), false);
}

// Gives the repair screen its contracts. An asset that cannot be opened or parsed gives an empty
// map and no failure at this point.
KivoContracts officeLanguageContracts()
{
    QFile file(QStringLiteral(":/assets/kivo-contracts.json"));
    return file.open(QIODevice::ReadOnly) ? readKivoContracts(file.readAll()).value_or(KivoContracts()) : KivoContracts();
}
} // namespace

// Sets the session's language, provokes one failure on one screen and compares the line shown
// there. Each screen has its own step, which hands its text back through a reference because the
// QtTest check macros leave a function with a plain return and so need it to be void. The base
// class serves the card dialog's step; the others are static and build their own fixtures.
class TestFailuresInTheOfficeLanguage : public KanbanCardTestBase
{
    Q_OBJECT

private:
    // Each screen's failure line after its step's reply was lost.

    // The document editor's save.
    static void documentEditor(QString &line)
    {
        DocumentEditorFixture fx;
        auto shown = DocumentEditorWindow::open(fx, fx.openInvoice(), fx.savingCallbacks());
        QVERIFY(shown && shown->editor);
        shown->state()->editField(QStringLiteral("Referencia"), QStringLiteral("PO-123"));
        // Armed after the editor is open and just before the click, so that the save's own request
        // is the one that loses its reply.
        fx.backend.faultNext(QStringLiteral("Document.Update"), FakeBackend::Fault::replyLost);
        QTest::mouseClick(shown->button("documentSave"), Qt::LeftButton);
        // Waiting for the request first matters: right after the click busy() may still be false,
        // and the next wait would then pass before the save had begun. At least one is asked for,
        // so a save that sends again also passes.
        QTRY_VERIFY(fx.sent(QStringLiteral("Document.Update")) >= 1);
        // Twenty seconds in place of the macro's usual five, as the save may take longer to give
        // up on its answer.
        QTRY_VERIFY_WITH_TIMEOUT(!shown->state()->busy(), 20000);
        // All error lines are joined, so a second line beside the expected one fails the
        // comparison as well.
        line = shown->editor->errorLines().join(QLatin1Char('\n'));
    }

    // The customer editor's save, refused before it is sent.
    static void entityEditor(QString &line)
    {
        DocumentEditorFixture fx;
        // The dialog is opened on a customer read from the back end, so the name cleared below is
        // the fault the save is meant to find.
        const auto read = awaitTask(fx.service.query(fx.session, QStringLiteral("Entity.Read"), QStringLiteral("C0001")));
        QVERIFY(read.ok() && !read.value->isEmpty());
        WorkspaceEditorCallbacks callbacks = fx.callbacks();
        QuenzorService *client = &fx.service;
        const QuenzorSession session = fx.session;
        callbacks.save = [client, session](Row values) { return officeLanguageEntitySaved(client, session, std::move(values)); };
        // Declared after the fixture and so destroyed before it, while the service its save
        // callback points to still exists.
        EntityFormDialog dialog(read.value->constFirst(), false, callbacks);
        dialog.resize(1280, 900);
        dialog.show();
        // The lookups have to be in before the form is changed and saved, so that the result does
        // not depend on their timing.
        QTRY_VERIFY(!dialog.lookupsLoading());
        // Saved from another tab without a name: the save's own check refuses it.
        dialog.findChild<QLineEdit *>(QStringLiteral("entityField-Nome"))->clear();
        dialog.selectTab(3);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("entityFormSave")), Qt::LeftButton);
        // The refusal is read from the snack bar, which shows over whichever tab is open; the name
        // field is not on view to carry it.
        QTRY_VERIFY(!SnackBar::currentText(&dialog).isEmpty());
        line = SnackBar::currentText(&dialog);
    }

    // The repair screen's read.
    static void repairScreen(QString &line)
    {
        SampleOfficeWindow bench;
        bench.navigator->resetTo(new QWidget);
        auto *screen = new KivoRepairScreen(bench.service.get(), bench.session, QStringLiteral("1003"),
                                            Row{{QStringLiteral("Reparacao"), QStringLiteral("1003")}},
                                            officeLanguageContracts());
        // The push is held and not awaited, so the test can go on while the screen is open.
        // Declared after the bench, the task is released before the navigator it came from.
        auto pushed = std::make_unique<QCoro::Task<RouteResult>>(bench.navigator->push(screen));
        bench.window->show();
        // The screen's first read must be over before a reply is dropped, or the loss would hit
        // that read and not the refresh.
        QTRY_VERIFY(!screen->isLoading());
        bench.backend.loseNextReplies(1);
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("kivoRepairRefresh")), Qt::LeftButton);
        // The error is awaited before the end of loading. Just after the click isLoading() may
        // still be false from the first read, and testing it alone would prove nothing.
        QTRY_VERIFY(screen->errorText().has_value());
        QTRY_VERIFY(!screen->isLoading());
        line = screen->findChild<QLabel *>(QStringLiteral("kivoRepairError"))->text();
    }

    // The card dialog's note.
    void cardDialog(QString &line)
    {
        setUpBackEnd();
        // A failed check returns from the middle of the step, and the guard tears the back end
        // down on that way out too.
        const auto down = qScopeGuard([this] { tearDownBackEnd(); });
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::notes);
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<QPlainTextEdit *>(QStringLiteral("kanbanNotesText")),
                         QStringLiteral("Peca encomendada"));
        // Dropped only after the dialog is open and the note typed, so the reply lost is the one
        // to the note's own write.
        m_backend->loseNextReplies(1);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanNotesAdd")), Qt::LeftButton);
        QTRY_VERIFY(dialog->state()->errorText().has_value());
        QTRY_VERIFY(!dialog->state()->writing());
        line = dialog->findChild<QLabel *>(QStringLiteral("kanbanCardMessage"))->text();
    }

    // The document search, in the sample's English company as the workspace opens it.
    static void documentSearch(QString &line)
    {
        WorkspaceFixture fx;
        fx.openSample(QStringLiteral("LOJA2"));
        QTRY_VERIFY(fx.workspace() && !fx.workspace()->state()->loading);
        // Opening this company settles the language anew, whatever the row had set before. The
        // check makes sure that the session really is English, as a Portuguese one would let the
        // final comparison pass for the wrong reason.
        QCOMPARE(PosLocaleController::configuredCode(), std::optional<QString>(QStringLiteral("en-GB")));
        WorkspaceScreen *ws = fx.workspace();
        ws->select(WorkspaceModules::documentSearch);
        // The panel prepares its filters after it is chosen. A reply dropped during that time
        // could be one of those and not the search's.
        QTRY_VERIFY(!dynamic_cast<DocumentSearchModule *>(ws->module(WorkspaceModules::documentSearch))->filterValues().preparing);
        fx.backend.loseNextReplies(1);
        ws->listContent()->findChild<DocumentSearchPanel *>()->searchButton()->click();
        QTRY_VERIFY(ws->state()->errorText.has_value());
        QTRY_VERIFY(!ws->state()->loading);
        line = ws->listContent()->shownMessage();
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // The language is held in static state that outlives a row. QtTest calls this after every row,
    // failed ones included, so a German row does not colour the next.
    void cleanup()
    {
        PosLocaleController::followDevice();
        OfficeLanguage::reset();
    }

    // The session is English or German in each row and the expected text Portuguese, so a line
    // that follows the session's language fails. The customer's row expects a text of its own
    // because that save is refused before anything is sent.
    void aFailureReadsInTheScreensLanguage_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("session"); // the company's language, as its session names it
        QTest::addColumn<QString>("expected");
        QTest::newRow("document editor, English") << "document editor" << "GB" << officeNoAnswer;
        QTest::newRow("customer editor, German") << "customer editor" << "DE" << QStringLiteral("Indique o nome da entidade.");
        QTest::newRow("repair screen, English") << "repair screen" << "GB" << officeNoAnswer;
        QTest::newRow("card dialog, German") << "card dialog" << "DE" << officeWriteKept;
        QTest::newRow("document search, English") << "document search" << "GB" << officeNoAnswer;
    }
    void aFailureReadsInTheScreensLanguage()
    {
        QFETCH(QString, screen);
        QFETCH(QString, session);
        QFETCH(QString, expected);
        // As the workspace settles a company's session: the till and the office in its language.
        PosLocaleController::useAccessLanguageCode(session);
        OfficeLanguage::useSessionLanguage(session);
        QString line;
        if (screen == u"document editor") {
            documentEditor(line);
        } else if (screen == u"customer editor") {
            entityEditor(line);
        } else if (screen == u"repair screen") {
            repairScreen(line);
        } else if (screen == u"card dialog") {
            cardDialog(line);
        } else {
            // Any name not matched above lands here, so a new screen needs its branch before this
            // one or it would run the document search.
            documentSearch(line);
        }
        // A failed check inside a step leaves only that step. Without this return the empty line
        // would be compared as well and report a second, misleading failure.
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(line, expected);
    }
};

QTEST_MAIN(TestFailuresInTheOfficeLanguage)
#include "tst_failures_in_the_office_language.moc"
