// The sale screen's commands against the sample back end in-process: the dispatch on the
// action keys, insert and delete by reference, the barcode and the copy of a document. The
// deletion of every line and the menu of further functions are its section
// classic_workspace_actions_others.cpp.
#include "classic_workspace_actions_test.h"

using namespace ClassicWorkspaceActionsTest;

// Key x terminal kind x busy -> the page opened, the notice shown, or nothing at all.
void TestClassicWorkspaceActions::dispatch_data()
{
    QTest::addColumn<PosTerminal>("terminal");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("effect"); // a page of the doubles, "notice", or "" for nothing
    // Each row on this terminal expects an empty effect, so keys that act on the restaurante rows
    // must do nothing at all here, not even raise the notice.
    const PosTerminal waiter = PosTerminal::restaurante2;
    QTest::newRow("history opens its page") << PosTerminal::restaurante << false << "Histórico" << "history";
    QTest::newRow("reports open their page") << PosTerminal::restaurante << false << "Relatórios" << "report";
    QTest::newRow("article search") << PosTerminal::restaurante << false << "Artigos" << "search";
    QTest::newRow("barcode opens the scanner") << PosTerminal::balcao << false << "Ler código de barras" << "scanner";
    QTest::newRow("copy on a table") << PosTerminal::mesaZero << false << "Copiar" << "copy";
    QTest::newRow("unknown key") << PosTerminal::restaurante << false << "Transferir" << "notice";
    // The same key as the first row, pressed while start-up still runs. A busy workspace drops the
    // key rather than keeping it for later, which is why the expected effect is empty and not
    // "history".
    QTest::newRow("busy drops history") << PosTerminal::restaurante << true << "Histórico" << "";
    QTest::newRow("busy drops an unknown key") << PosTerminal::restaurante << true << "Transferir" << "";
    // This key has no page, yet it must not fall through to the notice that an unknown key such as
    // "Transferir" gets.
    QTest::newRow("line tap") << PosTerminal::restaurante << false << "Selecionar:CAF001" << "";
    // The accented keys are UTF-8 bytes in this source, so they go through fromUtf8 to become the
    // QString handed to the dispatch.
    for (const char *key : {"Entidades", "Histórico", "Relatórios", "Copiar", "Quick"}) {
        QTest::addRow("waiter entry ignores %s", key) << waiter << false << QString::fromUtf8(key) << "";
    }
    // Quick is ignored on this terminal, while on restaurante it is handled, as the "quick close"
    // row further down shows. The next row proves that varejo still dispatches other keys.
    QTest::newRow("varejo ignores Quick") << PosTerminal::varejo << false << "Quick" << "";
    QTest::newRow("varejo still searches articles") << PosTerminal::varejo << false << "Artigos" << "search";
}

