// How the board lays its cards out: tiles one under the other that never overlap, a column
// that scrolls to its last card, tiles made only for the cards in view, and a re-read that
// makes again only the columns whose cards changed.
#include "core/client/quenzor_session.h"
#include "platform/data/ordered_json.h"
#include "repair/board/kanban_board_view.h"
#include "repair/board/kanban_card_list.h"
#include "repair/board/kanban_card_tile.h"
#include "repair/board/kanban_column.h"
#include "repair/board/kanban_screen_state.h"
#include "repair/records/kanban_literal.h"

#include <QScrollBar>
#include <QTest>

namespace {
// Boards "A", "B" and "C"; `cards` gives each board's card ids. Descriptions vary in length,
// so that tiles differ in height.
QList<KanbanBoard> layoutBoards(const QList<QStringList> &cards)
{
    const QString longText = QStringLiteral("Ecrã partido no canto, bateria que incha e teclado com teclas soltas; "
                                            "o cliente pede orçamento antes de qualquer troca de peças.");
    QList<KanbanBoard> out;
    const QStringList ids{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // Three boards are made however few lists are given: with one list, B and C come out as empty
    // columns.
    for (qsizetype b = 0; b < ids.size(); ++b) {
        QStringList items;
        const QStringList mine = b < cards.size() ? cards.at(b) : QStringList();
        for (qsizetype c = 0; c < mine.size(); ++c) {
            // The kind of description repeats every three cards: none, short, long. Cards 1, 4 and
            // 7 of a board therefore have none, and cards 3, 6 and 9 have the long one.
            const QString description = c % 3 == 0 ? QString() : c % 3 == 1 ? QStringLiteral("Não liga") : longText;
            // Ids and descriptions go into the JSON unescaped, so they must not contain quotes or
            // backslashes. The remainder keeps progress within 0 to 100: the sixteenth card has c
            // = 15, and 105 % 101 gives 4.
            items.append(QStringLiteral("{\"id\":\"%1\",\"label\":\"Cartão %1\",\"description\":\"%2\",\"progress\":%3}")
                             .arg(mine.at(c), description)
                             .arg(c * 7 % 101));
        }
        const QString board = QStringLiteral("{\"id\":\"%1\",\"title\":\"Coluna %1\",\"dragTo\":[\"A\",\"B\",\"C\"],"
                                             "\"item\":[%2]}")
                                  .arg(ids.at(b), items.join(QLatin1Char(',')));
        out.append(KanbanBoard(KanbanLiteral::parse(board)));
    }
    return out;
}

// Numbering starts at 1, so ("a", 3) gives a1, a2, a3 and the last id carries the count. The
// scrolling test relies on this to name the last card.
QStringList layoutIds(const QString &prefix, int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i) {
        out.append(prefix + QString::number(i));
    }
    return out;
}

// Where `tile` is within `list`, scrolled as it is.
QRect layoutPlace(const KanbanCardList *list, const KanbanCardTile *tile)
{
    // mapTo() needs the list to be an ancestor of the tile. The result moves with the scroll bar,
    // so a place read before scrolling is out of date afterwards.
    return QRect(tile->mapTo(list, QPoint(0, 0)), tile->size());
}
} // namespace

