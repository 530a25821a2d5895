// What the board's columns show, as functions of the boards and the filter and column
// settings: filtering, order with reversing and rotation, titles and widths.
#include "repair/board/kanban_board_settings.h"

#include "platform/data/ordered_json.h"
#include "repair/records/kanban_literal.h"

#include <QTest>


namespace {
// Board "B" with cards 1, 2, 3 (labels "c1".."c3"), priorities and progress as given.
KanbanBoard threeCards(const QString &max = QString())
{
    // The slot %1 takes either nothing or a whole "max" entry with its trailing comma, so the
    // literal stays well formed both ways. The capacity is quoted to keep it as text. Card 3 has
    // no priority, and card 1's progress is a fraction just under 50; the filter rows rely on
    // both.
    return KanbanBoard(KanbanLiteral::parse(
        QStringLiteral("{id: 'B', title: 'Pronto', %1 item: ["
                       "{id: 1, label: 'c1', priority: 'HIGH', progress: 49.5, description: 'Ecrã partido'},"
                       "{id: 2, label: 'c2', priority: 'low', progress: 50},"
                       "{id: 3, label: 'c3', progress: 100, title: 'Cliente Ana'}]}")
            .arg(max.isEmpty() ? QString() : QStringLiteral("max: '%1',").arg(max))));
}

QString order(const QList<KanbanCard> &cards)
{
    // Joining the ids lets one comparison check both which cards are shown and their order; an
    // empty column gives an empty string.
    QStringList ids;
    for (const KanbanCard &card : cards) {
        ids.append(card.id());
    }
    return ids.join(QLatin1Char(','));
}
} // namespace