void TestClassicWorkspaceActions::dispatch()
{
    QFETCH(PosTerminal, terminal);
    QFETCH(bool, busy);
    QFETCH(QString, key);
    QFETCH(QString, effect);
    // The conditional covers the whole "or": balcao and varejo rows run on LOJA2, all the others
    // on "x".
    SampleSale sale(terminal == PosTerminal::balcao || terminal == PosTerminal::varejo ? QStringLiteral("LOJA2")
                                                                                       : QStringLiteral("x"));
    Pages pages;
    auto workspace = make(sale, terminal, pages);
    if (busy) {
        // Must come before anything that lets the start-up finish. Otherwise the busy rows would
        // press their key on an idle workspace and test nothing.
        QVERIFY(workspace->isBusy()); // start-up still runs
    } else {
        ready(workspace.get());
        // These two terminals end up with an open ticket, which may land after the workspace is
        // ready. Without the wait, the values saved below could be those of an empty ticket and
        // would change for reasons unrelated to the key.
        if (terminal == PosTerminal::restaurante || terminal == PosTerminal::mesaZero) {
            QTRY_VERIFY(!workspace->ticket().talao().isEmpty()); // the counter's open ticket
        }
    }
    // State saved before the key is pressed. An ignored key must leave the armed command, the
    // ticket, its rows and the number of requests exactly as they are here.
    const QString command = workspace->ticket().command();
    const QString talao = workspace->ticket().talao();
    const int rows = workspace->screen()->ticketPanel()->model()->rowCount();
    const int sent = int(sale.actions().size());
    act(workspace.get(), key);
    if (effect.isEmpty()) {
        // Nothing opens and nothing leaves, even once the start-up is over.
        QTRY_VERIFY(!workspace->isBusy());
        QCoreApplication::processEvents();
        QCOMPARE(pages.commands.calls().order, QStringList());
        QCOMPARE(pages.base.calls().order, QStringList());
        // For an idle workspace only the requests after the key count, so the search starts at the
        // saved size. For a busy one the whole log is searched, and no insert may appear anywhere
        // in it.
        QVERIFY(!sale.actions().mid(busy ? 0 : sent).contains(QStringLiteral("POS.Insert")));
        // The exact comparisons hold only for an idle workspace. In a busy row the start-up goes
        // on sending requests and loading the ticket after the values were saved, so they differ
        // even though the key was dropped.
        if (!busy) {
            QCOMPARE(int(sale.actions().size()), sent);
            QCOMPARE(workspace->ticket().command(), command);
            QCOMPARE(workspace->ticket().talao(), talao);
            QCOMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), rows);
        }
        return;
    }
    // Compares the whole list, so a second page or a notice next to the expected page fails the
    // row as well.
    QTRY_COMPARE(pages.commands.calls().order, QStringList{effect});
    // The notice carries the pressed key as its title and a fixed text, here "Transferir".
    if (effect == u"notice") {
        QCOMPARE(pages.commands.calls().noticeTitles, QStringList{key});
        QCOMPARE(pages.commands.calls().noticeTexts.first(),
                 QStringLiteral("Esta função mantém o botão original. A integração específica está pendente."));
    }
    if (effect == u"copy") {
        // The loader read the copyable types through the lookup.
        QTRY_COMPARE(pages.commands.calls().copyTypes.size(), 1);
        QVERIFY(pages.commands.calls().copyTypes.first().contains(QStringLiteral("FS")));
        // The list offered to the copy page is filtered: FS may be copied, VM must not be among
        // the choices.
        QVERIFY(!pages.commands.calls().copyTypes.first().contains(QStringLiteral("VM")));
    }
}

// Without a notice page, the workspace's own message box heads its text with the title.
void TestClassicWorkspaceActions::ownNoticeShowsTheTitle()
{
    SampleSale sale;
    ClassicWorkspacePages pages = ScriptedWorkspacePages().pages();
    // An empty entry for the notice makes the workspace fall back to its own box. The other
    // scripted pages stay in place.
    pages.notice = {};
    ClassicWorkspace workspace(ClassicWorkspaceInputs{sale.data(), PosTerminal::restaurante, {}, {}, pages, {}});
    workspace.resize(970, 600);
    workspace.show();
    ready(&workspace);
    act(&workspace, QStringLiteral("Transferir"));
    // Waits by object name, since findChild returns null until the box exists. The pointer is
    // fetched again afterwards because the macro only tests it.
    QTRY_VERIFY(workspace.findChild<QMessageBox *>(QStringLiteral("workspace-notice")));
    auto *box = workspace.findChild<QMessageBox *>(QStringLiteral("workspace-notice"));
    QCOMPARE(box->text(), QStringLiteral("Transferir"));
    QCOMPARE(box->informativeText(),
             QStringLiteral("Esta função mantém o botão original. A integração específica está pendente."));
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    // A box that was merely hidden would still be found as a child, so this also proves that
    // closing it removes it from the workspace.
    QTRY_VERIFY(!workspace.findChild<QMessageBox *>(QStringLiteral("workspace-notice")));
}

// "Entidades" and "Fechar" reach the customer and the close, not the fallback notice.
void TestClassicWorkspaceActions::customerAndCloseAreReached_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("customer") << "Entidades";
    QTest::newRow("close") << "Fechar";
    QTest::newRow("quick close") << "Quick";
}

