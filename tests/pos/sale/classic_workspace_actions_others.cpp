// The sale screen's commands, continued: the deletion of every line and the menu of further
// functions (the calculator, renewing the images).
#include "classic_workspace_actions_test.h"

using namespace ClassicWorkspaceActionsTest;

// Position 5 is chosen as a table with no lines, so the deletion has nothing to act on. The test
// expects the command to end at once: no question box, no busy state and no request.
void TestClassicWorkspaceActions::deleteAllOnAnEmptyTicketAsksNothing()
{
    SampleSale sale;
    Pages pages;
    auto workspace = make(sale, PosTerminal::restaurante, pages);
    // Idle alone does not show that a ticket is open, so the wait also asks for a ticket number.
    QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
    workspace->screen()->inputs().onPositionChanged(QStringLiteral("5"));
    QTRY_VERIFY(!workspace->isBusy() && workspace->ticket().activeMesa() == u"5");
    // Counted once the position change has settled, so its own requests are part of the baseline
    // and any increase comes from the deletion.
    const int sent = int(sale.actions().size());
    act(workspace.get(), QStringLiteral("Elim. tudo"));
    // These checks use no retry: the command must already have declined by the time act() returns.
    QVERIFY(!deleteQuestion(workspace.get()));
    QVERIFY(!workspace->isBusy());
    QCOMPARE(int(sale.actions().size()), sent);
}

// The two ways of leaving the question without agreeing: false clicks the cancel button, true
// rejects the box without touching any button.
void TestClassicWorkspaceActions::deleteAllNotConfirmedSendsNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancelar") << false;
    QTest::newRow("dismissed") << true;
}

// Opens the question over a ticket with two lines, checks its wording and button sizes, then
// leaves it by the row's route. Either way the back end must have received no write and still hold
// both lines.
void TestClassicWorkspaceActions::deleteAllNotConfirmedSendsNothing()
{
    QFETCH(bool, escape);
    SampleSale sale;
    Pages pages;
    auto workspace = make(sale, PosTerminal::restaurante, pages);
    QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
    act(workspace.get(), QStringLiteral("Elim. tudo"));
    QTRY_VERIFY(deleteQuestion(workspace.get()));
    QMessageBox *box = deleteQuestion(workspace.get());
    QCOMPARE(box->windowTitle(), QStringLiteral("Eliminar todas as linhas?"));
    QCOMPARE(box->findChild<QPushButton *>(QStringLiteral("delete-all-cancel"))->text(), QStringLiteral("Cancelar"));
    QCOMPARE(box->findChild<QPushButton *>(QStringLiteral("delete-all-confirm"))->text(), QStringLiteral("Eliminar"));
    // The box can be found before it is on screen; the button heights and the mouse click below
    // need it shown.
    QTRY_VERIFY(box->isVisible());
    for (const QString &name : {QStringLiteral("delete-all-cancel"), QStringLiteral("delete-all-confirm")}) {
        QVERIFY(box->findChild<QPushButton *>(name)->height() >= 44); // a finger's size
    }
    if (escape) {
        box->reject();
    } else {
        QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("delete-all-cancel")), Qt::LeftButton);
    }
    QTRY_VERIFY(!deleteQuestion(workspace.get()));
    // One more turn of the event loop lets work queued by the closing box run, so a deletion sent
    // late would show up in the checks that follow.
    QCoreApplication::processEvents();
    QCOMPARE(sale.inserts(), QStringList());
    QCOMPARE(sale.ticketLines(QStringLiteral("0")), (QStringList{"CAF001x2", "CAF011x1"}));
    QVERIFY(!workspace->isBusy());
}

