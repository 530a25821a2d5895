// Moving cards on the board by a drop or the move menu, and changing a column's colour,
// against the sample back end in-process.
#include "repair/board/kanban_screen.h"

#include "kanban_board_fixture.h"
#include "repair/records/kanban_kept_writes.h"
#include "repair/records/kanban_service.h"
#include "core/client/quenzor_service.h"
#include "platform/ui/navigator.h"
#include "platform/ui/task_runner.h"
#include "repair/board/kanban_board_view.h"
#include "repair/board/kanban_card_drag.h"
#include "repair/board/kanban_card_tile.h"
#include "repair/board/kanban_column.h"
#include "repair/board/kanban_column_color_dialog.h"
#include "repair/board/kanban_screen_banner.h"
#include "repair/board/kanban_screen_state.h"
#include "repair/records/kanban_card.h"

#include "fake_backend.h"
#include "fake_plugins.h"
#include "office_backend_fixture.h"
#include "sample_backend.h"
#include "sample_sign_in.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <memory>

namespace {
// The tests expect this card in DIAGNOSTICO at their start, with REPARACAO as its one possible
// target; a payload naming another origin or target relies on that.
const QString printerId = QStringLiteral("c7a1e0f2-0004-4000-8000-000000000004");
const QString movesLaptopId = QStringLiteral("c7a1e0f2-0001-4000-8000-000000000001");

// Reads the board's state and not its widgets. An unknown board gives an empty list, so a check
// that a card is absent says little unless another check finds that card elsewhere.
QStringList cardIds(const KanbanScreenState *state, const QString &boardId)
{
    QStringList out;
    if (const std::optional<KanbanBoard> board = state->board(boardId)) {
        for (const KanbanCard &card : board->cards()) {
            out.append(card.id());
        }
    }
    return out;
}

// Sends a drag over `column` and drops it there; true when the column took the drop.
bool dropOn(KanbanColumn *column, const QMimeData *data)
{
    // The events are sent straight to the column, so no platform drag runs and the mouse never
    // moves. The caller keeps ownership of `data`, which has to outlive the call.
    const QPoint at = column->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(column, &enter);
    const bool entered = enter.isAccepted();
    // The highlight has to agree with the answer to the drag: lit when it was accepted, unlit when
    // it was refused. A mismatch ends the helper with false, which fails a test that expects the
    // drop to be taken.
    if (entered != column->dropHighlighted()) {
        return false;
    }
    // The drop is sent even after a refused drag, so the result rests on the drop's own answer. Qt
    // builds drop events as ignored, so acceptance has to come from the receiving side, and the
    // highlight must be gone afterwards.
    QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(column, &drop);
    return drop.isAccepted() && !column->dropHighlighted();
}
} // namespace

// Drives a real board page in a window against the in-process sample back end. A test acts through
// drops, menus, clicks or a direct call of the state's writes, waits until `busy()` is false, and
// then compares the state, the widgets, the recorded requests and sometimes the back end's
// database. Widgets are looked up by name when needed, because a re-read replaces tiles and a
// pointer taken earlier may be stale.
class TstKanbanMoves : public KanbanBoardFixture
{
    Q_OBJECT

    KanbanScreen *m_page = nullptr;

    // Finds the column by its object name, such as kanban-column-ENTRADA. The result is null when
    // the page shows no such column, and most callers use it without a check.
    KanbanColumn *column(const QString &id) const
    {
        return m_page->findChild<KanbanColumn *>(QStringLiteral("kanban-column-") + id);
    }

    // The column must exist, since its tiles are read unchecked. Null means the card has no tile
    // in that column, which several tests use as their check. Look the tile up again after a
    // re-read instead of keeping the pointer.
    KanbanCardTile *tile(const QString &boardId, const QString &cardId) const
    {
        for (KanbanCardTile *candidate : column(boardId)->tiles()) {
            if (candidate->card().id() == cardId) {
                return candidate;
            }
        }
        return nullptr;
    }