void TestClassicWorkspaceActions::customerAndCloseAreReached()
{
    QFETCH(QString, key);
    SampleSale sale;
    Pages pages;
    auto workspace = make(sale, PosTerminal::restaurante, pages);
    ready(workspace.get());
    act(workspace.get(), key);
    // The keys end in different places, so any of three signs will do: a command page, a base page
    // or a POS.Close request.
    QTRY_VERIFY(!pages.commands.calls().order.isEmpty() || !pages.base.calls().order.isEmpty()
                || sale.actions().contains(QStringLiteral("POS.Close")));
    // The wait above is not enough alone. The fallback notice is also recorded in the order list,
    // so an unhandled key would satisfy it; only the missing title shows that the key was really
    // handled.
    QVERIFY(!pages.commands.calls().noticeTitles.contains(key));
}

void TestClassicWorkspaceActions::closeOnOrderCardAdoptsTheTypedNumber()
{
    SampleSale sale(QStringLiteral("LOJA2"));
    Pages pages;
    auto workspace = make(sale, PosTerminal::balcao, pages);
    ready(workspace.get());
    // Starts without a position, so the 15 found below can only come from the number typed with
    // the key.
    QCOMPARE(workspace->ticket().activeMesa(), QString());
    act(workspace.get(), QStringLiteral("Fechar"), QStringLiteral("15"));
    // Checked straight after the key, without polling. The ticket and the screen must both hold
    // the typed number, or the two would disagree about the position being closed.
    QCOMPARE(workspace->ticket().activeMesa(), QStringLiteral("15"));
    QCOMPARE(workspace->screen()->position(), QStringLiteral("15"));
    QVERIFY(!pages.commands.calls().noticeTitles.contains(QStringLiteral("Fechar")));
}

// What a typed reference does with each command key.
void TestClassicWorkspaceActions::referenceCommands_data()
{
    QTest::addColumn<QStringList>("keys"); // "tap" is a tile tap on CAF001
    QTest::addColumn<QString>("reference");
    // Expected requests in order, as sale.inserts() reports them: "E:" marks a delete and "I:" an
    // insert, followed by the reference.
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("commandAfter");
    // Eliminar arms E, the first tap sends E:CAF001 and puts the command back to I, and the second
    // tap sends I:CAF001.
    QTest::newRow("Eliminar then a tile deletes one, the next tap inserts")
        << QStringList{"Eliminar", "tap", "tap"} << "" << QStringList{"E:CAF001", "I:CAF001"} << "I";
    QTest::newRow("Eliminar alone stays armed") << QStringList{"Eliminar"} << "" << QStringList{} << "E";
    // With a reference in the keypad the delete leaves on the key itself, without the surrounding
    // blanks, and uses up the armed command. The tap that follows therefore inserts its own
    // CAF001.
    QTest::newRow("Eliminar with a reference deletes it once")
        << QStringList{"Eliminar", "tap"} << " CAF011 " << QStringList{"E:CAF011", "I:CAF001"} << "I";
    QTest::newRow("Inserir referência inserts it") << QStringList{"Inserir referência"} << "BEB001"
                                                   << QStringList{"I:BEB001"} << "I";
    QTest::newRow("Inserir disarms a delete") << QStringList{"Eliminar", "Inserir", "tap"} << ""
                                              << QStringList{"I:CAF001"} << "I";
    // Two blanks count as no reference: nothing is sent and the command stays I.
    QTest::newRow("Inserir referência without a reference") << QStringList{"Inserir referência"} << "  "
                                                            << QStringList{} << "I";
}

void TestClassicWorkspaceActions::referenceCommands()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, reference);
    QFETCH(QStringList, sent);
    QFETCH(QString, commandAfter);
    SampleSale sale;
    Pages pages;
    auto workspace = make(sale, PosTerminal::restaurante, pages);
    QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
    const QStringList before = sale.ticketLines(QStringLiteral("0"));
    // Pins the sample's starting quantities, on which the line counts at the end of this test
    // depend.
    QCOMPARE(before, (QStringList{"CAF001x2", "CAF011x1"}));
    ClassicKeypad *keypad = workspace->screen()->keypad();
    // Set once, before the first key, and not touched again by the test. Rows with a later tap
    // thus also show that the tile's reference wins over what was typed.
    keypad->setReference(reference);
    for (const QString &key : keys) {
        if (key == u"tap") {
            workspace->screen()->inputs().onInsert(tile(QStringLiteral("CAF001")), keypad, QString());
        } else {
            act(workspace.get(), key);
        }
    }
    // Compared before the wait for pending requests: the command changes when the key or tap is
    // handled, not when the back end answers. The screen's inputs must show the same command as
    // the ticket.
    QCOMPARE(workspace->ticket().command(), commandAfter);
    QCOMPARE(workspace->screen()->inputs().command, commandAfter);
    // Lets the queue run empty first, so that a surplus request has also been sent by the time the
    // list is compared.
    QTRY_COMPARE(workspace->ticket().pendingRequests(), 0);
    QTRY_COMPARE(sale.inserts(), sent);
    QVERIFY(!workspace->message());
    if (sent == QStringList{"E:CAF001", "I:CAF001"}) {
        // The delete takes CAF001 from 2 to 1. The later insert does not raise that line back to 2
        // but adds a line of its own at the end.
        QCOMPARE(sale.ticketLines(QStringLiteral("0")), (QStringList{"CAF001x1", "CAF011x1", "CAF001x1"}));
    }
}