// The rules are called directly with boards parsed from literals and settings built by hand, so no
// window or back end is needed. Most tests use the three-card board "B", and the settings refer to
// a board by its id. Columns named in QTEST are fetched by that macro itself, which is why they
// have no QFETCH.
class TstKanbanColumns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filtersAndOrder_data()
    {
        QTest::addColumn<KanbanBoardSettings>("settings");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("title");
        KanbanBoardSettings s;
        // Each row stores a copy of the settings, so the same variable can be changed for the next
        // one. Assigning {} clears it; where that is missing, the row builds on the one before.
        QTest::newRow("no filter") << s << "1,2,3" << "Pronto (3)";
        s.priority = QStringLiteral("High");
        // "High" matches card 1's "HIGH"; card 2 is low and card 3 has no priority, so both drop
        // out. The title keeps the full count and adds the visible one, singular for 1 and plural
        // for 0 or 2.
        QTest::newRow("priority in any case") << s << "1" << "Pronto (3) · 1 visível";
        s = {};
        s.minProgress = 50;
        // The minimum is inclusive, so card 2 passes at exactly 50. Rounding progress before
        // comparing would turn 49.5 into 50 and let card 1 through.
        QTest::newRow("49.5 % fails a minimum of 50") << s << "2,3" << "Pronto (3) · 2 visíveis";
        s = {};
        s.filter = QStringLiteral("ANA");
        // Only the title "Cliente Ana" contains the text, and in another case, so this row fails
        // if titles are not searched or case matters.
        QTest::newRow("text filter reads label, description and title") << s << "3" << "Pronto (3) · 1 visível";
        s.hideUnmatched = false;
        // The filter "ANA" is still set here. With nothing hidden, the title has no visible count
        // to add.
        QTest::newRow("unmatched cards stay and count when not hidden") << s << "1,2,3" << "Pronto (3)";
        s = {};
        s.reversed = {QStringLiteral("B")};
        s.rotations = {{QStringLiteral("B"), 1}};
        // Reversing comes first: 1,2,3 becomes 3,2,1, and moving the first card to the end gives
        // 2,1,3. Rotating first would give 2,3,1 and then 1,3,2.
        QTest::newRow("reversed with a rotation of 1") << s << "2,1,3" << "Pronto (3)";
        s = {};
        s.rotations = {{QStringLiteral("B"), -1}};
        // A negative rotation moves cards from the end to the front, so the offset has to be
        // brought into range before it is used as an index.
        QTest::newRow("last to first") << s << "3,1,2" << "Pronto (3)";
        s.rotations = {{QStringLiteral("B"), 3}};
        // A stored rotation may reach or pass the number of cards; 3 on three cards wraps round to
        // 0.
        QTest::newRow("three times first to last is the first order") << s << "1,2,3" << "Pronto (3)";
        s = {};
        s.priority = QStringLiteral("Medium");
        s.rotations = {{QStringLiteral("B"), 5}};
        // The rotation is left at 5 on purpose: with no card shown, wrapping it by the number of
        // cards would divide by zero.
        QTest::newRow("a column showing no card") << s << "" << "Pronto (3) · 0 visíveis";
    }

    void filtersAndOrder()
    {
        QFETCH(KanbanBoardSettings, settings);
        const KanbanBoard board = threeCards();
        QTEST(order(KanbanBoardRules::columnCards(board, settings)), "shown");
        QTEST(KanbanBoardRules::columnTitle(board, settings), "title");
    }

    void rotatingAnEmptyColumnChangesNothing()
    {
        KanbanBoardSettings settings;
        settings.priority = QStringLiteral("Medium");
        // No card has this priority, so there is nothing to turn. Storing an offset anyway would
        // shift the cards unexpectedly once the filter was cleared.
        KanbanBoardRules::rotate(settings, threeCards(), 1);
        QVERIFY(settings.rotations.isEmpty());
        settings.priority.clear();
        KanbanBoardRules::rotate(settings, threeCards(), 1);
        // Rotations add up in the settings while the board itself is unchanged: 1,2,3 becomes
        // 2,3,1 and then 3,1,2.
        KanbanBoardRules::rotate(settings, threeCards(), 1);
        QCOMPARE(settings.rotations.value(QStringLiteral("B")), 2);
        QCOMPARE(order(KanbanBoardRules::columnCards(threeCards(), settings)), QStringLiteral("3,1,2"));
    }

    void titleShowsTheCapacityAsWritten()
    {
        // Reading the capacity as a number would lose the leading zero and show 5.
        QCOMPARE(KanbanBoardRules::columnTitle(threeCards(QStringLiteral("05")), {}), QStringLiteral("Pronto (3 / 05)"));
        // A full column filtered down is still full: it counts what it holds.
        KanbanBoardSettings filtered;
        filtered.priority = QStringLiteral("High");
        QCOMPARE(KanbanBoardRules::columnTitle(threeCards(QStringLiteral("3")), filtered),
                 QStringLiteral("Pronto (3 / 3) · 1 visível"));
    }

    void widths_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<bool>("collapsed");
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("width");
        QTest::newRow("normal") << 1.0 << false << false << 2000 << 320;
        // 483 is 420 × 1.15, against 320 for a normal column. The product can land just below 483
        // in floating point, so cutting off the fraction instead of rounding could give 482.
        QTest::newRow("wide at 1.15") << 1.15 << true << false << 2000 << 483;
        // The available width caps the scaled one: 483 does not fit in 400, so the column takes
        // 400.
        QTest::newRow("wide at 1.15, narrower view") << 1.15 << true << false << 400 << 400;
        // 320 × 0.65 = 208, so the scale narrows a column as well as widening it.
        QTest::newRow("smallest scale") << 0.65 << false << false << 2000 << 208;
        // Collapsed wins over wide and over the scale, and the cap does not apply either: the
        // column stays at 96 even with only 50 available.
        QTest::newRow("collapsed is always 96") << 1.15 << true << true << 50 << 96;
    }

    void widths()
    {
        QFETCH(double, scale);
        QFETCH(bool, wide);
        QFETCH(bool, collapsed);
        QFETCH(int, available);
        KanbanBoardSettings settings;
        settings.fontScale = scale;
        if (wide) {
            settings.wide.insert(QStringLiteral("B"));
        }
        if (collapsed) {
            settings.collapsed.insert(QStringLiteral("B"));
        }
        QTEST(KanbanBoardRules::columnWidth(QStringLiteral("B"), settings, available), "width");
    }

    void hiddenBoardsStayDestinations()
    {
        // A lists its targets in the opposite order to the boards, to show which order wins. B has
        // no dragTo and C has an empty one.
        const QList<KanbanBoard> boards = {
            KanbanBoard(KanbanLiteral::parse(QStringLiteral("{id: 'A', dragTo: ['C', 'B']}"))),
            KanbanBoard(KanbanLiteral::parse(QStringLiteral("{id: 'B'}"))),
            KanbanBoard(KanbanLiteral::parse(QStringLiteral("{id: 'C', dragTo: []}"))),
        };
        KanbanBoardSettings settings;
        settings.hidden = {QStringLiteral("B")};
        QStringList shown;
        for (const KanbanBoard &board : KanbanBoardRules::shownBoards(boards, settings)) {
            shown.append(board.id());
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        QStringList targets;
        // The full list of boards is passed, not the shown ones; passing the filtered list would
        // lose B as a destination.
        for (const KanbanBoard &board : KanbanBoardRules::destinations(boards.first(), boards)) {
            targets.append(board.id());
        }
        // In the boards' order, hidden ones included.
        QCOMPARE(targets, (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
        QVERIFY(KanbanBoardRules::destinations(boards.at(1), boards).isEmpty());
    }

    void dropRule_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("accepts");
        QTest::addColumn<QString>("menu");
        // H is hidden; N has no dragTo at all.
        QTest::newRow("A lists B") << "A" << "B" << false << true << "B,H";
        QTest::newRow("B lists nothing") << "B" << "A" << false << false << "";
        // Dropping needs a column that is on show, while the menu can still send the card to a
        // hidden one.
        QTest::newRow("a hidden column is in the menu but no target") << "A" << "H" << false << false << "B,H";
        QTest::newRow("a board without dragTo") << "N" << "A" << false << false << "";
        QTest::newRow("not onto its own board") << "A" << "A" << false << false << "B,H";
        // Being busy blocks the drop but leaves the menu's list alone, as destinations() is not
        // given that state.
        QTest::newRow("busy refuses every drop") << "A" << "B" << true << false << "B,H";
        // No board has the id Z, so the drop is refused and the loop in dropRule() adds nothing to
        // the menu.
        QTest::newRow("a card of an unknown board") << "Z" << "B" << false << false << "";
    }

    void dropRule()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, busy);
        const QList<KanbanBoard> boards = {
            KanbanBoard(KanbanLiteral::parse(QStringLiteral("{id: 'A', dragTo: ['H', 'B']}"))),
            KanbanBoard(KanbanLiteral::parse(QStringLiteral("{id: 'B', dragTo: []}"))),
            KanbanBoard(KanbanLiteral::parse(QStringLiteral("{id: 'H', dragTo: ['A']}"))),
            KanbanBoard(KanbanLiteral::parse(QStringLiteral("{id: 'N'}"))),
        };
        KanbanBoardSettings settings;
        settings.hidden = {QStringLiteral("H")};
        // The boards are passed as ids, so the rule itself must cope with one that is not in the
        // list.
        QTEST(KanbanBoardRules::acceptsDrop(boards, settings, busy, from, to), "accepts");
        QStringList menu;
        // destinations() takes a board rather than an id, so the source is looked up first; an
        // unknown id leaves the menu empty.
        for (const KanbanBoard &board : boards) {
            if (board.id() == from) {
                for (const KanbanBoard &target : KanbanBoardRules::destinations(board, boards)) {
                    menu.append(target.id());
                }
            }
        }
        QTEST(menu.join(QLatin1Char(',')), "menu");
    }
};

QTEST_MAIN(TstKanbanColumns)
#include "tst_kanban_columns.moc"