// Taps made before "Elim. tudo" reach the back end before the deletion, never after it.
void TestClassicWorkspaceActions::deleteAllWaitsForQueuedTaps()
{
    SampleSale sale;
    Pages pages;
    auto workspace = make(sale, PosTerminal::restaurante, pages);
    QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
    // Replaces the insert handler with one that still lets the sample back end take the article,
    // but marks each answer to be held back for 60 ms. That keeps the taps unanswered while the
    // deletion is requested; with instant answers the test could pass without any waiting having
    // happened.
    sale.backend.on(QStringLiteral("Mob"), QStringLiteral("POS.Insert"), [&sale](const FakeBackend::Request &request) {
        FakeBackend::Reply reply = sale.sample->handle(request);
        reply.delayMs = 60;
        return reply;
    });
    ClassicKeypad *keypad = workspace->screen()->keypad();
    workspace->screen()->inputs().onInsert(tile(QStringLiteral("BEB001")), keypad, QString());
    workspace->screen()->inputs().onInsert(tile(QStringLiteral("BEB002")), keypad, QString());
    act(workspace.get(), QStringLiteral("Elim. tudo"));
    // Checked with no retry: the command counts as running while it waits for the queue, before
    // any question is shown.
    QVERIFY(workspace->isBusy());
    QTRY_VERIFY(deleteQuestion(workspace.get()));
    // Asked only once both taps were answered.
    QCOMPARE(workspace->ticket().pendingRequests(), 0);
    // Both tapped articles are already on the ticket, behind the two sample lines, so the question
    // covers four lines and not just the two that were there at the start.
    QCOMPARE(sale.ticketLines(QStringLiteral("0")), (QStringList{"CAF001x2", "CAF011x1", "BEB001x1", "BEB002x1"}));
    QTest::mouseClick(deleteQuestion(workspace.get())->findChild<QPushButton *>(QStringLiteral("delete-all-confirm")),
                      Qt::LeftButton);
    // The order is the point here: both insertions come first, and the removal, which carries no
    // reference, comes last.
    QTRY_COMPARE(sale.inserts(), (QStringList{"I:BEB001", "I:BEB002", "R:"}));
    // The deletion is itself a POS.Insert request. The comparison above has already seen all three
    // writes, so the last one is the removal, recognisable by quantity 0 and position 00.
    const Row fields = requestFields(sale.backend.requestsFor(QStringLiteral("POS.Insert")).last());
    QCOMPARE(fields.value(QStringLiteral("Quantity")), QStringLiteral("0"));
    QCOMPARE(fields.value(QStringLiteral("Position")), QStringLiteral("00"));
    QTRY_VERIFY(!workspace->isBusy());
    // The back end's ticket and the rows on screen are checked separately, since either could be
    // emptied without the other.
    QCOMPARE(sale.ticketLines(QStringLiteral("0")), QStringList());
    QCOMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), 0);
    QVERIFY(!workspace->message());
}

// On this terminal writes travel as POS.Entry. One article is tapped, then everything is deleted,
// and both steps must use that action, with POS.Insert never appearing among the requests.
void TestClassicWorkspaceActions::deleteAllOnAWaiterEntryTerminal()
{
    SampleSale sale;
    Pages pages;
    auto workspace = make(sale, PosTerminal::restaurante2, pages);
    ready(workspace.get());
    workspace->screen()->inputs().onInsert(tile(QStringLiteral("CAF001")), workspace->screen()->keypad(), QString());
    // The row must be there before the deletion is asked for, because an empty ticket would bring
    // up no question.
    QTRY_COMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), 1);
    act(workspace.get(), QStringLiteral("Elim. tudo"));
    QTRY_VERIFY(deleteQuestion(workspace.get()));
    QTest::mouseClick(deleteQuestion(workspace.get())->findChild<QPushButton *>(QStringLiteral("delete-all-confirm")),
                      Qt::LeftButton);
    QTRY_COMPARE(sale.inserts(QStringLiteral("POS.Entry")), (QStringList{"I:CAF001", "R:"}));
    QTRY_COMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), 0);
    QVERIFY(!sale.actions().contains(QStringLiteral("POS.Insert")));
}