// A refused insert is shown, not dropped.
void TestClassicWorkspaceActions::refusedReferenceIsShown()
{
    SampleSale sale(QStringLiteral("LOJA2"));
    Pages pages;
    auto workspace = make(sale, PosTerminal::balcao, pages);
    ready(workspace.get());
    workspace->screen()->keypad()->setReference(QStringLiteral("CAF001"));
    act(workspace.get(), QStringLiteral("Inserir referência"), QStringLiteral("1234567"));
    const QString expected = QStringLiteral("Selecione a mesa ou comanda.");
    // The same text must reach three places: the workspace's message, the status line of the
    // screen and the snack bar.
    QTRY_COMPARE(workspace->message(), std::optional(expected));
    QCOMPARE(workspace->screen()->inputs().statusMessage, std::optional(expected));
    QCOMPARE(SnackBar::currentText(workspace.get()), expected);
    QCOMPARE(workspace->ticket().pendingRequests(), 0);
    // A refused reference stays in the keypad field instead of being cleared.
    QCOMPARE(workspace->screen()->keypad()->value(ClassicField::reference), QStringLiteral("CAF001"));
}

void TestClassicWorkspaceActions::barcode_data()
{
    QTest::addColumn<std::optional<QString>>("scanned");
    QTest::addColumn<QString>("reply"); // "" the sample's, "none" no answer, "expired" a refused session
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("notice");
    const QString many = QStringLiteral("Vários artigos com este código de barras.");
    const QString none = QStringLiteral("Nenhum artigo com este código de barras.");
    // The blanks around the code must be gone before the search, and a single match is inserted
    // without any notice.
    QTest::newRow("one product is inserted") << std::optional<QString>(" 4006381333931 ") << "" << "I:DIV008" << "";
    QTest::newRow("two or more") << std::optional<QString>("CAF00") << "" << "" << many;
    QTest::newRow("none") << std::optional<QString>("0000000000017") << "" << "" << none;
    // The code is the one that finds a product in the first row, but the server answers with
    // status 500. That ends in the same notice as an empty result, and nothing is inserted.
    QTest::newRow("no answer") << std::optional<QString>("4006381333931") << "none" << "" << none;
    // A closed scanner gives no value at all, while the next row gives a value of blanks only.
    // Both must end without a search, an insert or a notice.
    QTest::newRow("scanner closed") << std::optional<QString>() << "" << "" << "";
    QTest::newRow("blank read") << std::optional<QString>("   ") << "" << "" << "";
}

