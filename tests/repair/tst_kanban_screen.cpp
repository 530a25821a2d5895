// The card board page against the sample back end in-process: what it sends, what it shows,
// stale and failed reads, creation with a kept id, the periodic re-read and closing.
#include "repair/board/kanban_screen.h"

#include "kanban_board_fixture.h"

#include "core/client/quenzor_service.h"
#include "platform/seams.h"
#include "platform/ui/dialog_room.h"
#include "platform/ui/field_sentence_line.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/board/card/kanban_card_dialog.h"
#include "repair/board/card/kanban_card_dialog_state.h"
#include "repair/board/kanban_board_view.h"
#include "repair/board/kanban_card_tile.h"
#include "repair/board/kanban_column.h"
#include "repair/board/kanban_screen_banner.h"
#include "repair/board/kanban_screen_state.h"
#include "repair/records/kanban_card.h"

#include "fake_backend.h"
#include "fake_plugins.h"
#include "office_backend_fixture.h"
#include "sample_sign_in.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <utility>

namespace {
// The boards of the OFICINA template from left to right. Tests compare the whole list, so a column
// in the wrong place fails just like a missing one.
const QStringList oficina = {QStringLiteral("ENTRADA"), QStringLiteral("DIAGNOSTICO"), QStringLiteral("REPARACAO"),
                             QStringLiteral("PRONTO"), QStringLiteral("ENTREGUE")};

// Counts back in steps of 24 hours from Clock, so day(0) is today and a larger number is an
// earlier date. The product is made in 64 bits, since seconds overflow an int at about 68 years.
QString day(int daysAgo)
{
    return Clock::now().addSecs(-qint64(daysAgo) * 86400).date().toString(QStringLiteral("yyyy-MM-dd"));
}

// The fields of a request after its page, in order.
QList<std::pair<QString, QString>> sentFields(const FakeBackend::Request &request)
{
    QList<std::pair<QString, QString>> out;
    bool afterPage = false;
    for (const auto &[name, value] : OfficeBackendFixture::requestFields(request)) {
        if (afterPage) {
            out.append({name, value});
        }
        // The flag is raised after the check above, so Page itself stays out and the list begins
        // with the field behind it. A request without a Page field gives an empty list.
        afterPage = afterPage || name == QLatin1String("Page");
    }
    return out;
}

// Asks the column widgets, not the state, so a comparison proves what the view holds and in which
// order. The page must already have its board view, as the result of the search is used unchecked.
QStringList columnIds(KanbanScreen *page)
{
    QStringList out;
    for (KanbanColumn *column : page->findChild<KanbanBoardView *>()->columns()) {
        out.append(column->board().id());
    }
    return out;
}

// Looks through the boards in the state, whether or not a column or tile shows the card. The label
// has to match in full, as the getter returns it.
bool hasCard(const KanbanScreenState *state, const QString &label)
{
    for (const KanbanBoard &board : state->boards()) {
        for (const KanbanCard &card : board.cards()) {
            if (card.label() == label) {
                return true;
            }
        }
    }
    return false;
}
} // namespace

