// The card dialog's tabs after Data against the sample back end in-process (scripted replies
// only for faults): each write's fields and what it clears, files by size and type, addresses
// opened and the map's address. Writes whose reply was lost, the users' tab and the permissions
// dialog have their own files.
#include "repair/board/card/kanban_card_dialog.h"

#include "controls/entity_google_map.h"
#include "outbox_test_support.h"
#include "core/client/quenzor_service.h"
#include "platform/data/ordered_json.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/board/card/kanban_permissions_dialog.h"
#include "repair/board/card/kanban_tab_actions.h"
#include "repair/board/kanban_card_table.h"
#include "repair/records/kanban_card.h"
#include "repair/records/kanban_service.h"

#include "fake_backend.h"
#include "kanban_card_test_base.h"
#include "model_tester.h"
#include "sample_backend.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {
// A map view that does what a real one does to a shown dialog: the platform makes the window
// anew and it lands at the screen's left edge, at once and again once the view is shown.
class KanbanJumpingWebView : public FakeWebView
{
public:
    // Builds the real fake view first, then drags the window that holds it to x = 0 and leaves y
    // alone: a dialog at (240, 90) lands at (0, 90). The view is returned as the base class made
    // it, so the map itself behaves as with the plain fake.
    WebViewWidget *createView(QWidget *parent) override
    {
        WebViewWidget *view = FakeWebView::createView(parent);
        QWidget *top = parent->window();
        // A window not yet shown has no place on the screen to lose, so a map made before the
        // dialog is visible causes no jump.
        if (top->isVisible()) {
            top->move(0, top->y());
            // The zero timer fires once control is back in the event loop, after whatever the
            // caller does straight after createView. A dialog that puts itself back just once, in
            // the same call, is therefore moved again. With the window as context, the timer is
            // dropped if the window is destroyed first.
            QTimer::singleShot(0, top, [top] { top->move(0, top->y()); });
        }
        return view;
    }
};

// A map view as the platform treats a window that first shows one: the window is made anew
// and the window manager puts it at the screen's left edge, at once and again a moment later.
class KanbanEdgeOnShowWebView : public FakeWebView
{
public:
    // Nothing moves here: the filter ties the jump to the moment the view is shown, so a map built
    // on a hidden tab does no harm until that tab opens.
    WebViewWidget *createView(QWidget *parent) override
    {
        WebViewWidget *view = FakeWebView::createView(parent);
        view->installEventFilter(&m_jump);
        return view;
    }

private:
    class Jump : public QObject
    {
    public:
        // Sees the view's events before the view does. The cast holds because createView installs
        // this filter on views alone. A view hidden and shown again gets a new Show event, and
        // with it a new pair of moves.
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show) {
                QWidget *top = static_cast<QWidget *>(watched)->window();
                top->move(0, top->y());
                // The second move comes about 30 ms later, so the dialog has to hold its place for
                // some time after the tab opens. The test that uses this view waits 100 ms, which
                // must stay longer than this delay.
                QTimer::singleShot(30, top, [top] { top->move(0, top->y()); });
            }
            // False passes the event on, so the view is still shown as usual.
            return false;
        }
    };
    // Held by value, so one filter serves the views this object makes and lives as long as it
    // does. Qt drops a destroyed filter from the objects it watched, so a view that outlives it is
    // not left with a dangling pointer.
    Jump m_jump;
};
} // namespace

// Most checks here look at three places that must agree: the requests the back end received, the
// dialog's state, and the widgets. The request count tells that a write went out, the state tells
// when it ended, and the widgets tell what the clerk is left with. The last two tests need no
// dialog and use the table and the type lookup directly.
class TstKanbanCardTabs : public KanbanCardTestBase
{
    Q_OBJECT

private Q_SLOTS:
    // Qt runs this once, ahead of the first init(), so the certificate is trusted before a back
    // end is set up.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // Runs anew for each test and each data row, so request counts start from nothing and a row
    // deleted in one case is there again in the next.
    void init() { setUpBackEnd(true); }
    // Qt calls this after a failed test as well. Clearing the outbox keeps a write left by one
    // case from being sent again in the next, where it would upset the request counts.
    void cleanup()
    {
        tearDownBackEnd();
        clearOutboxForTest();
    }