void TestClassicWorkspaceActions::barcode()
{
    QFETCH(std::optional<QString>, scanned);
    QFETCH(QString, reply);
    QFETCH(QString, inserted);
    QFETCH(QString, notice);
    SampleSale sale;
    if (reply == u"none") {
        sale.backend.on(QStringLiteral("Mob"), QStringLiteral("POS.ReadProduct"), [](const FakeBackend::Request &) {
            return FakeBackend::Reply{500, QByteArray(), "text/plain"};
        });
    }
    Pages pages;
    pages.commands.answerScanner(scanned);
    auto workspace = make(sale, PosTerminal::restaurante, pages);
    QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
    act(workspace.get(), QStringLiteral("Ler código de barras"));
    // Looks at the first entry only, because a notice may follow the scanner in the list. The
    // value(0) call yields an empty string while the list is still empty, so polling is harmless.
    QTRY_COMPARE(pages.commands.calls().order.value(0), QStringLiteral("scanner"));
    if (!notice.isEmpty()) {
        QTRY_COMPARE(pages.commands.calls().noticeTexts, QStringList{notice});
        QCOMPARE(pages.commands.calls().noticeTitles, QStringList{QStringLiteral("Código de barras")});
    }
    if (!inserted.isEmpty()) {
        QTRY_COMPARE(sale.inserts(), QStringList{inserted});
    }
    // One search for a code with visible characters, none for a closed scanner or a blank read.
    // The optional is tested first, so an empty one is never dereferenced.
    const int searches = scanned && !scanned->trimmed().isEmpty() ? 1 : 0;
    QTRY_COMPARE(int(sale.backend.requestsFor(QStringLiteral("POS.ReadProduct")).size()), searches);
    if (searches == 1) {
        QCOMPARE(requestFields(sale.backend.requestsFor(QStringLiteral("POS.ReadProduct")).first())
                     .value(QStringLiteral("Query")),
                 scanned->trimmed());
    }
    // The absence checks below come after this wait, since an insert or notice that was still on
    // its way would otherwise be missed.
    QTRY_COMPARE(workspace->ticket().pendingRequests(), 0);
    if (inserted.isEmpty()) {
        QCOMPARE(sale.inserts(), QStringList());
    }
    if (notice.isEmpty()) {
        QCOMPARE(pages.commands.calls().noticeTexts, QStringList());
    }
}

// A search that fails is shown in the status line and a snack bar.
void TestClassicWorkspaceActions::failedBarcodeSearchIsShown()
{
    SampleSale sale;
    Pages pages;
    pages.commands.answerScanner(QStringLiteral("4006381333931"));
    auto workspace = make(sale, PosTerminal::restaurante, pages);
    QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
    // Unlike the 500 in the table above, this is a reply that carries an error. It must surface as
    // the workspace's message, and the notice for "no article" must stay away.
    sale.backend.on(QStringLiteral("Mob"), QStringLiteral("POS.ReadProduct"), [](const FakeBackend::Request &) {
        return PosBackendFixture::mobReply("<Erro>Sessao expirada</Erro>");
    });
    act(workspace.get(), QStringLiteral("Ler código de barras"));
    QTRY_VERIFY(workspace->message().has_value());
    // The wording is left open. Only a non-empty text is required, and the snack bar must repeat
    // it exactly.
    QVERIFY(!workspace->message()->isEmpty());
    QCOMPARE(SnackBar::currentText(workspace.get()), *workspace->message());
    QCOMPARE(sale.inserts(), QStringList());
    QCOMPARE(pages.commands.calls().noticeTexts, QStringList());
}

void TestClassicWorkspaceActions::copyWithoutPositionAsksForOne()
{
    SampleSale sale(QStringLiteral("LOJA2"));
    Pages pages;
    auto workspace = make(sale, PosTerminal::balcao, pages);
    ready(workspace.get());
    act(workspace.get(), QStringLiteral("Copiar"));
    QTRY_COMPARE(pages.commands.calls().noticeTexts, QStringList{QStringLiteral("Selecione primeiro um talão aberto.")});
    QCOMPARE(pages.commands.calls().noticeTitles, QStringList{QStringLiteral("Copiar documento")});
    // The notice is the only entry, so the copy page was never opened.
    QCOMPARE(pages.commands.calls().order, QStringList{QStringLiteral("notice")});
    QVERIFY(!sale.actions().contains(QStringLiteral("POS.Copy")));
}