// Boards are built from literal JSON and given straight to the state, which is made with a null
// service, so no back end takes part. The view then syncs from that state, and the tests read back
// the geometry, the tiles and the running count of columns made.
class TstKanbanBoardLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<KanbanScreenState> m_state;
    // The view is given a raw pointer to the state, so it has to go first. Declaring it after the
    // state ensures that on destruction, and cleanup() resets the two in the same order.
    std::unique_ptr<KanbanBoardView> m_view;

    KanbanColumn *column(const QString &id) const
    {
        for (KanbanColumn *candidate : m_view->columns()) {
            if (candidate->board().id() == id) {
                return candidate;
            }
        }
        return nullptr;
    }

    // sync() brings the view up to date with the state, and sending the posted events lets pending
    // layout work finish, so callers can measure straight away.
    void showBoards(const QList<KanbanBoard> &boards)
    {
        m_state->applyBoards(boards);
        m_view->sync();
        QCoreApplication::sendPostedEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_state = std::make_unique<KanbanScreenState>(nullptr, QuenzorSession{});
        m_view = std::make_unique<KanbanBoardView>(m_state.get());
        // The size is fixed because the number of tiles in view and the need to scroll both depend
        // on it. The window must also be exposed before visibility and geometry can be checked.
        m_view->resize(1200, 600);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

    void cleanup()
    {
        m_view.reset();
        m_state.reset();
    }

    void tilesNeverOverlapAndTheLastIsReachable_data()
    {
        QTest::addColumn<int>("cards");
        QTest::newRow("one card") << 1;
        QTest::newRow("four cards") << 4;
        QTest::newRow("twelve cards") << 12;
        QTest::newRow("three hundred cards") << 300;
    }

    void tilesNeverOverlapAndTheLastIsReachable()
    {
        QFETCH(int, cards);
        showBoards(layoutBoards({layoutIds(QStringLiteral("a"), cards)}));
        KanbanCardList *list = column(QStringLiteral("A"))->cardList();
        QVERIFY(list);

        const QList<QRect> places = list->cardRects();
        // There is a place for every card, including those that have no tile at the moment.
        QCOMPARE(places.size(), cards);
        for (qsizetype i = 0; i < places.size(); ++i) {
            QVERIFY(places.at(i).height() > 0);
            QVERIFY(places.at(i).right() < list->width());
            // Every pair is compared, not just neighbours, so the check does not depend on the
            // order of the places. Three hundred cards make 44,850 pairs.
            for (qsizetype j = i + 1; j < places.size(); ++j) {
                QVERIFY2(!places.at(i).intersects(places.at(j)), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
            }
        }
        // What is drawn matches the places: the tiles made do not overlap either.
        const QList<KanbanCardTile *> made = list->tiles();
        QVERIFY(!made.isEmpty());
        for (qsizetype i = 1; i < made.size(); ++i) {
            // QRect's bottom() is the last row inside the rectangle, so touching tiles pass: one
            // at 0 with height 80 has bottom 79, and the next may start at 80.
            QVERIFY(layoutPlace(list, made.at(i - 1)).bottom() < layoutPlace(list, made.at(i)).top());
        }

        // Worked out from the places before any scrolling. In a list 500 high the visible rows are
        // 0 to 499, so a last card ending at 499 fits and one ending at 500 needs the bar.
        const bool scrolls = places.last().bottom() >= list->height();
        QCOMPARE(list->scrollBar()->isVisible(), scrolls);
        list->scrollBar()->setValue(list->scrollBar()->maximum());
        // The tiles are asked for again because scrolling can change which cards have one.
        const QList<KanbanCardTile *> atEnd = list->tiles();
        KanbanCardTile *last = atEnd.last();
        QCOMPARE(last->card().id(), QStringLiteral("a%1").arg(cards));
        QVERIFY(list->rect().contains(layoutPlace(list, last)));
        QVERIFY(last->isVisible());
    }

    void onlyTheCardsInViewHaveTiles()
    {
        showBoards(layoutBoards({layoutIds(QStringLiteral("a"), 1000)}));
        KanbanCardList *list = column(QStringLiteral("A"))->cardList();
        const int shortest = KanbanCardTile::heightFor(qsizetype(0), list->font());
        // The bound is two list heights filled with the shortest tile, the one without a
        // description, plus two. With a height of 500 and a shortest tile of 50 that is 22, far
        // below the 1000 cards.
        const int most = 2 * list->height() / shortest + 2;
        QVERIFY(list->tiles().size() <= most);
        list->scrollBar()->setValue(list->scrollBar()->maximum() / 2);
        QVERIFY(list->tiles().size() <= most);
        // No event loop runs inside this test, so tiles released with deleteLater() would still be
        // children of the list. Delivering those deletions first makes the count below show
        // whether old tiles pile up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(list->findChildren<KanbanCardTile *>().size() <= most);
    }

    void aMoveMakesOnlyTheTwoColumnsItChanged()
    {
        showBoards(layoutBoards({layoutIds(QStringLiteral("a"), 3), layoutIds(QStringLiteral("b"), 2),
                                 layoutIds(QStringLiteral("c"), 2)}));
        // columnsMade() is a running total, so later checks count from here: three at first, still
        // three after the same boards, five after the move.
        QCOMPARE(m_view->columnsMade(), 3);
        // A QPointer turns null if its column is deleted, so a new column that happened to get the
        // same address could not pass for the old one.
        const QPointer<KanbanColumn> untouched = column(QStringLiteral("C"));

        // The same reply read again changes nothing.
        showBoards(layoutBoards({layoutIds(QStringLiteral("a"), 3), layoutIds(QStringLiteral("b"), 2),
                                 layoutIds(QStringLiteral("c"), 2)}));
        // The boards were parsed again into new objects, so the view has to recognise them as
        // unchanged by their content.
        QCOMPARE(m_view->columnsMade(), 3);

        // Card a3 moved from A to B.
        QStringList b = layoutIds(QStringLiteral("b"), 2);
        // a3 is third in both A and B, so it keeps its long description and its progress; the
        // columns differ just in which cards they hold.
        b.append(QStringLiteral("a3"));
        showBoards(layoutBoards({layoutIds(QStringLiteral("a"), 2), b, layoutIds(QStringLiteral("c"), 2)}));
        QCOMPARE(m_view->columnsMade(), 5);
        QCOMPARE(column(QStringLiteral("C")), untouched.data());
        QCOMPARE(column(QStringLiteral("B"))->cardList()->cardCount(), 3);
        QStringList order;
        for (KanbanColumn *shown : m_view->columns()) {
            order.append(shown->board().id());
        }
        // The two columns made again have to return to their own positions, not to the end of the
        // row.
        QCOMPARE(order, QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    }
};

QTEST_MAIN(TstKanbanBoardLayout)
#include "tst_kanban_board_layout.moc"