    // Opens the dialog as a user does, by clicking the colour strip of the column. Null means the
    // strip is missing or disabled, or that the click opened no dialog.
    KanbanColumnColorDialog *openColourDialog(const QString &boardId)
    {
        auto *strip = m_page->findChild<QAbstractButton *>(QStringLiteral("kanban-column-color-") + boardId);
        if (!strip || !strip->isEnabled()) {
            return nullptr;
        }
        QTest::mouseClick(strip, Qt::LeftButton);
        // Searched from the window and not from the page, so the dialog is found wherever in the
        // window it is placed.
        return m_window->findChild<KanbanColumnColorDialog *>();
    }

private Q_SLOTS:
    // Runs once, before the first `init()` opens a board and so before any connection to the fake
    // back end is made.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        setUpPage();
        // The tests click widgets and ask `isVisible()`, which needs a window that is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_page = openBoardOf();
        // Forgets the requests made while the board opened, so the counts in a test start at zero.
        // That is why one Kanban.Query after a move means exactly the re-read that followed it.
        m_backend->clearRequests();
    }
    void cleanup() { tearDownPage(); }

    void aDropOnAnAcceptingColumnMovesTheCardAfterTheReRead()
    {
        KanbanScreenState *state = m_page->state();
        QVERIFY(cardIds(state, QStringLiteral("ENTRADA")).contains(movesLaptopId));
        // The payload comes from the same function the tiles' drags use, so the column reads real
        // drag data. No QDrag takes the object over here, so the test owns it.
        const std::unique_ptr<QMimeData> data(KanbanCardDrag::mimeData(tile(QStringLiteral("ENTRADA"), movesLaptopId)->card()));
        QVERIFY(dropOn(column(QStringLiteral("DIAGNOSTICO")), data.get()));
        // The board is unchanged until the back end has confirmed and the board is read again.
        QVERIFY(state->busy());
        QVERIFY(cardIds(state, QStringLiteral("ENTRADA")).contains(movesLaptopId));
        // Every column refuses while the move runs.
        const std::unique_ptr<QMimeData> other(
            KanbanCardDrag::mimeData(tile(QStringLiteral("DIAGNOSTICO"), printerId)->card()));
        // REPARACAO would take the printer at any other time, as its move menu shows, so this
        // refusal can come only from the move still running.
        QVERIFY(!dropOn(column(QStringLiteral("REPARACAO")), other.get()));

        QTRY_VERIFY(!state->busy());
        const QList<FakeBackend::Request> moves = m_backend->requestsFor(QStringLiteral("Kanban.Move"));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().field(QStringLiteral("Query")), movesLaptopId);
        QCOMPARE(moves.first().field(QStringLiteral("State")), QStringLiteral("DIAGNOSTICO"));
        // The one re-read after the confirmed move. The checks below depend on it, since the state
        // still had the card in ENTRADA while the move ran.
        QCOMPARE(sent(QStringLiteral("Kanban.Query")), 1);
        QVERIFY(!cardIds(state, QStringLiteral("ENTRADA")).contains(movesLaptopId));
        QVERIFY(cardIds(state, QStringLiteral("DIAGNOSTICO")).contains(movesLaptopId));
        QVERIFY(tile(QStringLiteral("DIAGNOSTICO"), movesLaptopId));
        QVERIFY(!state->error());
    }

    // The move is made and its reply lost: the board is read again and shows the card where the
    // back end has it, with the failure in view. The next move goes after the unanswered one,
    // which is sent again as it went under its id and is not made twice.
    void aMoveWhoseReplyWasLostIsMadeOnce()
    {
        KanbanScreenState *state = m_page->state();
        // Counts the moves the back end has recorded for the card. A failed query gives -1, and it
        // cannot pass unnoticed: if both readings fail, `before + 1` is 0 while the second reading
        // is -1.
        const auto moved = [this] {
            QSqlQuery query(m_backend->useSampleBackend().database());
            query.prepare(QStringLiteral("SELECT COUNT(*) FROM kanban_history WHERE card = ? AND description LIKE 'Moveu%'"));
            query.addBindValue(movesLaptopId);
            return query.exec() && query.next() ? query.value(0).toInt() : -1;
        };
        const int before = moved();
        const std::unique_ptr<QMimeData> data(KanbanCardDrag::mimeData(tile(QStringLiteral("ENTRADA"), movesLaptopId)->card()));
        // Armed just before the drop so that the move's reply is the one lost. The re-read that
        // follows gets its answer, which the checks on the state below need.
        m_backend->loseNextReplies(1);
        QVERIFY(dropOn(column(QStringLiteral("DIAGNOSTICO")), data.get()));
        QTRY_VERIFY(!state->busy());
        QCOMPARE(moved(), before + 1); // applied, though its reply never came
        QCOMPARE(sent(QStringLiteral("Kanban.Query")), 1);
        QVERIFY(cardIds(state, QStringLiteral("DIAGNOSTICO")).contains(movesLaptopId));
        QVERIFY(!cardIds(state, QStringLiteral("ENTRADA")).contains(movesLaptopId));
        QVERIFY(tile(QStringLiteral("DIAGNOSTICO"), movesLaptopId));
        auto *banner = m_page->findChild<KanbanScreenBanner *>();
        QTRY_VERIFY(banner->isVisible());
        QVERIFY(state->error().has_value());
        QCOMPARE(banner->text(), *state->error());

        // The tile is looked up in its new column, so the payload names DIAGNOSTICO as origin and
        // REPARACAO is the next stage. Data made from the old tile would still name ENTRADA.
        const std::unique_ptr<QMimeData> next(KanbanCardDrag::mimeData(tile(QStringLiteral("DIAGNOSTICO"), movesLaptopId)->card()));
        QVERIFY(dropOn(column(QStringLiteral("REPARACAO")), next.get()));
        QTRY_VERIFY(!state->busy());
        QVERIFY2(!state->error(), qPrintable(state->error().value_or(QString())));
        QVERIFY(cardIds(state, QStringLiteral("REPARACAO")).contains(movesLaptopId));
        // One recorded move to DIAGNOSTICO and one to REPARACAO. Had the repeated request been
        // applied a second time, this would be `before + 3`.
        QCOMPARE(moved(), before + 2);
        const QList<FakeBackend::Request> moves = m_backend->requestsFor(QStringLiteral("Kanban.Move"));
        // In order: the move whose reply was lost, the same move again under its first id, and the
        // new move under another id.
        QCOMPARE(moves.size(), 3);
        QVERIFY(!moves.first().comId.isEmpty());
        QCOMPARE(moves.at(1).comId, moves.first().comId);
        QCOMPARE(moves.at(1).field(QStringLiteral("State")), QStringLiteral("DIAGNOSTICO"));
        QVERIFY(moves.last().comId != moves.first().comId);
    }

    // A move gets no answer and the clerk moves the card on to the next column before the board
    // shows it moved (the board's move, as its menu does once read again). The unanswered move
    // goes again as it went, under its id, whether or not the back end had it; the later choice
    // follows under an id of its own, and the card ends where the clerk put it last, each move
    // made once.
    void aMoveAfterAnUnansweredOneEndsWhereChosenLast_data()
    {
        // True when the back end makes the first move before its reply is dropped, false when it
        // never sees that request.
        QTest::addColumn<bool>("applied");
        QTest::newRow("reply lost") << true;
        QTest::newRow("request lost") << false;
    }

    // Cuts the first move, asks for a second one with the card as it was first read, and checks
    // that both cases end alike.
    void aMoveAfterAnUnansweredOneEndsWhereChosenLast()
    {
        QFETCH(bool, applied);
        KanbanScreenState *state = m_page->state();
        SampleBackend *sample = &m_backend->useSampleBackend();
        const auto moved = [sample] {
            QSqlQuery query(sample->database());
            query.prepare(QStringLiteral("SELECT COUNT(*) FROM kanban_history WHERE card = ? AND description LIKE 'Moveu%'"));
            query.addBindValue(movesLaptopId);
            return query.exec() && query.next() ? query.value(0).toInt() : -1;
        };
        const int before = moved();
        // Shared with the handler, which the back end keeps. A plain local captured by reference
        // would be gone if the handler were called after this function returned.
        auto moves = std::make_shared<int>(0);
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Move"),
                      [sample, moves, applied](const FakeBackend::Request &request) {
                          // The first request raises the counter to 1 and is cut below; the second
                          // and third find 2 and 3 and reach the sample back end normally.
                          if (++*moves > 1) {
                              return sample->handle(request);
                          }
                          // With `applied` false the sample back end is not called at all, so
                          // nothing changes in its database, and the client sees the same dropped
                          // connection in both cases.
                          FakeBackend::Reply reply = applied ? sample->handle(request) : FakeBackend::Reply();
                          reply.drop = true;
                          return reply;
                      });
        // A copy taken before the first move. It keeps saying ENTRADA whatever the board reads
        // later, which is what the second move below needs.
        const KanbanCard card = tile(QStringLiteral("ENTRADA"), movesLaptopId)->card();
        const std::unique_ptr<QMimeData> data(KanbanCardDrag::mimeData(card));
        QVERIFY(dropOn(column(QStringLiteral("DIAGNOSTICO")), data.get()));
        QTRY_VERIFY(!state->busy());
        QVERIFY(state->error().has_value());
        QCOMPARE(moved(), before + (applied ? 1 : 0));

        // Called directly with the old copy, because a drop or menu on the re-read board would
        // start from the card's current place. The kept move has to go out first, or the card
        // would end in DIAGNOSTICO instead of REPARACAO.
        TaskRunner::run(state, state->writes().move(card, *state->board(QStringLiteral("REPARACAO"))));
        QTRY_VERIFY(!state->busy());
        QVERIFY2(!state->error(), qPrintable(state->error().value_or(QString())));
        QVERIFY(cardIds(state, QStringLiteral("REPARACAO")).contains(movesLaptopId));
        // The sum is the same by two ways. Reply lost: 1 made at first, 0 by the repeat, 1 by the
        // new move. Request lost: 0 at first, 1 by the repeat, 1 by the new move.
        QCOMPARE(moved(), before + 2);
        const QList<FakeBackend::Request> sent = m_backend->requestsFor(QStringLiteral("Kanban.Move"));
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(1).comId, sent.at(0).comId);
        QCOMPARE(sent.at(1).field(QStringLiteral("State")), QStringLiteral("DIAGNOSTICO"));
        QVERIFY(sent.at(2).comId != sent.at(0).comId);
        QCOMPARE(sent.at(2).field(QStringLiteral("State")), QStringLiteral("REPARACAO"));
        for (const FakeBackend::Request &request : sent) {
            // An id is at least 13 digits, a hyphen and a number without leading zeros:
            // 1234567890123-1 fits, while 1234567890123-0 and 1234567890123-01 do not.
            QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{13,}-[1-9][0-9]*$")).match(request.comId).hasMatch(),
                     qPrintable(request.comId));
        }
    }

    // The move's reply is lost and the clerk leaves the board, or the program starts anew (only
    // the outbox file left): the board opened next reads the card where the move took it and
    // says so, without sending it again; it moved once and nothing stays kept.
    void aMoveWhoseReplyWasLostOutlivesTheBoard_data()
    {
        // Both rows leave the board; the second also closes the outbox, so the kept move has to be
        // read back from its file.
        QTest::addColumn<bool>("restart");
        QTest::newRow("board left") << false;
        QTest::newRow("restart") << true;
    }

    // Loses a move's reply, destroys the page, opens a second page for the same company and checks
    // that the kept move is settled there and announced as a success.
    void aMoveWhoseReplyWasLostOutlivesTheBoard()
    {
        QFETCH(bool, restart);
        FakePlugins plugins;
        plugins.install();
        const auto moved = [this] {
            QSqlQuery query(m_backend->useSampleBackend().database());
            query.prepare(QStringLiteral("SELECT COUNT(*) FROM kanban_history WHERE card = ? AND description LIKE 'Moveu%'"));
            query.addBindValue(movesLaptopId);
            return query.exec() && query.next() ? query.value(0).toInt() : -1;
        };
        const int before = moved();
        const std::unique_ptr<QMimeData> data(KanbanCardDrag::mimeData(tile(QStringLiteral("ENTRADA"), movesLaptopId)->card()));
        m_backend->loseNextReplies(1);
        QVERIFY(dropOn(column(QStringLiteral("DIAGNOSTICO")), data.get()));
        QTRY_VERIFY(!m_page->state()->busy());
        QVERIFY(m_page->state()->error().has_value());
        QCOMPARE(moved(), before + 1); // applied, though its reply never came
        // Turns null when the page is destroyed. `m_page` itself is a plain pointer and is not
        // reset by the pop, so it must not be used again before the new page is assigned to it.
        QPointer<KanbanScreen> left(m_page);
        m_navigator->popRoute(m_page);
        QTRY_VERIFY(!left);
        // Done after the old page is gone and before the new one is built, so that neither page is
        // using the outbox while it is closed.
        if (restart) {
            WriteOutbox::closeForTesting();
        }

        m_page = new KanbanScreen(m_service.get(), officeSampleSession(m_client.get(), m_backend->url(), QStringLiteral("x")));
        // The navigator and the page go in as parameters and not as captures. Parameters are
        // copied into the coroutine's frame, while captures live in the temporary lambda, which is
        // gone once this statement ends, though the coroutine may still be suspended.
        TaskRunner::run(m_navigator, [](Navigator *n, QWidget *p) -> QCoro::Task<void> { co_await n->push(p); }(
                                         m_navigator, m_page));
        QTRY_VERIFY_WITH_TIMEOUT(!m_page->state()->loading() && !m_page->state()->boards().isEmpty(), 10000);
        // Sent again exactly as it went, under its own id: the back end answers it from its store.
        const QList<FakeBackend::Request> moves = m_backend->requestsFor(QStringLiteral("Kanban.Move"));
        // The second request is sent by the opening of the board; the test itself asks for no
        // further move.
        QCOMPARE(moves.size(), 2);
        QCOMPARE(moves.last().comId, moves.first().comId);
        const KanbanService api(m_service.get(), officeSampleSession(m_client.get(), m_backend->url(), QStringLiteral("x")));
        // Looks the write up by operation and record, here Move and Card/ followed by the card's
        // id. No entry means the answer to the repeat has cleared it, so a later opening would not
        // send it again.
        const std::optional<OutboxWrite> kept =
            KanbanKeptWrites::outbox(api).forRecord(QStringLiteral("Move"), QStringLiteral("Card/") + movesLaptopId);
        QVERIFY(!kept.has_value());
        QTRY_VERIFY(m_page->state()->notice().has_value());
        QVERIFY(!m_page->state()->error());
        // The outcome comes as a notice and not as an error, although the user last saw this move
        // fail.
        QVERIFY2(m_page->state()->notice()->contains(QStringLiteral("ficou feita, uma só vez")),
                 qPrintable(*m_page->state()->notice()));
        // Two requests but one recorded move: the back end recognised the id and did not move the
        // card again.
        QCOMPARE(moved(), before + 1);
        QVERIFY(cardIds(m_page->state(), QStringLiteral("DIAGNOSTICO")).contains(movesLaptopId));
    }

    void aRefusingColumnTakesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("payload");
        // Written by hand in the JSON form the columns read, with the card and the board it comes
        // from, so that the rows below can also hold payloads no tile would produce.
        const QByteArray printerOfDiagnostico =
            QStringLiteral(R"({"card":"%1","board":"DIAGNOSTICO"})").arg(printerId).toUtf8();
        QTest::newRow("back to a column its board does not list") << "ENTRADA" << printerOfDiagnostico;
        QTest::newRow("past the next stage") << "PRONTO" << printerOfDiagnostico;
        // This row and the two after it aim at REPARACAO, which does take a well-formed drag of
        // the printer. The refusal is therefore due to the payload and not to the target.
        QTest::newRow("a card no board holds")
            << "REPARACAO" << QByteArray(R"({"card":"nao-existe","board":"DIAGNOSTICO"})");
        QTest::newRow("data that does not read") << "REPARACAO" << QByteArray("{\"card\":");
        QTest::newRow("no card id") << "REPARACAO" << QByteArray(R"({"board":"DIAGNOSTICO"})");
    }

    // Expects the refusal and also that nothing follows from it: no running move, no request and
    // no re-read.
    void aRefusingColumnTakesNothing()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, payload);
        QMimeData data;
        data.setData(KanbanCardDrag::mimeType(), payload);
        QVERIFY(!dropOn(column(target), &data));
        // Gives a move queued by mistake the chance to start, so that the zero counts below mean
        // something.
        QCoreApplication::processEvents();
        QVERIFY(!m_page->state()->busy());
        QCOMPARE(sent(QStringLiteral("Kanban.Move")), 0);
        QCOMPARE(sent(QStringLiteral("Kanban.Query")), 0);
    }

    void theMoveMenuDoesWhatADropDoes()
    {
        KanbanScreenState *state = m_page->state();
        // The delivered cards have nowhere to go: no menu.
        QVERIFY(!column(QStringLiteral("ENTREGUE"))->tiles().first()->moveButton());
        KanbanCardTile *printer = tile(QStringLiteral("DIAGNOSTICO"), printerId);
        QToolButton *button = printer->moveButton();
        QVERIFY(button && button->isEnabled());
        QCOMPARE(button->toolTip(), QStringLiteral("Mover cartão"));
        QMenu *menu = printer->moveMenu();
        // One entry, because the menu lists just the columns the card may go to, and from
        // DIAGNOSTICO that is REPARACAO.
        QCOMPARE(menu->actions().size(), 1);
        QAction *entry = menu->actions().first();
        QCOMPARE(entry->text(), QStringLiteral("Em reparação"));
        QCOMPARE(menu->actionGeometry(entry).height(), 48);

        // Triggering the action runs the same code as choosing it, without opening the menu, which
        // would block the test in its own event loop.
        entry->trigger();
        QVERIFY(state->busy());
        // The rebuilt board shows the menus disabled while the move runs.
        QTRY_VERIFY(tile(QStringLiteral("ENTRADA"), movesLaptopId));
        QVERIFY(!tile(QStringLiteral("ENTRADA"), movesLaptopId)->moveButton()->isEnabled());
        QTRY_VERIFY(!state->busy());
        const QList<FakeBackend::Request> moves = m_backend->requestsFor(QStringLiteral("Kanban.Move"));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(moves.first().field(QStringLiteral("Query")), printerId);
        QCOMPARE(moves.first().field(QStringLiteral("State")), QStringLiteral("REPARACAO"));
        QVERIFY(cardIds(state, QStringLiteral("REPARACAO")).contains(printerId));
        // Looked up afresh: the tile checked while the move ran may have been replaced by the
        // re-read, and the menus have to work again once the move is over.
        QVERIFY(tile(QStringLiteral("ENTRADA"), movesLaptopId)->moveButton()->isEnabled());
    }

    void aMenuEntryOfABoardGoneAfterAReReadDoesNothing()
    {
        KanbanScreenState *state = m_page->state();
        // A guarded pointer, so the check below can tell whether the old tile still exists after
        // the board was rebuilt; triggering an entry of a deleted tile would crash the test.
        QPointer<KanbanCardTile> laptop = tile(QStringLiteral("ENTRADA"), movesLaptopId);
        QAction *entry = laptop->moveMenu()->actions().first();
        QList<KanbanBoard> boards = state->boards();
        boards.removeIf([](const KanbanBoard &board) { return board.id() == QLatin1String("DIAGNOSTICO"); });
        // Puts in a board list without DIAGNOSTICO, without asking the back end. The menu entry
        // taken above still points to that column, as when a re-read arrives while a menu is open.
        state->applyBoards(boards);
        QVERIFY(laptop); // the old tile goes only when its events are done
        entry->trigger();
        QCoreApplication::processEvents();
        QVERIFY(!state->busy());
        QCOMPARE(sent(QStringLiteral("Kanban.Move")), 0);
    }

    void aMoveTheBackEndRefusesShowsItsTextAndKeepsTheBoard()
    {
        KanbanScreenState *state = m_page->state();
        const std::optional<KanbanBoard> entregue = state->board(QStringLiteral("ENTREGUE"));
        QVERIFY(entregue);
        const KanbanCard laptop = tile(QStringLiteral("ENTRADA"), movesLaptopId)->card();
        // Called directly, because neither a drop nor the menu offers ENTREGUE to a card in
        // ENTRADA. The request has to reach the back end for its refusal text to be shown.
        TaskRunner::run(state, state->writes().move(laptop, *entregue));
        QTRY_VERIFY(!state->busy());
        QCOMPARE(sent(QStringLiteral("Kanban.Move")), 1);
        // A refusal is a definite answer, so the board is not read again. A lost reply leaves the
        // outcome open and does cause a re-read, as the lost reply tests show.
        QCOMPARE(sent(QStringLiteral("Kanban.Query")), 0);
        auto *banner = m_page->findChild<KanbanScreenBanner *>();
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->text(), QStringLiteral("Este cartão não pode passar para a coluna indicada."));
        QVERIFY(tile(QStringLiteral("ENTRADA"), movesLaptopId));
        QCOMPARE(m_page->findChild<KanbanBoardView *>()->columns().size(), 5);

        // Onto its own board: nothing at all.
        TaskRunner::run(state, state->writes().move(laptop, *state->board(QStringLiteral("ENTRADA"))));
        QVERIFY(!state->busy());
        QCOMPARE(sent(QStringLiteral("Kanban.Move")), 1);
    }

    void aCardOfSomeoneElseOffersNoMove()
    {
        KanbanScreenState *state = m_page->state();
        const QString othersPhone = QStringLiteral("c7a1e0f2-0002-4000-8000-000000000002"); // the technician's
        KanbanCardTile *phone = tile(QStringLiteral("ENTRADA"), othersPhone);
        QVERIFY(phone);
        QVERIFY(!phone->moveButton());
        QVERIFY(tile(QStringLiteral("ENTRADA"), movesLaptopId)->moveButton()); // the user's own card
        // However a move is asked for, none is sent.
        TaskRunner::run(state, state->writes().move(phone->card(), *state->board(QStringLiteral("DIAGNOSTICO"))));
        QTRY_VERIFY(!state->busy());
        // Refused before anything is sent, unlike the forbidden column above, where the back end
        // gives the refusal.
        QCOMPARE(sent(QStringLiteral("Kanban.Move")), 0);
        QVERIFY(state->error().value_or(QString()).startsWith(QStringLiteral("Não tem permissão para mover")));
    }

    void aFullColumnRefusesAMoveWithASentence()
    {
        KanbanScreenState *state = m_page->state();
        QSqlQuery full(m_backend->useSampleBackend().database());
        // Changed directly in the database, behind the board's back. The column holds 3 cards, so
        // a capacity of 3 makes it exactly full, and the reload below is needed for the state to
        // learn of it.
        QVERIFY(full.exec(QStringLiteral("UPDATE kanban_boards SET capacity = '3' WHERE company = 'x' AND id = 'REPARACAO'")));
        TaskRunner::run(state, state->load());
        QTRY_VERIFY(!state->loading());
        QCOMPARE(cardIds(state, QStringLiteral("REPARACAO")).size(), 3);
        m_backend->clearRequests();
        auto *board = m_page->findChild<QWidget *>(QStringLiteral("kanbanBoardView"));
        QVERIFY(board);
        QCoreApplication::processEvents(); // the layout without the reading's busy bar
        // Measured before the banner appears, to be compared with the position after it.
        const int boardTop = board->mapTo(m_page, QPoint()).y();
        TaskRunner::run(state, state->writes().move(tile(QStringLiteral("DIAGNOSTICO"), printerId)->card(),
                                           *state->board(QStringLiteral("REPARACAO"))));
        QTRY_VERIFY(!state->busy());
        // The state knows the column's capacity and its cards from the last reading, so it refuses
        // the move without a request.
        QCOMPARE(sent(QStringLiteral("Kanban.Move")), 0);
        auto *banner = m_page->findChild<KanbanScreenBanner *>();
        QTRY_VERIFY(banner->isVisible());
        QCOMPARE(banner->text(), QStringLiteral("A coluna Em reparação está cheia (3 de 3 cartões): liberte um lugar antes de "
                                                "mover."));
        QVERIFY(cardIds(state, QStringLiteral("DIAGNOSTICO")).contains(printerId));
        // A retry would meet the same full column: none is offered.
        QVERIFY(!banner->findChild<QPushButton *>(QStringLiteral("kanbanRetryButton"))->isVisible());
        // The sentence came into a room of its own: the board did not move down.
        QCoreApplication::processEvents();
        QCOMPARE(board->mapTo(m_page, QPoint()).y(), boardTop);
        // RESET FILTROS starts the view afresh: the refusal goes with the view it was made in.
        QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("kanbanResetButton")), Qt::LeftButton);
        QTRY_VERIFY(!banner->isVisible());
        QVERIFY(!state->error());
    }

    // A colour change between a lost move and the next move is an action of its own: the move
    // keeps its id, is made once, and the colour has another id. After each lost reply the board
    // is read again.
    void aMoveAndAColourChangeAreTwoActions()
    {
        // Loses the reply of a move, then that of a colour change, then moves the same card on,
        // and compares the ids of the requests.
        KanbanScreenState *state = m_page->state();
        const auto moved = [this] {
            QSqlQuery query(m_backend->useSampleBackend().database());
            query.prepare(QStringLiteral("SELECT COUNT(*) FROM kanban_history WHERE card = ? AND description LIKE 'Moveu%'"));
            query.addBindValue(movesLaptopId);
            return query.exec() && query.next() ? query.value(0).toInt() : -1;
        };
        const int before = moved();
        const std::unique_ptr<QMimeData> data(KanbanCardDrag::mimeData(tile(QStringLiteral("ENTRADA"), movesLaptopId)->card()));
        m_backend->loseNextReplies(1);
        QVERIFY(dropOn(column(QStringLiteral("DIAGNOSTICO")), data.get()));
        QTRY_VERIFY(!state->busy());
        QVERIFY(state->error().has_value());
        QVERIFY(cardIds(state, QStringLiteral("DIAGNOSTICO")).contains(movesLaptopId));

        KanbanColumnColorDialog *dialog = openColourDialog(QStringLiteral("REPARACAO"));
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("kanbanColorText"))->setText(QStringLiteral("#00FF7F"));
        // Armed after the dialog is open and just before saving, so the colour request is the one
        // that loses its reply.
        m_backend->loseNextReplies(1); // the colour's reply is lost too
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanColorSave")), Qt::LeftButton);
        QTRY_VERIFY(!state->dialogOpen());
        QTRY_VERIFY(!state->busy());
        QVERIFY(state->error().has_value());
        // One re-read after the lost move and one after the lost colour. The second is how the
        // state comes to show the new colour below.
        QCOMPARE(sent(QStringLiteral("Kanban.Query")), 2);
        QCOMPARE(state->board(QStringLiteral("REPARACAO"))->color().toUpper(), QStringLiteral("#00FF7F"));

        TaskRunner::run(state, state->writes().move(tile(QStringLiteral("DIAGNOSTICO"), movesLaptopId)->card(),
                                           *state->board(QStringLiteral("REPARACAO"))));
        QTRY_VERIFY(!state->busy());
        QVERIFY2(!state->error(), qPrintable(state->error().value_or(QString())));
        QVERIFY(cardIds(state, QStringLiteral("REPARACAO")).contains(movesLaptopId));
        QCOMPARE(moved(), before + 2);
        const QList<FakeBackend::Request> moves = m_backend->requestsFor(QStringLiteral("Kanban.Move"));
        const QList<FakeBackend::Request> colours = m_backend->requestsFor(QStringLiteral("Kanban.Column.Color"));
        // The later move repeats the card's own unanswered move but does not send the colour
        // again: one colour request against three moves.
        QCOMPARE(colours.size(), 1);
        QCOMPARE(moves.size(), 3);
        QCOMPARE(moves.at(1).comId, moves.at(0).comId);
        QVERIFY(moves.at(2).comId != moves.at(0).comId);
        for (const FakeBackend::Request &move : moves) {
            QVERIFY(colours.first().comId != move.comId);
        }
    }

    // Takes one dialog through its start value, a swatch, a refused text, the mended text and the
    // save, then checks the request, the state and the painted strip.
    void theColourDialogChecksAndSendsCapitals()
    {
        KanbanScreenState *state = m_page->state();
        KanbanColumnColorDialog *dialog = openColourDialog(QStringLiteral("DIAGNOSTICO"));
        QVERIFY(dialog);
        QVERIFY(state->dialogOpen());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("kanbanColorTitle"))->text(),
                 QStringLiteral("Cor da coluna · Diagnóstico"));
        auto *text = dialog->findChild<QLineEdit *>(QStringLiteral("kanbanColorText"));
        // "Orange" is shown as its code.
        QCOMPARE(text->text(), QStringLiteral("#FF9800"));
        QStringList tips;
        for (QPushButton *swatch : dialog->findChildren<QPushButton *>(QStringLiteral("kanbanColorSwatch"))) {
            tips.append(swatch->toolTip());
        }
        // The swatches' tooltips are their colour codes, in the order of the dialog's own list, so
        // index 2 below is the third entry, #008000.
        QCOMPARE(tips, KanbanColumnColorDialog::swatches());
        QCOMPARE(tips.size(), 13);
        QTest::mouseClick(dialog->findChildren<QPushButton *>(QStringLiteral("kanbanColorSwatch")).at(2), Qt::LeftButton);
        QCOMPARE(text->text(), QStringLiteral("#008000"));

        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("kanbanColorSave"));
        auto *error = dialog->findChild<QLabel *>(QStringLiteral("kanbanColorError"));
        // Five digits after the hash, one short of a full code, so saving has to refuse it and
        // keep the dialog open.
        text->setText(QStringLiteral("#12345"));
        QVERIFY(!error->isVisible()); // checked only on "Gravar"
        const QPoint at = save->mapTo(dialog, save->rect().center());
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Indique uma cor válida."));
        QVERIFY(dialog->isVisible());
        QCOMPARE(sent(QStringLiteral("Kanban.Column.Color")), 0);
        // The sentence had its room: a second click at the same spot is on "Gravar".
        QCOMPARE(save->mapTo(dialog, save->rect().center()), at);
        // Typing alone takes the sentence away; the new text is not judged until the next save.
        text->setText(QStringLiteral("#12345F"));
        QVERIFY(!error->isVisible()); // mended, the sentence goes

        // Typed in small letters on purpose: the request and the re-read state below must both
        // hold #00FF7F.
        text->setText(QStringLiteral("#00ff7f"));
        QTest::mouseClick(save, Qt::LeftButton);
        QTRY_VERIFY(!state->dialogOpen());
        QTRY_VERIFY(!state->busy());
        const QList<FakeBackend::Request> writes = m_backend->requestsFor(QStringLiteral("Kanban.Column.Color"));
        QCOMPARE(writes.size(), 1);
        QCOMPARE(writes.first().field(QStringLiteral("Query")), QStringLiteral("DIAGNOSTICO"));
        QCOMPARE(writes.first().field(QStringLiteral("Cards")), QStringLiteral("OFICINA"));
        QCOMPARE(writes.first().field(QStringLiteral("Color")), QStringLiteral("#00FF7F"));
        QCOMPARE(sent(QStringLiteral("Kanban.Query")), 1);
        QCOMPARE(state->board(QStringLiteral("DIAGNOSTICO"))->color(), QStringLiteral("#00FF7F"));
        auto *strip = m_page->findChild<QAbstractButton *>(QStringLiteral("kanban-column-color-DIAGNOSTICO"));
        // Reads a pixel of the rendered strip, so it checks what is painted and not merely what
        // the state holds.
        QCOMPARE(strip->grab().toImage().pixelColor(4, 4), QColor(0x00, 0xFF, 0x7F));
    }

    void closingTheColourDialogWithoutGravarSendsNothing_data()
    {
        QTest::addColumn<bool>("outside");
        QTest::newRow("Cancelar") << false;
        QTest::newRow("a click outside") << true;
    }

    // Types a valid new colour first, so that saving it by mistake would show up as a request.
    void closingTheColourDialogWithoutGravarSendsNothing()
    {
        QFETCH(bool, outside);
        KanbanScreenState *state = m_page->state();
        KanbanColumnColorDialog *dialog = openColourDialog(QStringLiteral("ENTRADA"));
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>(QStringLiteral("kanbanColorText"))->setText(QStringLiteral("#FF0000"));
        if (outside) {
            // Sent to the native window and not to a chosen widget, so Qt itself finds what lies
            // under the point, 5 pixels in from the lower left corner and outside the dialog.
            QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, QPoint(5, m_window->height() - 5));
        } else {
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("kanbanColorCancel")), Qt::LeftButton);
        }
        QTRY_VERIFY(!state->dialogOpen());
        QCoreApplication::processEvents();
        QVERIFY(!state->busy());
        QCOMPARE(sent(QStringLiteral("Kanban.Column.Color")), 0);
        QCOMPARE(sent(QStringLiteral("Kanban.Query")), 0);
        // Closing the dialog must take away the dialog alone; a count of 1 would mean that the
        // board had been popped with it.
        QCOMPARE(m_navigator->routeCount(), 2);
    }

    void holdingATilePicksTheCardUpUnlessBusy()
    {
        KanbanScreenState *state = m_page->state();
        KanbanCardTile *laptop = tile(QStringLiteral("ENTRADA"), movesLaptopId);
        const QPixmap image = laptop->dragImage();
        // Measured in device-independent units, so the limits hold on any screen scale. On a
        // screen of scale 2 the pixmap has twice as many real pixels.
        QVERIFY(image.deviceIndependentSize().width() >= KanbanCardTile::dragWidth);
        QVERIFY(image.deviceIndependentSize().width() < KanbanCardTile::dragWidth + 20);

        QSignalSpy picks(laptop, &KanbanCardTile::interaction);
        const QPoint grip(laptop->width() / 2, 40);
        QTest::mousePress(laptop, Qt::LeftButton, {}, grip);
        // The button stays down while this waits, so the tile's hold time can run out and the
        // pick-up begin, which is signalled with true.
        QTRY_VERIFY(!picks.isEmpty());
        QCOMPARE(picks.first().first().toBool(), true);
        // The first signal is the pick-up and the second the end of the drag.
        QTRY_COMPARE(picks.size(), 2); // this platform ends a drag at once
        QVERIFY(!laptop->dragging());
        QTest::mouseRelease(laptop, Qt::LeftButton, {}, grip);
        QVERIFY(!state->dialogOpen()); // a pick-up is no tap

        // While a move runs no card is picked up.
        SampleBackend &sample = m_backend->useSampleBackend();
        SoapReply answer;
        m_backend->on(QStringLiteral("JQ"), QStringLiteral("Kanban.Move"),
                      [&sample, &answer](const FakeBackend::Request &r) {
                          // The sample back end makes the move at once, but the client gets a copy
                          // marked as held, so the move stays unanswered for as long as the test
                          // needs. The real reply is kept in `answer` for its release.
                          answer = sample.handle(r);
                          SoapReply held = answer;
                          held.hold = true;
                          return held;
                      });
        tile(QStringLiteral("DIAGNOSTICO"), printerId)->moveMenu()->actions().first()->trigger();
        // Waits until the request has arrived and is held; from here on the move is certainly
        // under way.
        QTRY_COMPARE(m_backend->heldCount(), 1);
        // The column is kept while the move runs: its tiles ask whether one does.
        QTRY_VERIFY(state->busy());
        // Looked up again, since the tile from the first half may have been replaced when the
        // board was rebuilt.
        laptop = tile(QStringLiteral("ENTRADA"), movesLaptopId);
        QSignalSpy refused(laptop, &KanbanCardTile::interaction);
        QTest::mousePress(laptop, Qt::LeftButton, {}, grip);
        // Waits 300 ms longer than a pick-up takes, so the lack of a signal is a refusal and not
        // just an early look.
        QVERIFY(!refused.wait(KanbanCardTile::holdMs + 300));
        // Released outside the tile, so that letting go is not taken for a tap on the card.
        QTest::mouseRelease(laptop, Qt::LeftButton, {}, QPoint(-5, -5));
        // The held move has to be answered before the test ends, or the page would be torn down
        // with a write still running.
        m_backend->releaseHeld(answer);
        QTRY_VERIFY(!state->busy());
    }
};

// Supplies a main function with the application object that widgets need. The class is declared in
// this source file, so its generated moc code has to be included after it.
QTEST_MAIN(TstKanbanMoves)
#include "tst_kanban_moves.moc"