// On a position without an open ticket, the copy goes to "0" once the queued tap landed.
void TestClassicWorkspaceActions::copyIntoANewTicketAfterTheQueue()
{
    SampleSale sale;
    Pages pages;
    pages.commands.answerCopy(CopyDocumentRequest{QStringLiteral("FS"), QStringLiteral("2025"), QStringLiteral("11")});
    auto workspace = make(sale, PosTerminal::restaurante, pages);
    QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
    // Moves from the counter's open ticket to table 5, which has none yet: the empty talao below
    // confirms it.
    workspace->screen()->inputs().onPositionChanged(QStringLiteral("5"));
    QTRY_VERIFY(!workspace->isBusy() && workspace->ticket().activeMesa() == u"5");
    QCOMPARE(workspace->ticket().talao(), QString());
    // An empty table owes nothing: its subtotal and tax read 0,00, never blank.
    for (const char *name : {"ticket-subtotal", "ticket-tax"}) {
        auto *amount = workspace->screen()->findChild<ClassicLabel *>(QLatin1String(name));
        QVERIFY2(amount, name);
        QCOMPARE(amount->text(), QStringLiteral("0,00"));
    }
    // Drops the requests of the start-up and of the table change, so that what is examined below
    // belongs to the tap and the copy.
    sale.backend.clearRequests();
    // Deliberately not awaited: the insert must still be under way when Copiar is pressed, or the
    // order of the two would not be tested.
    workspace->screen()->inputs().onInsert(tile(QStringLiteral("PRA001")), workspace->screen()->keypad(), QString());
    act(workspace.get(), QStringLiteral("Copiar"));
    QVERIFY(workspace->isBusy()); // the drain
    // Waits for the request first and for idle second. The copy leaves only after the queued tap,
    // and the ticket is read again after that.
    QTRY_VERIFY(sale.actions().contains(QStringLiteral("POS.Copy")));
    QTRY_VERIFY(!workspace->isBusy());
    const QStringList actions = sale.actions();
    // The insert must go first; the full list of actions is printed if it does not.
    QVERIFY2(actions.indexOf(QStringLiteral("POS.Insert")) < actions.indexOf(QStringLiteral("POS.Copy")),
             qPrintable(actions.join(u',')));
    const Row copy = requestFields(sale.backend.requestsFor(QStringLiteral("POS.Copy")).first());
    QCOMPARE(copy.value(QStringLiteral("Query")), QStringLiteral("0"));
    // Since "0" names no existing ticket, the table field is what ties the copy to table 5.
    QCOMPARE(copy.value(QStringLiteral("Table")), QStringLiteral("5"));
    QCOMPARE(copy.value(QStringLiteral("Doc_Type")), QStringLiteral("FS"));
    QCOMPARE(copy.value(QStringLiteral("Serie")), QStringLiteral("2025"));
    QCOMPARE(copy.value(QStringLiteral("Number")), QStringLiteral("11"));
    // Then the ticket is read again and shows the copied lines after the tap.
    QVERIFY(actions.lastIndexOf(QStringLiteral("POS.Get")) > actions.indexOf(QStringLiteral("POS.Copy")));
    // One line from the tap, then the three lines of FS 2025/11 in their own order, which makes
    // the four rows expected in the panel.
    QCOMPARE(sale.ticketLines(QStringLiteral("5")),
             (QStringList{"PRA001x1", "CAF001x2", "CAF011x2", "BEB001x1"}));
    QVERIFY(!workspace->ticket().talao().isEmpty());
    QCOMPARE(workspace->screen()->ticketPanel()->model()->rowCount(), 4);
    QVERIFY(!workspace->message());
}

// A refused copy shows the back end's own reason and leaves the ticket as it was.
void TestClassicWorkspaceActions::refusedCopyIsShown()
{
    SampleSale sale;
    Pages pages;
    // The sample has no document with this number, so the refusal comes from the back end after
    // the copy page has given its answer.
    pages.commands.answerCopy(CopyDocumentRequest{QStringLiteral("FS"), QStringLiteral("2025"), QStringLiteral("999")});
    auto workspace = make(sale, PosTerminal::restaurante, pages);
    QTRY_VERIFY(!workspace->isBusy() && !workspace->ticket().talao().isEmpty());
    act(workspace.get(), QStringLiteral("Copiar"));
    QTRY_VERIFY(workspace->message().has_value());
    // The reason names the document as type, series and number, here FS 2025/999, and is shown
    // unchanged.
    QCOMPARE(*workspace->message(), QStringLiteral("O documento FS 2025/999 não existe."));
    QCOMPARE(SnackBar::currentText(workspace.get()), *workspace->message());
    QCOMPARE(sale.ticketLines(QStringLiteral("0")), (QStringList{"CAF001x2", "CAF011x1"}));
}

// Supplies main() and runs the test slots. Qt Test pairs each slot with the one of the same name
// ending in _data and calls it once per row, so the names must stay in step.
QTEST_MAIN(TestClassicWorkspaceActions)