// Checks the menu's entries and their order, then its geometry, then that dismissing it has no
// effect. The exit callback only counts, so an unwanted exit shows as a number other than 0.
void TestClassicWorkspaceActions::othersMenuOffersItsOptions()
{
    SampleSale sale;
    Pages pages;
    int exits = 0;
    auto workspace = make(sale, PosTerminal::restaurante, pages, [&exits] { ++exits; });
    QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
    act(workspace.get(), QStringLiteral("Outros"));
    QTRY_VERIFY(workspace->findChild<ValueListDialog *>());
    ValueListDialog *dialog = workspace->findChild<ValueListDialog *>();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Outros"));
    QStringList keys;
    QStringList captions;
    for (const JqValueListItem &item : dialog->filteredItems()) {
        keys << item.value.toString();
        captions << item.label;
    }
    // Other tests pick entries by row number, for example 1 for the images and 2 for the
    // calculator, so inserting or moving an entry here means changing those numbers too.
    const QStringList expected{"Atualizar talão", "Renovar imagens", "Calculadora", "Configuração", "Sair"};
    QCOMPARE(keys, expected);
    QCOMPARE(captions, expected);
    // Rows a finger hits, and a list as tall as its rows: every one in view, no scrolling.
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("valueListItems"));
    QTRY_VERIFY(list->isVisible());
    for (int row = 0; row < list->count(); ++row) {
        const QRect rect = list->visualItemRect(list->item(row));
        QVERIFY2(rect.height() >= 44, qPrintable(QString::number(rect.height())));
        QVERIFY(list->viewport()->rect().contains(rect));
    }
    // An upper bound against blank space below the entries: with five rows the list must stay
    // under 44 * 8 = 352 pixels.
    QVERIFY(list->height() < 44 * (list->count() + 3));
    // Dismissed: nothing happens.
    const int sent = int(sale.actions().size());
    dialog->reject();
    QTRY_VERIFY(!workspace->findChild<ValueListDialog *>());
    QCoreApplication::processEvents();
    QCOMPARE(exits, 0);
    QCOMPARE(int(sale.actions().size()), sent);
    QVERIFY(!workspace->isBusy());
}

// Rows 1 and 2 are left out because the image renewal and the calculator have tests of their own.
// The effect is either "read", for a request to the back end, or the name that the matching
// callback records.
void TestClassicWorkspaceActions::othersChoice_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("effect");
    QTest::newRow("refresh re-reads the ticket") << 0 << "read";
    QTest::newRow("configuration") << 3 << "configure";
    QTest::newRow("exit") << 4 << "exit";
}

// Both callbacks write their name into one list, so a single comparison shows that the right one
// ran, that it ran once and that the other did not.
void TestClassicWorkspaceActions::othersChoice()
{
    QFETCH(int, row);
    QFETCH(QString, effect);
    SampleSale sale;
    Pages pages;
    QStringList calls;
    // The coroutine finishes without suspending, so its reference to the local list is not used
    // after the call returns.
    auto configure = [&calls]() -> QCoro::Task<void> {
        calls << QStringLiteral("configure");
        co_return;
    };
    auto workspace = make(sale, PosTerminal::restaurante, pages, [&calls] { calls << QStringLiteral("exit"); },
                          configure);
    QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
    // Opening the workspace has already sent requests; clearing them makes a later POS.Get
    // attributable to the menu entry.
    sale.backend.clearRequests();
    act(workspace.get(), QStringLiteral("Outros"));
    QTRY_VERIFY(workspace->findChild<ValueListDialog *>());
    clickOther(workspace->findChild<ValueListDialog *>(), row);
    if (effect == u"read") {
        // The request is awaited before the idle state, since the workspace could still look idle
        // before the read has begun.
        QTRY_VERIFY(sale.actions().contains(QStringLiteral("POS.Get")));
        QTRY_VERIFY(!workspace->isBusy());
        QCOMPARE(calls, QStringList());
        QCOMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), 2);
    } else {
        QTRY_COMPARE(calls, QStringList{effect});
        QCOMPARE(sale.actions(), QStringList());
    }
}

// "Calculadora" opens seeded with the active field and presses its result into that field;
// the "*" key keeps its own quantity-then-price behaviour.
void TestClassicWorkspaceActions::calculatorPressesItsResultIntoTheActiveField_data()
{
    QTest::addColumn<ClassicField>("field");
    QTest::addColumn<QString>("seed");
    QTest::newRow("quantity") << ClassicField::quantity << "2";
    QTest::newRow("price") << ClassicField::value << "4";
}