// The back end, window, navigator and client used below are the fixture's members. A handler set
// on the back end in one test must not reach the next, which is why the page is set up and torn
// down around every test and data row.
class TstKanbanScreen : public KanbanBoardFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, ahead of the first init, so the trust is in place before a page is opened.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { setUpPage(); }
    // Qt Test calls this after a failed check too, so a test that stops halfway, with a dialog
    // open or a reply held, still gets torn down.
    void cleanup() { tearDownPage(); }

    void opensTheFirstTemplatesBoards()
    {
        // Setting up the page may have sent requests already. From here on the record holds what
        // opening the board sends.
        m_backend->clearRequests();
        KanbanScreen *page = openBoardOf();
        const QList<FakeBackend::Request> &all = m_backend->requests();
        QStringList actions;
        for (const FakeBackend::Request &request : all) {
            if (request.field(QStringLiteral("Action")).startsWith(QLatin1String("Kanban."))) {
                actions.append(request.field(QStringLiteral("Action")));
            }
        }
        // The whole list is compared, so a second read, or a query sent before the lookup, fails
        // the test.
        QCOMPARE(actions, (QStringList{QStringLiteral("Kanban.Lookup"), QStringLiteral("Kanban.Query")}));
        // A list of pairs rather than a map, so the order of the fields is checked as well as
        // their values. The default period runs from 30 days ago to today.
        const QList<std::pair<QString, QString>> expected = {
            {QStringLiteral("Cards"), QStringLiteral("OFICINA")}, {QStringLiteral("User"), QStringLiteral("demo")},
            {QStringLiteral("Begin"), day(30)},                   {QStringLiteral("End"), day(0)},
            {QStringLiteral("Open"), QStringLiteral("0")},        {QStringLiteral("Agenda"), QStringLiteral("0")}};
        QCOMPARE(sentFields(m_backend->requestsFor(QStringLiteral("Kanban.Query")).first()), expected);

        QCOMPARE(columnIds(page), oficina);
        auto *entrada = page->findChild<KanbanColumn *>(QStringLiteral("kanban-column-ENTRADA"));
        QVERIFY(entrada);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("kanban-column-color-ENTRADA")));
        QCOMPARE(entrada->findChild<QLabel *>(QStringLiteral("kanbanColumnTitle"))->text(),
                 QStringLiteral("Entrada (2)"));
        auto *diagnostico = page->findChild<KanbanColumn *>(QStringLiteral("kanban-column-DIAGNOSTICO"));
        // A board with a capacity shows it behind the count, here two cards of at most five;
        // Entrada above shows the count alone.
        QCOMPARE(diagnostico->findChild<QLabel *>(QStringLiteral("kanbanColumnTitle"))->text(),
                 QStringLiteral("Diagnóstico (2 / 5)"));
        // The old delivered monitor lies before the period.
        QVERIFY(!hasCard(page->state(), QStringLiteral("Monitor LG 27\"")));
        QVERIFY(hasCard(page->state(), QStringLiteral("Aspirador Dyson V11")));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("kanbanNoTemplate"))->isHidden());
    }

    void aCompanyWithoutTemplatesSaysSo()
    {
        m_backend->clearRequests();
        KanbanScreen *page = openBoardOf(QStringLiteral("LOJA2"));
        QCOMPARE(sent(QStringLiteral("Kanban.Lookup")), 1);
        // Without a template from the lookup there is no board to ask for, so the page must stop
        // after its first request.
        QCOMPARE(sent(QStringLiteral("Kanban.Query")), 0);
        auto *text = page->findChild<QLabel *>(QStringLiteral("kanbanNoTemplate"));
        QVERIFY(text->isVisible());
        QCOMPARE(text->text(), QStringLiteral("Não há quadros Kanban ativos nesta empresa."));
        // With no template the press must do nothing at all: the state does not turn busy and no
        // create leaves.
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("kanbanCreateButton")), Qt::LeftButton);
        QVERIFY(!page->state()->busy());
        QCOMPARE(sent(QStringLiteral("Kanban.Create")), 0);
    }

    void aBadPeriodSendsNothingAndKeepsTheBoard_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // day(1) is yesterday, so the period would end a day before it starts. Both dates are well
        // formed and only their order is wrong.
        QTest::newRow("start after the end") << day(0) << day(1);
        QTest::newRow("a word instead of a date") << QStringLiteral("ontem") << day(0);
    }

    void aBadPeriodSendsNothingAndKeepsTheBoard()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        KanbanScreen *page = openBoardOf();
        // Counted before the typing, so that a query set off by either field, and not just by
        // Return, would show up below.
        const int queries = sent(QStringLiteral("Kanban.Query"));
        auto *fromEdit = page->findChild<QLineEdit *>(QStringLiteral("kanbanFromDate"));
        auto *toEdit = page->findChild<QLineEdit *>(QStringLiteral("kanbanToDate"));
        // Selecting first makes the typed text replace the date in the field instead of being
        // added to it.
        fromEdit->selectAll();
        QTest::keyClicks(fromEdit, from);
        toEdit->selectAll();
        QTest::keyClicks(toEdit, to);
        QTest::keyClick(toEdit, Qt::Key_Return);
        QTRY_VERIFY(page->state()->error().has_value());
        QCOMPARE(page->findChild<KanbanScreenBanner *>()->text(), QStringLiteral("Verifique o intervalo de datas."));
        QCOMPARE(sent(QStringLiteral("Kanban.Query")), queries);
        // The refused period must not empty the board: the columns of the last good read stay
        // under the banner.
        QCOMPARE(columnIds(page), oficina);
        QVERIFY(!page->state()->loading());
    }

    void onlyTheNewestReadApplies()
    {
        KanbanScreen *page = openBoardOf();
        SampleBackend &sample = m_backend->useSampleBackend();
        // The first read's reply is held until the second has been applied.
        bool holdNext = true;
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Query"),
                      [&sample, &holdNext](const FakeBackend::Request &request) {
                          SoapReply reply = sample.handle(request);
                          reply.hold = std::exchange(holdNext, false);
                          return reply;
                      });
        KanbanScreenState *state = page->state();
        state->query().setTemplate(QStringLiteral("OFICINA"));
        TaskRunner::run(state, state->load());
        // The first query must have reached the back end before the second starts. Otherwise the
        // second could be the one held, and the test would check the wrong order.
        QTRY_COMPARE(m_backend->heldCount(), 1);
        state->query().setTemplate(QStringLiteral("GARANTIA"));
        TaskRunner::run(state, state->load());
        // The first reply is still held here, so the loading flag has to follow the newest read
        // and not wait for the older one.
        QTRY_VERIFY(!state->loading());
        QCOMPARE(columnIds(page),
                 (QStringList{QStringLiteral("G-RECEBIDA"), QStringLiteral("G-ANALISE"), QStringLiteral("G-RESOLVIDA")}));
        // The stale reply changes nothing, not even the loading flag.
        QSignalSpy changes(state, &KanbanScreenState::changed);
        QSignalSpy finished(m_client.get(), &QNetworkAccessManager::finished);
        // Query 0 opened the board, 1 is the held one for OFICINA and 2 the one for GARANTIA. Both
        // spies are set up before the release so that no signal can slip past them.
        m_backend->releaseHeld(sample.handle(m_backend->requestsFor(QStringLiteral("Kanban.Query")).at(1)));
        QVERIFY(finished.wait());
        QCoreApplication::processEvents(); // the read resumes after the reply's signal
        QCOMPARE(changes.size(), 0);
        QVERIFY(!state->loading());
        QCOMPARE(columnIds(page).size(), 3);
    }

    // The sentence of a create whose reply was lost and its note, each on its line, whole in the
    // banner's kept room on the smallest window the application allows.
    void aLostCreateSaysItsWholeSentenceInTheBanner()
    {
        // Resized before the board opens, so the banner is laid out at the narrowest width from
        // the start.
        m_window->resize(DialogRoom::smallestWindow);
        KanbanScreen *page = openBoardOf();
        const QString lost = QStringLiteral("Sem resposta do servidor");
        m_backend->faultNext(QStringLiteral("Kanban.Create"), FakeBackend::Fault::replyLost);
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("kanbanCreateButton")), Qt::LeftButton);
        QTRY_VERIFY(page->state()->error().has_value());
        auto *line = page->findChild<FieldSentenceLine *>(QStringLiteral("kanbanBannerText"));
        QTRY_VERIFY(line->isVisible());
        // Checked as a beginning because the note about the retry follows the sentence. The whole
        // text is printed if the check fails.
        QVERIFY2(line->text().startsWith(lost), qPrintable(line->text()));
        QVERIFY2(!line->isCut(), qPrintable(line->text()));
    }

    void aFailedCreateKeepsItsIdForTheRetry()
    {
        KanbanScreen *page = openBoardOf();
        // Makes the first create fail without reaching the sample back end, so no card exists yet.
        // The retry is passed on and makes it.
        bool fail = true;
        SampleBackend &sample = m_backend->useSampleBackend();
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Create"),
                      [&sample, &fail](const FakeBackend::Request &request) {
                          if (std::exchange(fail, false)) {
                              return FakeBackend::fault(QStringLiteral("Servidor indisponível"));
                          }
                          return sample.handle(request);
                      });
        auto *create = page->findChild<QPushButton *>(QStringLiteral("kanbanCreateButton"));
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_VERIFY(page->state()->error().has_value());
        const QString note = QStringLiteral("A próxima tentativa usa o mesmo identificador para não duplicar o cartão.");
        const QStringList lines = page->state()->error()->split(QLatin1Char('\n'));
        // One line for the failure and one for the note. The first comes from the failed call and
        // is only required not to be empty.
        QCOMPARE(lines.size(), 2);
        QVERIFY(!lines.first().isEmpty());
        QCOMPARE(lines.last(), note);
        QVERIFY(page->findChild<KanbanScreenBanner *>()->isVisible());
        QVERIFY(page->findChild<KanbanScreenBanner *>()->text().contains(note));
        QVERIFY(!page->state()->busy());
        // The changed caption tells the user that the next press repeats the failed create rather
        // than making another card.
        QCOMPARE(create->text(), QStringLiteral("CONFIRMAR CRIAÇÃO"));

        QTest::mouseClick(create, Qt::LeftButton);
        KanbanCardDialog *dialog = nullptr;
        // The assignment is repeated on every try until the dialog exists. Its extra parentheses
        // mark it as meant, not as a mistyped comparison.
        QTRY_VERIFY((dialog = m_window->findChild<KanbanCardDialog *>()));
        const QList<FakeBackend::Request> creates = m_backend->requestsFor(QStringLiteral("Kanban.Create"));
        QCOMPARE(creates.size(), 2);
        // The card's id travels in the Query field. The same id in both requests is what keeps the
        // retry from making a second card.
        QCOMPARE(creates.at(1).field(QStringLiteral("Query")), creates.at(0).field(QStringLiteral("Query")));
        QCOMPARE(dialog->cardId(), creates.at(0).field(QStringLiteral("Query")));
        QCOMPARE(create->text(), QStringLiteral("CRIAR"));
        QVERIFY(page->state()->dialogOpen());
        dialog->reject();
        QTRY_VERIFY(!page->state()->dialogOpen());
        // Closing the dialog makes the board read again. That read has to end before the button is
        // pressed for the next card.
        QTRY_VERIFY(!page->state()->loading());

        // The next card gets a new id.
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_VERIFY((dialog = m_window->findChild<KanbanCardDialog *>()));
        QVERIFY(dialog->cardId() != creates.at(0).field(QStringLiteral("Query")));
        dialog->reject();
        QTRY_VERIFY(!page->state()->dialogOpen());
    }

    // The create's reply is lost once the back end made the card. The next press, or the board
    // opened next (after leaving it, or a restart with only the outbox file left), sends it
    // again under the same request id: one card, and nothing left to send.
    void aLostCreateKeepsItsRequestId_data()
    {
        // Selects the way back to the lost create: 0 stays on the page, 1 leaves the board and
        // opens it again, 2 also closes the outbox in between.
        QTest::addColumn<int>("then");
        QTest::newRow("pressed again") << 0;
        QTest::newRow("board left") << 1;
        QTest::newRow("restart") << 2;
    }

    void aLostCreateKeepsItsRequestId()
    {
        QFETCH(int, then);
        FakePlugins plugins;
        plugins.install();
        KanbanScreen *page = openBoardOf();
        // Counts the card in the sample back end's own database, independent of what the page
        // shows. A query that fails gives -1, which can pass neither for no card nor for one.
        const auto cards = [this](const QString &id) {
            QSqlQuery query(m_backend->useSampleBackend().database());
            query.prepare(QStringLiteral("SELECT COUNT(*) FROM kanban_cards WHERE id = ?"));
            query.addBindValue(id);
            return query.exec() && query.next() ? query.value(0).toInt() : -1;
        };
        auto *create = page->findChild<QPushButton *>(QStringLiteral("kanbanCreateButton"));
        m_backend->loseNextReplies(1);
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_VERIFY(page->state()->error().has_value());
        // An error alone is not enough: the next press or the leaving must come after the write
        // has ended, or it would meet a busy page.
        QTRY_VERIFY(!page->state()->busy());
        const QString card = m_backend->requestsFor(QStringLiteral("Kanban.Create")).constFirst().field(QStringLiteral("Query"));
        QCOMPARE(cards(card), 1); // made, though its reply never came

        if (then == 0) {
            QTest::mouseClick(create, Qt::LeftButton);
            KanbanCardDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = m_window->findChild<KanbanCardDialog *>()));
            QCOMPARE(dialog->cardId(), card);
            dialog->reject();
            QTRY_VERIFY(!page->state()->dialogOpen());
        } else {
            // The pointer clears itself when the page is deleted. The wait matters because the
            // page may outlive popRoute for a moment, and the board is to be opened anew, not
            // beside the old one.
            QPointer<KanbanScreen> left(page);
            m_navigator->popRoute(page);
            QTRY_VERIFY(!left);
            if (then == 2) {
                // Drops the outbox this process has open, so the board opened next has to find the
                // unanswered create in the file.
                WriteOutbox::closeForTesting();
            }
            page = openBoardOf();
            // Nobody presses the button in this branch. The card appears because opening the board
            // sends the kept create again and shows its result.
            QTRY_VERIFY(hasCard(page->state(), QStringLiteral("Novo cartão")));
        }
        QTRY_VERIFY(!page->state()->loading());
        const QList<FakeBackend::Request> creates = m_backend->requestsFor(QStringLiteral("Kanban.Create"));
        QCOMPARE(creates.size(), 2);
        QCOMPARE(creates.at(1).field(QStringLiteral("Query")), card);
        // The card id alone would not prove a repeat. The request id must be the same too, as the
        // back end is to see one request sent twice.
        QCOMPARE(creates.at(1).comId, creates.at(0).comId);
        // At least 13 digits, a hyphen and a number that does not start with zero: 1234567890123-1
        // matches, 1234567890123-0 and 1234567890123-01 do not.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$")).match(creates.at(0).comId).hasMatch(),
                 qPrintable(creates.at(0).comId));
        QCOMPARE(cards(card), 1);

        // Answered: the board opened next sends nothing.
        QPointer<KanbanScreen> left(page);
        m_navigator->popRoute(page);
        QTRY_VERIFY(!left);
        page = openBoardOf();
        // Still the two from before. An answered create that stayed in the outbox would go out a
        // third time here.
        QCOMPARE(m_backend->requestsFor(QStringLiteral("Kanban.Create")).size(), 2);
    }

    void aConfirmedCardIsOnTheBoardAfterTheDialog()
    {
        KanbanScreen *page = openBoardOf();
        const int queries = sent(QStringLiteral("Kanban.Query"));
        QVERIFY(!hasCard(page->state(), QStringLiteral("Novo cartão")));
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("kanbanCreateButton")), Qt::LeftButton);
        KanbanCardDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_window->findChild<KanbanCardDialog *>()));
        QCOMPARE(dialog->cardId(), m_backend->requestsFor(QStringLiteral("Kanban.Create")).last().field(QStringLiteral("Query")));
        // Creating opens the dialog without reading the board again; the new card reaches the
        // board with the read after closing.
        QCOMPARE(sent(QStringLiteral("Kanban.Query")), queries);
        // The dialog's own read has to end first, so that the close button is pressed on a dialog
        // at rest.
        QTRY_VERIFY(!dialog->state()->loading(0));
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("kanbanCardClose")), Qt::LeftButton);
        // One read more than before, neither none nor two.
        QTRY_COMPARE(sent(QStringLiteral("Kanban.Query")), queries + 1);
        QTRY_VERIFY(!page->state()->loading());
        QVERIFY(hasCard(page->state(), QStringLiteral("Novo cartão")));
        auto *entrada = page->findChild<KanbanColumn *>(QStringLiteral("kanban-column-ENTRADA"));
        // The column held two cards when the board opened, so its heading proves that the new card
        // went into Entrada and was counted.
        QCOMPARE(entrada->findChild<QLabel *>(QStringLiteral("kanbanColumnTitle"))->text(),
                 QStringLiteral("Entrada (3)"));
    }

    void tappingATileOpensItsCard()
    {
        KanbanScreen *page = openBoardOf();
        auto *column = page->findChild<KanbanColumn *>(QStringLiteral("kanban-column-REPARACAO"));
        KanbanCardTile *tile = column->tiles().first();
        // An explicit point, since mouseClick would otherwise take the middle of the tile: halfway
        // across and 40 pixels down.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, 40));
        KanbanCardDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = m_window->findChild<KanbanCardDialog *>()));
        QCOMPARE(dialog->cardId(), tile->card().id());
        dialog->reject();
        QTRY_VERIFY(!page->state()->dialogOpen());

        // A faded card ignores taps but its open button still works.
        KanbanBoardSettings settings;
        // Unmatched cards stay on the board faded instead of disappearing, so there is still a
        // tile to press although the filter text fits no card.
        settings.hideUnmatched = false;
        settings.filter = QStringLiteral("nada disto");
        page->state()->query().setSettings(settings);
        QTRY_VERIFY(!page->state()->loading());
        // Column and tile are looked up again because the earlier pointers need not survive the
        // change of settings.
        column = page->findChild<KanbanColumn *>(QStringLiteral("kanban-column-REPARACAO"));
        tile = column->tiles().first();
        QVERIFY(!tile->matchesFilters());
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(tile->width() / 2, 40));
        // Follows the click directly, without waiting: a tap on a faded tile must not even begin
        // to open the dialog.
        QVERIFY(!page->state()->dialogOpen());
        QTest::mouseClick(tile->openButton(), Qt::LeftButton);
        QTRY_VERIFY((dialog = m_window->findChild<KanbanCardDialog *>()));
        dialog->reject();
        QTRY_VERIFY(!page->state()->dialogOpen());
    }

    void ticksSkipWhileBusyLoadingOrInADialog()
    {
        KanbanScreen *page = openBoardOf();
        KanbanScreenState *state = page->state();
        // A minute lasts 20 ms for this test, so an interval of two minutes gives the 40 ms
        // checked below and ticks come quickly enough to wait for.
        state->setMinuteMs(20);
        state->setRefreshMinutes(2);
        QTimer *timer = state->refreshTimer();
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 40);
        const int before = sent(QStringLiteral("Kanban.Query"));
        QTRY_VERIFY(sent(QStringLiteral("Kanban.Query")) > before);
        QTRY_VERIFY(!state->loading());

        // While loading: a tick sends nothing more.
        SampleBackend &sample = m_backend->useSampleBackend();
        // From here every query is held until the test releases it, including the one that follows
        // a closed dialog.
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Query"), [&sample](const FakeBackend::Request &r) {
            SoapReply reply = sample.handle(r);
            reply.hold = true;
            return reply;
        });
        TaskRunner::run(state, state->load());
        QTRY_COMPARE(m_backend->heldCount(), 1);
        const int held = sent(QStringLiteral("Kanban.Query"));
        QSignalSpy ticks(timer, &QTimer::timeout);
        // Two further timeouts go by while the read is held. The timer keeps running, so an
        // unchanged count shows that the ticks were skipped and not merely absent.
        QVERIFY(ticks.wait(1000));
        QVERIFY(ticks.wait(1000));
        QCOMPARE(sent(QStringLiteral("Kanban.Query")), held);
        QVERIFY(!state->tick());

        // While a dialog is open (the timer stopped first, so no tick starts another held read).
        state->setRefreshMinutes(0);
        // An interval of zero removes the timer altogether instead of leaving a stopped one
        // behind.
        QVERIFY(!state->refreshTimer());
        m_backend->releaseHeld(sample.handle(m_backend->requestsFor(QStringLiteral("Kanban.Query")).last()));
        QTRY_VERIFY(!state->loading());
        // A card made locally is enough here; what counts is that a dialog is open, which makes
        // tick refuse.
        TaskRunner::run(state, state->open(KanbanCard::local(QStringLiteral("x1"), QStringLiteral("A"))));
        QTRY_VERIFY(state->dialogOpen());
        QVERIFY(!state->tick());
        // While a write runs (the creation's reply held).
        m_window->findChild<KanbanCardDialog *>()->reject();
        // Closing the dialog starts a read and the handler above holds it. Unless it is released,
        // the state would go on loading, and the next refusal of tick would prove nothing about
        // writes.
        QTRY_COMPARE(m_backend->heldCount(), 1);
        m_backend->releaseHeld(sample.handle(m_backend->requestsFor(QStringLiteral("Kanban.Query")).last()));
        QTRY_VERIFY(!state->loading() && !state->dialogOpen());
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Create"), [&sample](const FakeBackend::Request &r) {
            SoapReply reply = sample.handle(r);
            reply.hold = true;
            return reply;
        });
        TaskRunner::run(state, state->writes().create());
        // The state is busy as soon as run returns, before the request has reached the back end,
        // so no tick can get in between.
        QVERIFY(state->busy());
        QVERIFY(!state->tick());
        const int queries = sent(QStringLiteral("Kanban.Query"));
        QTRY_COMPARE(m_backend->heldCount(), 1);
        QCOMPARE(sent(QStringLiteral("Kanban.Query")), queries);
        // The reply is still held at this point, so the window, its page and the running write
        // have to come down without an answer.
        m_window.reset(); // closes everything while the write is held
    }

    void closingLeavesNoTimerAndAppliesNoLateReply()
    {
        KanbanScreen *page = openBoardOf();
        // Guarded pointers, since the checks below ask whether the state and its timer are gone,
        // which plain pointers could not tell.
        QPointer<KanbanScreenState> state = page->state();
        state->setRefreshMinutes(5);
        QPointer<QTimer> timer = state->refreshTimer();
        QVERIFY(timer);
        SampleBackend &sample = m_backend->useSampleBackend();
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Query"), [&sample](const FakeBackend::Request &r) {
            SoapReply reply = sample.handle(r);
            reply.hold = true;
            return reply;
        });
        TaskRunner::run(state, state->load());
        // Closing must happen while the read is truly under way, so the test waits until the back
        // end has the query.
        QTRY_COMPARE(m_backend->heldCount(), 1);
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("posPageBack")), Qt::LeftButton);
        QTRY_VERIFY(!state);
        QVERIFY(!timer);
        // Counted after the page is gone and before the late reply, so that any request the reply
        // might set off would show.
        const int before = int(m_backend->requests().size());
        m_backend->releaseHeld(sample.handle(m_backend->requestsFor(QStringLiteral("Kanban.Query")).last()));
        QTRY_COMPARE(m_backend->heldCount(), 0);
        QCOMPARE(int(m_backend->requests().size()), before);
        // The board's route has been removed and the one beneath it remains.
        QCOMPARE(m_navigator->routeCount(), 1);
    }

    void resetKeepsTemplateDatesAndInterval()
    {
        KanbanScreen *page = openBoardOf();
        KanbanScreenState *state = page->state();
        // Only sets the code, without a read. The boards on the page therefore stay those of
        // OFICINA, which the last column check relies on.
        state->query().setTemplate(QStringLiteral("GARANTIA"));
        state->query().setFromDate(day(10));
        state->setRefreshMinutes(3);
        // Each value here is meant to be undone by the reset, while template, date and interval
        // above are kept outside the settings and must survive it.
        KanbanBoardSettings changed;
        changed.priority = QStringLiteral("High");
        changed.minProgress = 40;
        changed.filter = QStringLiteral("tv");
        changed.hideUnmatched = false;
        changed.fontScale = 1.15;
        changed.collapsed = {QStringLiteral("ENTRADA")};
        changed.hidden = {QStringLiteral("PRONTO")};
        changed.rotations = {{QStringLiteral("REPARACAO"), 2}};
        state->query().setSettings(changed);
        // Hiding a column takes effect at once on the boards already read, with no wait for the
        // back end.
        QVERIFY(!columnIds(page).contains(QStringLiteral("PRONTO")));
        const int queries = sent(QStringLiteral("Kanban.Query"));
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("kanbanResetButton")), Qt::LeftButton);
        // Compared with a freshly made settings object, so a setting added later is covered as
        // long as its comparison includes it.
        QCOMPARE(state->query().settings(), KanbanBoardSettings{});
        QCOMPARE(state->query().templateCode(), QStringLiteral("GARANTIA"));
        QCOMPARE(state->query().fromDate(), day(10));
        QCOMPARE(state->refreshMinutes(), 3);
        QVERIFY(state->refreshTimer() && state->refreshTimer()->isActive());
        // The reset works on the boards at hand and sends no query, although template and start
        // date differ from those last read.
        QCOMPARE(sent(QStringLiteral("Kanban.Query")), queries);
        // PRONTO is back in its old place, and the ids are still OFICINA's because nothing has
        // been read for GARANTIA.
        QCOMPARE(columnIds(page), oficina);
        // The state alone could be reset while the field still showed the old filter, so the
        // widget is checked too.
        QCOMPARE(page->findChild<QLineEdit *>(QStringLiteral("kanbanFilterText"))->text(), QString());
    }
};

QTEST_MAIN(TstKanbanScreen)
#include "tst_kanban_screen.moc"