    // Each write through the widgets: the fields in order, then which inputs are cleared.
    void writesSendTheirFieldsAndClearTheirInputs_data()
    {
        // The columns are the tab to open, the action expected at the back end, the "name=value"
        // pairs in the order they are compared, and whether a confirmation has to be answered
        // before the write goes out.
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<bool>("asks");
        QTest::newRow("a user, as co-owner; the choice stays")
            << int(KanbanCardDialogState::users) << "Kanban.User.Add"
            << QStringList{"User=tecnico", "CoOwner=1"} << false;
        QTest::newRow("a user removed") << int(KanbanCardDialogState::users) << "Kanban.User.Delete"
                                        << QStringList{"User=demo"} << true;
        // The client trims what it sends.
        QTest::newRow("a note, which is cleared") << int(KanbanCardDialogState::notes) << "Kanban.Note.Add"
                                                  << QStringList{"To=tecnico", "Message=Ligar ao cliente"} << false;
        // Both flags are expected in the request, so a like also says outright that it is not a
        // dislike.
        QTest::newRow("a like") << int(KanbanCardDialogState::notes) << "Kanban.Note.React"
                                << QStringList{"Like=1", "Dislike=0"} << false;
        // The content travels as Base64: the 18 bytes of this small file become 24 characters. The
        // type follows from the name, and its capital letters do not matter.
        QTest::newRow("a file, which is cleared with its description")
            << int(KanbanCardDialogState::files) << "Kanban.File.Add"
            << QStringList{"Nome_Ficheiro=Relatorio.PDF", "Descricao=Relatorio", "Tipo=application/pdf",
                           "Conteudo=" + QString::fromLatin1(QByteArray("%PDF-1.4 relatorio").toBase64())}
            << false;
        QTest::newRow("a file deleted") << int(KanbanCardDialogState::files) << "Kanban.File.Delete"
                                        << QStringList{"Ficheiro=" + laptopId() + "-f1"} << true;
        QTest::newRow("the address") << int(KanbanCardDialogState::maps) << "Kanban.Maps.Save"
                                     << QStringList{"Morada=Rua Nova 1, Porto", "X=41.15", "Y=-8.61"} << false;
        QTest::newRow("a link, cleared with its note") << int(KanbanCardDialogState::links) << "Kanban.Link.Add"
                                                       << QStringList{"URL=loja.exemplo.pt", "Observacao=Pecas"}
                                                       << false;
        QTest::newRow("a link deleted") << int(KanbanCardDialogState::links) << "Kanban.Link.Delete"
                                        << QStringList{"Link=" + laptopId() + "-l1"} << true;
    }