// Seeds one field, opens the calculator from the menu, multiplies by 3 and hands the result back.
// The quantity row goes from 2 to 6 and the price row from 4 to 12. The workspace is placed in a
// Navigator here, not built with make().
void TestClassicWorkspaceActions::calculatorPressesItsResultIntoTheActiveField()
{
    QFETCH(ClassicField, field);
    QFETCH(QString, seed);
    SampleSale sale;
    Pages pages;
    QWidget window;
    Navigator navigator(&window);
    window.resize(970, 600);
    auto *workspace = new ClassicWorkspace(ClassicWorkspaceInputs{sale.data(), PosTerminal::restaurante, {}, {}, pages.pages(), {}});
    navigator.resetTo(workspace);
    window.show();
    QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
    ClassicKeypad *keypad = workspace->screen()->keypad();
    keypad->select(field);
    keypad->press(seed);
    act(workspace, QStringLiteral("Outros"));
    QTRY_VERIFY(workspace->findChild<ValueListDialog *>());
    clickOther(workspace->findChild<ValueListDialog *>(), 2);
    ClassicMultiplicationDialog *calculator = nullptr;
    // The calculator may be a descendant of the window or a window of its own, so both are
    // searched. Among top-level windows only a visible one counts, which skips a dialog that
    // exists but is hidden.
    const auto findCalculator = [&window]() -> ClassicMultiplicationDialog * {
        if (auto *inside = window.findChild<ClassicMultiplicationDialog *>()) {
            return inside;
        }
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<ClassicMultiplicationDialog *>(top); found && found->isVisible()) {
                return found;
            }
        }
        return nullptr;
    };
    // The condition is evaluated again on each retry, and the assignment inside it leaves the
    // pointer ready for the steps below.
    QTRY_VERIFY((calculator = findCalculator()) != nullptr);
    QCOMPARE(calculator->findChild<QLabel *>(QStringLiteral("multiplication-display"))->text(), seed);
    // Meanwhile another field gets the focus: the result still goes where the seed came from.
    keypad->select(field == ClassicField::quantity ? ClassicField::value : ClassicField::quantity);
    for (const QString &key : {QStringLiteral("×"), QStringLiteral("3"), QStringLiteral("=")}) {
        calculator->findChild<QAbstractButton *>(QStringLiteral("multiplication-key-") + key)->click();
    }
    calculator->findChild<QAbstractButton *>(QStringLiteral("multiplication-use"))->click();
    QTRY_COMPARE(keypad->value(field), QString::number(seed.toInt() * 3));
    // Taking the result also makes the seeded field active again, undoing the switch made while
    // the calculator was open.
    QCOMPARE(keypad->active(), field);
    QVERIFY(sale.inserts().isEmpty());
}

// Waits for a loaded image and a filled cache folder, renews the images, then expects the folder
// to be empty while the same image widget is still there and still loaded.
void TestClassicWorkspaceActions::renewImagesEmptiesTheCacheAndKeepsTheTiles()
{
    SampleSale sale;
    Pages pages;
    auto workspace = make(sale, PosTerminal::restaurante, pages);
    QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
    QList<CachedArticleImage *> images;
    // The list is fetched anew on each retry, and the size test comes first so that first() is not
    // called on an empty list.
    QTRY_VERIFY((images = workspace->findChildren<CachedArticleImage *>()).size() > 0
                && images.first()->status() == CachedArticleImage::Status::loaded);
    const QString folder = ProductImageCache::shared().store()->folder();
    // Without files here, the empty folder checked at the end would prove nothing.
    QTRY_VERIFY(!QDir(folder).isEmpty(QDir::Files | QDir::NoDotAndDotDot));
    CachedArticleImage *first = images.first();
    act(workspace.get(), QStringLiteral("Outros"));
    QTRY_VERIFY(workspace->findChild<ValueListDialog *>());
    clickOther(workspace->findChild<ValueListDialog *>(), 1);
    const QString renewed = QStringLiteral("Imagens locais removidas. A tela vai descarregar novamente as imagens do servidor.");
    // The notice is awaited as the sign that the removal is over; the folder is then checked once,
    // without retrying.
    QTRY_COMPARE(SnackBar::currentText(workspace.get()), renewed);
    QVERIFY(QDir(folder).isEmpty(QDir::Files | QDir::NoDotAndDotDot));
    // Compares addresses only, so it is valid even for a widget that has been destroyed. It has to
    // come before the status check, which reads through the pointer.
    QVERIFY(workspace->findChildren<CachedArticleImage *>().contains(first));
    QCOMPARE(first->status(), CachedArticleImage::Status::loaded);
}