    // Runs in three steps: press what the action needs, wait until one request has arrived and the
    // write has ended, then compare the state and widgets with what they held before. A new kind
    // of write needs its own branch in the first step, or it falls into the last one, which looks
    // for a delete button.
    void writesSendTheirFieldsAndClearTheirInputs()
    {
        QFETCH(int, tab);
        QFETCH(QString, action);
        QFETCH(QStringList, fields);
        QFETCH(bool, asks);
        KanbanCardDialog *dialog = openOn(tab);
        KanbanCardDialogState *state = dialog->state();
        // Taken before the press, as the counts below are relative to it. The rows are optional
        // and are read here without a check, so the tab must have been loaded when openOn returns.
        const int rowsBefore = int(state->rows(tab)->size());
        const auto click = [dialog](const char *name) {
            QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
        };
        const auto typeInto = [dialog](const char *name, const QString &text) {
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QString::fromLatin1(name)), text);
        };
        // The names are cut at the first '=', so "User=tecnico" gives "User" and a value may
        // itself hold an equals sign. Just these names are asked for later, so other fields of the
        // request do not affect the comparison.
        QStringList names;
        for (const QString &field : fields) {
            names.append(field.section(QLatin1Char('='), 0, 0));
        }
        if (action == QLatin1String("Kanban.User.Add")) {
            auto *users = dialog->findChild<QComboBox *>(QStringLiteral("kanbanUsersUser"));
            QCOMPARE(users->count(), 2); // only rows of "Kind" "User"
            // It starts on the signed-in user, so the add is ready at once.
            QCOMPARE(users->currentData().toString(), QStringLiteral("demo"));
            QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("kanbanUsersAdd"))->isEnabled());
            users->setCurrentIndex(1);
            // QComboBox emits activated when a user picks an entry, not when setCurrentIndex is
            // called. It is emitted by hand so that code listening for a user's choice hears of
            // this one.
            Q_EMIT users->activated(1);
            dialog->findChild<QCheckBox *>(QStringLiteral("kanbanUsersCoOwner"))->setChecked(true);
            click("kanbanUsersAdd");
        } else if (action == QLatin1String("Kanban.Note.Add")) {
            auto *recipient = dialog->findChild<QComboBox *>(QStringLiteral("kanbanNotesRecipient"));
            QCOMPARE(recipient->currentData().toString(), QStringLiteral("demo"));
            recipient->setCurrentIndex(1);
            // As with the users' list, the choice made from code has to be announced by hand.
            Q_EMIT recipient->activated(1);
            // The two spaces in front are typed on purpose: the expected field is "Ligar ao
            // cliente" without them.
            QTest::keyClicks(dialog->findChild<QPlainTextEdit *>(QStringLiteral("kanbanNotesText")),
                             QStringLiteral("  Ligar ao cliente"));
            click("kanbanNotesAdd");
        } else if (action == QLatin1String("Kanban.Note.React")) {
            QTest::mouseClick(rowButton(dialog, tab, 1, QStringLiteral("Gosto")), Qt::LeftButton);
        } else if (action == QLatin1String("Kanban.File.Add")) {
            // With no file picked there is nothing to add, so the button has to start disabled.
            QVERIFY(!dialog->findChild<QPushButton *>(QStringLiteral("kanbanFilesAdd"))->isEnabled());
            // The fake chooser's answer must be in place before the click, since the click is what
            // asks for it.
            m_fakes.fileChooser->nextOpen = PickedFile{QStringLiteral("Relatorio.PDF"), QByteArray("%PDF-1.4 relatorio")};
            click("kanbanFilesChoose");
            // The pick is delivered later, through the event loop. If it does not come, the
            // dialog's own message is printed as the reason.
            QTRY_VERIFY2(state->inputs().pickedFile.has_value(), qPrintable(message(dialog)));
            QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("kanbanFilesChoose"))->text(),
                     QStringLiteral("Relatorio.PDF"));
            typeInto("kanbanFilesDescription", QStringLiteral("Relatorio"));
            click("kanbanFilesAdd");
        } else if (action == QLatin1String("Kanban.Maps.Save")) {
            auto *address = dialog->findChild<QLineEdit *>(QStringLiteral("kanbanMapsAddress"));
            // The field may already show the stored address, and keyClicks adds to what is there.
            // Without clearing, the old and new text would be sent joined together; the same goes
            // for the two coordinates.
            address->clear();
            QTest::keyClicks(address, QStringLiteral("Rua Nova 1, Porto"));
            auto *latitude = dialog->findChild<QLineEdit *>(QStringLiteral("kanbanMapsLatitude"));
            latitude->clear();
            QTest::keyClicks(latitude, QStringLiteral("41.15"));
            auto *longitude = dialog->findChild<QLineEdit *>(QStringLiteral("kanbanMapsLongitude"));
            longitude->clear();
            QTest::keyClicks(longitude, QStringLiteral("-8.61"));
            click("kanbanMapsSave");
        } else if (action == QLatin1String("Kanban.Link.Add")) {
            typeInto("kanbanLinksUrl", QStringLiteral("loja.exemplo.pt"));
            typeInto("kanbanLinksNote", QStringLiteral("Pecas"));
            click("kanbanLinksAdd");
        } else {
            // The three deletions share this branch and differ in the button's name and its row.
            // The button is looked up by that name, so renaming it in the dialog breaks the lookup
            // here.
            const QString name = action == QLatin1String("Kanban.User.Delete") ? QStringLiteral("Remover utilizador")
                : action == QLatin1String("Kanban.File.Delete")                ? QStringLiteral("Eliminar ficheiro")
                                                                               : QStringLiteral("Eliminar link");
            // The users' first row is "All", without buttons.
            const int row = action == QLatin1String("Kanban.User.Delete") ? 1 : 0;
            QTest::mouseClick(rowButton(dialog, tab, row, name), Qt::LeftButton);
        }
        // The answer is given after the click has returned, so the question must not block inside
        // the click: a nested event loop there would leave the test waiting.
        if (asks) {
            answer(true);
        }
        // The request reaching the back end does not mean its reply has been handled. Hence the
        // second wait, for writing() to turn false, before the error text and inputs are looked
        // at.
        QTRY_COMPARE(sent(action), 1);
        QCOMPARE(sentFields(action, names), fields);
        QTRY_VERIFY(!state->writing());
        QVERIFY(!state->errorText());
        // The tab was read again after the confirmation.
        const QString read = QStringLiteral("Kanban.") + KanbanCardDialogState::readOperation(tab);
        // One read came from opening the tab and one from the write. The comparison does not wait,
        // so the second read must have gone out by the time writing() is false; the row counts
        // below also need its answer to be in.
        QCOMPARE(sent(read), 2);
        const KanbanTabInputs &inputs = state->inputs();
        // The choice and the co-owner mark stay after an add, unlike the text inputs of the other
        // tabs.
        if (action == QLatin1String("Kanban.User.Add")) {
            QCOMPARE(inputs.selectedUser, QStringLiteral("tecnico"));
            QVERIFY(inputs.coOwner);
            QCOMPARE(state->rows(tab)->size(), rowsBefore + 1);
        } else if (action == QLatin1String("Kanban.Note.Add")) {
            // Both the state and the widget are checked, since one could be emptied while the
            // other still holds the old text.
            QVERIFY(inputs.noteText.isEmpty());
            QVERIFY(dialog->findChild<QPlainTextEdit *>(QStringLiteral("kanbanNotesText"))->toPlainText().isEmpty());
            // The new note is in the table after the re-read.
            QCOMPARE(state->rows(tab)->last().value(QStringLiteral("Message")), QStringLiteral("Ligar ao cliente"));
            QCOMPARE(tableOf(dialog, tab)->view()->model()->rowCount(), rowsBefore + 1);
        } else if (action == QLatin1String("Kanban.File.Add")) {
            QVERIFY(!inputs.pickedFile);
            QVERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("kanbanFilesDescription"))->text().isEmpty());
            // The button carries the picked file's name, so going back to its first label shows
            // that the pick is gone from view too.
            QCOMPARE(dialog->findChild<QPushButton *>(QStringLiteral("kanbanFilesChoose"))->text(),
                     QStringLiteral("Escolher ficheiro"));
        } else if (action == QLatin1String("Kanban.Maps.Save")) {
            QCOMPARE(inputs.mapAddress, QStringLiteral("Rua Nova 1, Porto"));
            // The map must take over the address just saved, not merely the input.
            QCOMPARE(dialog->findChild<EntityGoogleMap *>()->address(), QStringLiteral("Rua Nova 1, Porto"));
        } else if (action == QLatin1String("Kanban.Link.Add")) {
            QVERIFY(inputs.linkUrl.isEmpty() && inputs.linkNote.isEmpty());
            QVERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("kanbanLinksUrl"))->text().isEmpty());
        } else if (asks) {
            // Reached by the three deletions, each of which takes one row away. A like matches
            // none of these branches, as it neither clears an input nor changes the number of
            // rows.
            QCOMPARE(state->rows(tab)->size(), rowsBefore - 1);
        }
    }

    // Two ways of backing out, in one dialog: refusing a deletion, and pressing add on a note of
    // spaces. Neither may send a request, leave the state writing or show an error.
    void aQuestionAnsweredNoAndABlankNoteSendNothing()
    {
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::links);
        QTest::mouseClick(rowButton(dialog, KanbanCardDialogState::links, 0, QStringLiteral("Eliminar link")),
                          Qt::LeftButton);
        answer(false);
        // A write started by mistake would need the event loop to get going, so pending events are
        // run before the count is compared with 0.
        QCoreApplication::processEvents();
        QCOMPARE(sent(QStringLiteral("Kanban.Link.Delete")), 0);
        QVERIFY(!dialog->state()->writing());

        auto *tabs = dialog->findChild<QTabBar *>(QStringLiteral("kanbanCardTabs"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(KanbanCardDialogState::notes).center());
        QTRY_VERIFY(dialog->state()->rows(KanbanCardDialogState::notes).has_value());
        // Three spaces are nothing once trimmed, so the note counts as blank although the input is
        // not empty.
        QTest::keyClicks(dialog->findChild<QPlainTextEdit *>(QStringLiteral("kanbanNotesText")), QStringLiteral("   "));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanNotesAdd")), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(sent(QStringLiteral("Kanban.Note.Add")), 0);
        QVERIFY(!dialog->state()->errorText());
    }

    // Inputs are cleared on success alone: after a fault the clerk can press again without
    // retyping the address and its note.
    void aFailedLinkKeepsWhatWasTyped()
    {
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::links);
        // The scripted fault stands in for this one action; the tab itself was already read from
        // the sample back end.
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Link.Add"),
                      [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("Sem ligação")); });
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("kanbanLinksUrl")), QStringLiteral("a.pt"));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("kanbanLinksNote")), QStringLiteral("nota"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanLinksAdd")), Qt::LeftButton);
        QTRY_VERIFY(dialog->state()->errorText().has_value());
        QTRY_VERIFY(!dialog->state()->writing());
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("kanbanLinksUrl"))->text(), QStringLiteral("a.pt"));
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("kanbanLinksNote"))->text(), QStringLiteral("nota"));
        // The single read is the one from opening the tab. A failed write does not read the list
        // again.
        QCOMPARE(sent(QStringLiteral("Kanban.Links")), 1);
    }

    // The limit is 4 × 1024 × 1024 = 4194304 bytes and is itself allowed; the cases sit on it, one
    // byte above it, and at zero.
    void filesByTheirSize_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("taken");
        QTest::newRow("empty") << qint64(0) << false;
        QTest::newRow("exactly 4 MB") << qint64(4194304) << true;
        QTest::newRow("one byte more, refused by its size") << qint64(4194305) << false;
    }

    // A one-byte file is picked first in each case, so a refused second pick can be shown to leave
    // the first in place. The tasks are run directly instead of through buttons.
    void filesByTheirSize()
    {
        QFETCH(qint64, size);
        QFETCH(bool, taken);
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::files);
        KanbanCardDialogState *state = dialog->state();
        m_fakes.fileChooser->nextOpen = PickedFile{QStringLiteral("antes.txt"), QByteArray("x")};
        TaskRunner::run(dialog, state->chooseFile());
        QTRY_VERIFY(state->inputs().pickedFile.has_value());
        m_fakes.fileChooser->nextOpen = PickedFile{QStringLiteral("medida"), QByteArray(size, 'k')};
        TaskRunner::run(dialog, state->chooseFile());
        // One limit is recorded per pick, so a second entry shows that the second pick reached the
        // chooser. The limit is handed over with the request.
        QTRY_COMPARE(m_fakes.fileChooser->openLimits.size(), 2);
        QCOMPARE(m_fakes.fileChooser->openLimits.last(), qint64(4194304));
        if (taken) {
            // Checking that a file is present would prove nothing here, as "antes.txt" is already
            // held; the wait has to be for the new name.
            QTRY_COMPARE(state->inputs().pickedFile->name, QStringLiteral("medida"));
            QVERIFY(!state->errorText());
            TaskRunner::run(dialog, state->addFile());
            QTRY_COMPARE(sent(QStringLiteral("Kanban.File.Add")), 1);
            QTRY_VERIFY(!state->writing());
            const FakeBackend::Request request = m_backend->requestsFor(QStringLiteral("Kanban.File.Add")).first();
            QCOMPARE(request.field(QStringLiteral("Tipo")), QStringLiteral("application/octet-stream"));
            const QByteArray encoded = request.field(QStringLiteral("Conteudo")).toLatin1();
            // The text must be one unbroken run: 4194304 bytes become 5592408 characters, ending
            // in padding for the one byte left over after groups of three.
            QVERIFY(!encoded.contains('\n'));
            // The strict option gives an empty result on an invalid character, where the default
            // would skip it and could hide a damaged upload.
            QCOMPARE(QByteArray::fromBase64(encoded, QByteArray::AbortOnBase64DecodingErrors), QByteArray(size, 'k'));
            // The sample back end serves the bytes back at the file's address.
            const Row file = state->rows(KanbanCardDialogState::files)->last();
            QCOMPARE(file.value(QStringLiteral("Nome_Ficheiro")), QStringLiteral("medida"));
            SoapRequest get;
            get.method = "GET";
            const QUrl address(file.value(QStringLiteral("HL")));
            // The request line needs the path and query without scheme and host, still
            // percent-encoded. The request then goes straight to the sample's handler, without a
            // network round trip.
            get.path = (address.path(QUrl::FullyEncoded) + QLatin1Char('?') + address.query(QUrl::FullyEncoded)).toUtf8();
            const SoapReply served = m_sample->handle(get);
            QCOMPARE(served.status, 200);
            QCOMPARE(served.body, QByteArray(size, 'k'));
        } else {
            QTRY_COMPARE(message(dialog), QStringLiteral("Escolha um ficheiro não vazio até 4 MB."));
            // The refusal leaves the earlier pick as it was, so the clerk can still add that file.
            QCOMPARE(state->inputs().pickedFile->name, QStringLiteral("antes.txt"));
            QCOMPARE(sent(QStringLiteral("Kanban.File.Add")), 0);
        }
    }

    // "opened" is the address handed to the launcher, empty if the text is refused before that;
    // "shown" is the error text, empty on success. The last case fills both, because the launcher
    // is asked and then reports failure.
    void addressesOpenOnlyOnTheWeb_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("launches");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a host and a path get https") << " www.exemplo.pt/manual " << true
                                                     << "https://www.exemplo.pt/manual" << "";
        // Scheme and host come back in small letters, while a path keeps its case because it can
        // matter to a server.
        QTest::newRow("http in capitals") << "HTTP://Exemplo.pt/x" << true << "http://exemplo.pt/x" << "";
        QTest::newRow("ftp refused") << "ftp://exemplo.pt/f" << false << ""
                                     << "Endereço de ficheiro/link inválido.";
        QTest::newRow("no host") << "https://" << false << "" << "Endereço de ficheiro/link inválido.";
        QTest::newRow("empty") << "" << false << "" << "Endereço de ficheiro/link inválido.";
        QTest::newRow("the browser does not open") << "exemplo.pt" << false << "https://exemplo.pt"
                                                   << "Não foi possível abrir o endereço https://exemplo.pt no navegador.";
    }

    void addressesOpenOnlyOnTheWeb()
    {
        QFETCH(QString, text);
        QFETCH(bool, launches);
        QFETCH(QString, opened);
        QFETCH(QString, shown);
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::links);
        // The launcher fails whenever an error is expected. For texts refused earlier this makes
        // no difference, since the launcher is not reached.
        m_fakes.urlLauncher->succeed = shown.isEmpty();
        TaskRunner::run(dialog, dialog->state()->openUrl(text));
        if (!opened.isEmpty()) {
            QTRY_COMPARE(m_fakes.urlLauncher->launched.size(), 1);
            QCOMPARE(m_fakes.urlLauncher->launched.first(), QUrl(opened));
        }
        if (shown.isEmpty()) {
            QVERIFY(launches);
            QVERIFY(!dialog->state()->errorText());
        } else {
            QTRY_COMPARE(message(dialog), shown);
            // Refused texts must not reach the browser at all, while the failed launch counts as
            // one attempt and is not repeated.
            QCOMPARE(m_fakes.urlLauncher->launched.size(), opened.isEmpty() ? 0 : 1);
        }
    }

    void theStoredLinkOpensFromItsRow()
    {
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::links);
        QToolButton *open = rowButton(dialog, KanbanCardDialogState::links, 0, QStringLiteral("Abrir link"));
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_COMPARE(m_fakes.urlLauncher->launched.size(), 1);
        QCOMPARE(m_fakes.urlLauncher->launched.first(), QUrl(QStringLiteral("https://www.exemplo.pt/suporte/manuais")));
    }

    void theDialogStaysWhereItWasWhenTheMapIsSaved()
    {
        // The jumping view is installed before the dialog opens, so that the map in it is made by
        // this one.
        m_fakes.webView = std::make_shared<KanbanJumpingWebView>();
        m_fakes.install();
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::maps);
        // Moving it away from where it opened tells keeping its place apart from being put back at
        // the opening position: either a jump to the edge or a new centring would fail.
        dialog->move(dialog->x() + 40, dialog->y() + 10); // where the user put it
        QCoreApplication::processEvents();
        const QPoint placed = dialog->pos();
        auto *address = dialog->findChild<QLineEdit *>(QStringLiteral("kanbanMapsAddress"));
        address->clear();
        QTest::keyClicks(address, QStringLiteral("Rua Nova 1, Porto"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanMapsSave")), Qt::LeftButton);
        QTRY_COMPARE(sent(QStringLiteral("Kanban.Maps.Save")), 1);
        // The saved address comes back and the map is made anew for it.
        auto *map = dialog->findChild<EntityGoogleMap *>();
        QTRY_COMPARE(map->address(), QStringLiteral("Rua Nova 1, Porto"));
        QVERIFY(map->webView());
        // Gives the view's zero timer time to make its second move. Compared sooner, the position
        // could look right before that move had happened.
        QTest::qWait(1);
        QCoreApplication::processEvents();
        QCOMPARE(dialog->pos(), placed);
    }

    void theDialogStaysWhereItWasWhenItsMapTabOpens()
    {
        m_fakes.webView = std::make_shared<KanbanEdgeOnShowWebView>();
        m_fakes.install();
        // The reply carries an address because a map is made just for a stored address; without
        // one the tab would show its prompt and no view would appear.
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Maps"), [](const FakeBackend::Request &) {
            return SoapReply::jqRows({{{QStringLiteral("Morada"), QStringLiteral("Rua A 2, Porto")}}});
        });
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::data);
        dialog->move(dialog->x() + 40, dialog->y() + 10); // where the user put it
        QCoreApplication::processEvents();
        const QPoint placed = dialog->pos();
        // The fake view moves the window to x = 0, so a dialog already there would pass without
        // proving anything.
        QVERIFY(placed.x() > 0);
        auto *tabs = dialog->findChild<QTabBar *>(QStringLiteral("kanbanCardTabs"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(KanbanCardDialogState::maps).center());
        auto *map = dialog->findChild<EntityGoogleMap *>();
        QTRY_VERIFY(map->webView() && map->webView()->isVisible());
        QTest::qWait(100); // the window manager's late move too
        QCOMPARE(dialog->pos(), placed);
        // A move the user makes afterwards stands.
        dialog->move(placed + QPoint(30, 0));
        // Holding the dialog in place must come to an end: a guard still active would pull it back
        // the 30 pixels.
        QCoreApplication::processEvents();
        QCOMPARE(dialog->pos(), placed + QPoint(30, 0));
    }

    // A dash stands in the input as stored but counts as no address for the map. Missing fields
    // fall back to an empty address and "0" for a coordinate.
    void theMapFollowsTheStoredAddress_data()
    {
        QTest::addColumn<Rows>("reply");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("mapAddress");
        QTest::newRow("a dash: no map")
            << Rows{Row{{QStringLiteral("Morada"), QStringLiteral("-")}, {QStringLiteral("X"), QStringLiteral("1.5")}}}
            << "-" << "1.5" << "";
        QTest::newRow("no row") << Rows() << "" << "0" << "";
        QTest::newRow("an address") << Rows{Row{{QStringLiteral("Morada"), QStringLiteral("Rua A 2")}}} << "Rua A 2"
                                    << "0" << "Rua A 2";
    }

    void theMapFollowsTheStoredAddress()
    {
        QFETCH(Rows, reply);
        QFETCH(QString, address);
        QFETCH(QString, latitude);
        QFETCH(QString, mapAddress);
        // The scripted reply takes lists of name and value pairs, so the rows are copied over
        // first. The reply function holds its own copy because it runs later, when the dialog
        // asks.
        QList<Fields> rows;
        for (const Row &row : reply) {
            Fields fields;
            for (const auto &[name, value] : row) {
                fields.append({name, value});
            }
            rows.append(fields);
        }
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Maps"),
                      [rows](const FakeBackend::Request &) { return SoapReply::jqRows(rows); });
        KanbanCardDialog *dialog = openOn(KanbanCardDialogState::maps);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("kanbanMapsAddress"))->text(), address);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("kanbanMapsLatitude"))->text(), latitude);
        QCOMPARE(dialog->findChild<QLineEdit *>(QStringLiteral("kanbanMapsLongitude"))->text(), QStringLiteral("0"));
        auto *map = dialog->findChild<EntityGoogleMap *>();
        QCOMPARE(map->address(), mapAddress);
        // The prompt and the map exclude each other: the prompt is there exactly when the map has
        // no address.
        QCOMPARE(map->prompt() != nullptr, mapAddress.isEmpty());
        // The button takes the input as it stands, without the rule for a dash: in that case the
        // map's address goes from empty to "-".
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanMapsShow")), Qt::LeftButton);
        QCOMPARE(map->address(), address);
    }

    // The buttons' column reaches the view as it is added, not only with the next rows.
    void theButtonColumnReachesTheViewAtOnce()
    {
        KanbanCardTable table(KanbanCardTable::columnsOf(KanbanCardDialogState::links));
        QAbstractItemModel *model = table.view()->model();
        attachModelTester(model);
        table.setRowActions([](const Row &) {
            KanbanCardTable::Action open;
            open.name = QStringLiteral("Abrir link");
            open.text = QStringLiteral("Abrir");
            return QList<KanbanCardTable::Action>{open};
        });
        QCOMPARE(model->columnCount(), 4);
        // The header counts the columns the view has been told about. A model that grew without
        // announcing it would have the right count while the header kept the old one.
        QCOMPARE(table.view()->horizontalHeader()->count(), model->columnCount());
        table.setRows({Row{{QStringLiteral("URL"), QStringLiteral("loja.exemplo.pt")}}});
        QCOMPARE(table.buttons(0).size(), 1);
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("loja.exemplo.pt"));
        table.setRows({});
        QCOMPARE(model->rowCount(), 0);
        // The table is not shown in this test, so isVisible() would be false whatever happens;
        // isVisibleTo asks whether the text would appear if its table did.
        QVERIFY(table.emptyText()->isVisibleTo(&table));
    }

    // The letters after the last dot decide, in either case: "fotos.tar.jpeg" is a JPEG image.
    // With no dot, or nothing after it, the general binary type is used.
    void fileTypesByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("PDF in capitals") << "Fatura.PDF" << "application/pdf";
        QTest::newRow("no dot") << "LEIAME" << "application/octet-stream";
        QTest::newRow("last extension") << "fotos.tar.jpeg" << "image/jpeg";
        QTest::newRow("csv") << "a.b.csv" << "text/csv";
        QTest::newRow("dot at the end") << "nota." << "application/octet-stream";
    }

    void fileTypesByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(KanbanTabActions::fileType(name), type);
    }
};

// Supplies main() with a QApplication, which the widgets need. The generated moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstKanbanCardTabs)
#include "tst_kanban_card_tabs.moc"
