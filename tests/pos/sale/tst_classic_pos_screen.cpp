/*
 * Drives a ClassicPosScreen with simulated clicks and key presses and checks its layout, ticket
 * list, grids, keypad and texts. A test builds a fresh Fixture, changes its inputs, lets show()
 * hand them to the screen, taps children found by object name, and then reads the recorded calls
 * or the state of the screen. Ticket contents take a second path: the inputs point to a
 * ClassicTicketPanelNotifier, so setValue() reaches the screen without another apply(). The tests
 * of waiting time and shown values call the static functions of ClassicPosScreenFormat and need no
 * window.
 */
#include "core/texts/pos_text.h"
#include "pos/controls/classic/classic_button.h"
#include "pos/controls/classic/classic_canvas.h"
#include "pos/controls/classic/classic_keypad.h"
#include "pos/controls/classic/classic_label.h"
#include "pos/controls/classic/classic_text_button.h"
#include "pos/sale/classic_article_button.h"
#include "pos/sale/classic_pos_screen.h"
#include "pos/sale/classic_pos_screen_format.h"
#include "pos/sale/classic_pos_screen_grids.h"
#include "pos/sale/classic_pos_screen_ticket_panel.h"
#include "pos/sale/classic_ticket_line_model.h"
#include "pos/sale/classic_ticket_panel_notifier.h"
#include "model_tester.h"

#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>

namespace {

// Every callback of the screen, recorded.
struct Calls
{
    QStringList actions;
    QStringList inserts;
    QStringList categories;
    QStringList positions;
    int choosePosition = 0;
    int editVat = 0;
    // Written by the insert and the action callbacks alike, so it holds the position passed with
    // whichever came last. Positions reported through onPositionChanged go to the list above
    // instead.
    QString lastPosition;
};

// Codes and names count from zero, so a code tells its place in the list: with eight categories to
// a page, F8 is the first one on the second page.
QList<ClassicCategory> categories(int count)
{
    QList<ClassicCategory> list;
    for (int i = 0; i < count; ++i) {
        list.append({QStringLiteral("F%1").arg(i), QStringLiteral("Família %1").arg(i)});
    }
    return list;
}

// The number in a code is the article's index, which lets a test work out a tile's object name in
// advance. All of them belong to F0 and leave the last field unset.
QList<ClassicArticle> screenArticles(int count)
{
    QList<ClassicArticle> list;
    for (int i = 0; i < count; ++i) {
        list.append({QStringLiteral("A%1").arg(i), QStringLiteral("Artigo %1").arg(i), QStringLiteral("F0"), std::nullopt});
    }
    return list;
}

// Owns a screen together with what it is wired to. The callbacks capture this, so a Fixture has to
// stay where it was built and can't be handed around by value.
class Fixture
{
public:
    // Connects the recorder but doesn't call setInputs() yet, so a test can still fill in
    // categories, articles or flags, or remove a callback, before show() applies them.
    Fixture()
    {
        inputs.onInsert = [this](ClassicArticle article, ClassicKeypad *, QString position) {
            calls.inserts << article.code;
            calls.lastPosition = position;
        };
        inputs.onAction = [this](QString key, ClassicKeypad *, QString position) {
            calls.actions << key;
            calls.lastPosition = position;
        };
        inputs.onCategory = [this](QString code) { calls.categories << code; };
        inputs.onPositionChanged = [this](QString position) { calls.positions << position; };
        inputs.onChoosePosition = [this] { ++calls.choosePosition; };
        inputs.onEditVat = [this] { ++calls.editVat; };
        inputs.ticketPanel = &panel;
        // The size the design coordinates are written for: here one design unit is one pixel.
        // Tests that need another scale resize again before show().
        screen.resize(970, 600);
    }
    // Has to be called again after a change to inputs once the screen is shown. The language is
    // fixed to pt-PT, which is why the expected labels and decimal commas are Portuguese.
    void apply() { screen.setInputs(inputs, PosText::fromCode(QStringLiteral("pt-PT"))); }
    // Applies the inputs first, so the window appears with its contents in place. The result is
    // false when the window isn't exposed in time, so callers wrap it in QVERIFY and stop there
    // instead of clicking on a window that isn't up.
    bool show()
    {
        apply();
        screen.show();
        return QTest::qWaitForWindowExposed(&screen);
    }
    // Searches the whole tree below the screen and returns null when no child has both this name
    // and type T. Hidden widgets are found as well, so a test of visibility has to ask isVisible()
    // itself.
    template <typename T = QWidget>
    T *find(const QString &name) const
    {
        return screen.findChild<T *>(name);
    }
    // QVERIFY2 returns from this helper only. After a missing widget the failure is recorded, but
    // the calling test goes on with its next statement, so later failures in the same test may
    // merely follow from this one.
    void tap(const QString &name) const
    {
        QWidget *widget = find(name);
        QVERIFY2(widget, qPrintable(name));
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    // Taps one after the other, so the order of names is the order of typing: key-1, key-2 enters
    // 12.
    void keys(const QStringList &names) const
    {
        for (const QString &name : names) {
            tap(name);
        }
    }

    Calls calls;
    ClassicTicketPanelNotifier panel;
    ClassicPosScreenInputs inputs;
    // Declared last and therefore destroyed first, while the notifier and the recorder it was
    // wired to still exist.
    ClassicPosScreen screen;
};

// B1 stands on two lines, so a test can tell highlighting by reference from highlighting by row.
// The amounts agree with each other: the lines give 160 + 350 + 80 = 590 cents, and so do subtotal
// and tax, 480 + 110.
ClassicTicketPanelData panelWithLines()
{
    ClassicTicketPanelData data;
    data.lines = {{QStringLiteral("B1"), QStringLiteral("Bica"), QString(), QStringLiteral("2"), 160},
                  {QStringLiteral("T1"), QStringLiteral("Tosta"), QStringLiteral("sem manteiga"), QStringLiteral("1"), 350},
                  {QStringLiteral("B1"), QStringLiteral("Bica"), QString(), QStringLiteral("1"), 80}};
    data.subtotalCents = 480;
    data.taxCents = 110;
    data.totalCents = 590;
    return data;
}

} // namespace

// Qt Test runs the private slots one by one. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name without the ending, which then runs once per row and
// reads its columns with QFETCH.
class TestClassicPosScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void regionsSitAtTheirRectangles_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("design size") << QSize(970, 600);
        // 1455 / 970 and 900 / 600 are both 1.5, so the window keeps the proportions of the
        // design.
        QTest::newRow("larger window, scale 1.5") << QSize(1455, 900);
    }

    // Compares the real geometry of sample widgets with their design rectangles after scaling, so
    // one table serves both window sizes.
    void regionsSitAtTheirRectangles()
    {
        QFETCH(QSize, window);
        Fixture f;
        f.inputs.categories = categories(3);
        f.inputs.articles = screenArticles(3);
        f.screen.resize(window);
        QVERIFY(f.show());
        const ClassicCanvas *canvas = f.screen.canvas();
        // Rectangles are in design units. The first and last cells pin down the grids: category-0
        // and category-9 lie 90 apart across and 200 down, which is two columns and five rows at a
        // pitch of 50; article slots 0 and 24 lie 384 and 400 apart, which is five columns at 96
        // and five rows at 100.
        const QList<std::pair<QString, QRectF>> regions{
            {QStringLiteral("brand"), {10, 4, 255, 70}},
            {QStringLiteral("operator"), {14, 62, 250, 15}},
            {QStringLiteral("field-quantity"), {320, 14, 50, 25}},
            {QStringLiteral("caption-reference"), {375, 44, 35, 25}},
            {QStringLiteral("reference-input"), {410, 44, 50, 25}},
            {QStringLiteral("command-insert"), {480, 14, 75, 25}},
            {QStringLiteral("command-others"), {800, 44, 75, 25}},
            {QStringLiteral("clock"), {885, 19, 76, 18}},
            {QStringLiteral("access-date"), {885, 46, 76, 30}},
            {QStringLiteral("position-caption"), {14, 91, 65, 25}},
            {QStringLiteral("choose-position"), {81, 90, 52, 25}},
            {QStringLiteral("customer-box"), {14, 124, 176, 25}},
            {QStringLiteral("wait-time"), {14, 166, 250, 18}},
            {QStringLiteral("key-1"), {284, 90, 55, 45}},
            {QStringLiteral("key-quick"), {404, 290, 55, 45}},
            {QStringLiteral("category-0"), {284, 340, 85, 45}},
            {QStringLiteral("category-9"), {374, 540, 85, 45}},
            {QStringLiteral("article--0-0-A0"), {480, 90, 91, 95}},
            {QStringLiteral("article-slot-24"), {864, 490, 91, 95}},
        };
        for (const auto &[name, rect] : regions) {
            QWidget *widget = f.find(name);
            QVERIFY2(widget, qPrintable(name));
            // geometry() is relative to the widget's parent, while mapRect() gives canvas
            // coordinates. The two can be equal only while these widgets sit in a parent that
            // shares the canvas's origin.
            QCOMPARE(widget->geometry(), canvas->mapRect(rect));
        }
    }

    // The status line sits inside the canvas, below the last row of tiles, and a sentence too
    // long for its line is drawn smaller rather than cut; under the pointer it reads whole.
    void statusLineFitsTheCanvas_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("design size") << QSize(970, 600);
        // The sides grow by different factors here, about 1.32 across and 1.28 down, so this row
        // covers a window that doesn't have the proportions of the design.
        QTest::newRow("1280 x 768") << QSize(1280, 768);
    }
    void statusLineFitsTheCanvas()
    {
        QFETCH(QSize, window);
        Fixture f;
        // Twenty-five articles fill all the slots on a single page, so there are tiles right down
        // to the last row, next to the status line.
        f.inputs.articles = screenArticles(25);
        f.inputs.statusMessage = QStringLiteral("Fecho pendente de confirmação. Consulte o histórico: só é possível "
                                                "reenviar este mesmo fecho, tal como foi pedido.");
        f.screen.resize(window);
        QVERIFY(f.show());
        const ClassicCanvas *canvas = f.screen.canvas();
        auto *status = f.find<ClassicLabel>(QStringLiteral("status-line"));
        QVERIFY(status && status->isVisible());
        const QRect shown = status->geometry();
        QVERIFY(canvas->rect().contains(shown));
        QVERIFY(!shown.intersects(canvas->mapRect(QRectF(864, 490, 91, 95)))); // the last row of tiles
        // Read together with the next check: the sentence got its room by a smaller size and not
        // by wrapping onto a second line.
        QVERIFY(ClassicLabel::drawnSize(status, status->text(), status->style()) < 10);
        QCOMPARE(ClassicLabel::drawnLines(status, status->text(), status->style()).size(), 1);
        QCOMPARE(status->toolTip(), *f.inputs.statusMessage);
        // Drawn on a band of the panel's colour: the panel's frame ends above the canvas' foot,
        // and a line drawn over frame and dark foot cannot be read.
        const QImage drawn = const_cast<ClassicCanvas *>(canvas)->grab(shown).toImage();
        // Counts pixels that look like the dark foot showing through the band. One such pixel is
        // enough to fail the test.
        int onDarkFoot = 0;
        const int corner = 5; // the band's rounded corners
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = corner; x < drawn.width() - corner; ++x) {
                const QColor c = drawn.pixelColor(x, y);
                // A pixel counts when its channels add up to less than 240, an average below 80,
                // and its blue is below 70. For example 60, 50, 40 counts, while 40, 50, 90 is
                // just as dark but too blue and is left out.
                onDarkFoot += (c.red() + c.green() + c.blue()) < 3 * 80 && c.blue() < 70 ? 1 : 0;
            }
        }
        QCOMPARE(onDarkFoot, 0);
    }

    // Starts with a notifier that was never given a value, which has to look like a ticket without
    // lines: the list is hidden and the totals take its place.
    void totalsMoveUpWithoutLines()
    {
        Fixture f;
        QVERIFY(f.show());
        const ClassicCanvas *canvas = f.screen.canvas();
        auto *subtotal = f.find(QStringLiteral("ticket-subtotal"));
        // designRect() turns the widget's place back into design units, so the result can be
        // compared with the panel's constants whatever the scale.
        QCOMPARE(canvas->designRect(subtotal).top(), ClassicPosScreenTicketPanel::totalsTopWithoutLines);
        QVERIFY(!f.find(QStringLiteral("ticket-lines"))->isVisible());

        // No apply() follows. The checks below come at once, without waiting, so the screen has to
        // react to the notifier within setValue() itself.
        f.panel.setValue(panelWithLines());
        QCOMPARE(canvas->designRect(subtotal).top(), ClassicPosScreenTicketPanel::totalsTopWithLines);
        QVERIFY(f.find(QStringLiteral("ticket-lines"))->isVisible());
        // Amounts are held in cents and shown with a decimal comma: 590 becomes 5,90.
        QCOMPARE(f.find<ClassicLabel>(QStringLiteral("ticket-total"))->text(), QStringLiteral("5,90"));
        QCOMPARE(f.find<ClassicLabel>(QStringLiteral("ticket-subtotal"))->text(), QStringLiteral("4,80"));
    }

    void tappedLineHighlightsItsReferenceAndTellsTheOwner()
    {
        Fixture f;
        f.panel.setValue(panelWithLines());
        QVERIFY(f.show());
        auto *view = f.find<QListView>(QStringLiteral("ticket-lines"));
        attachModelTester(view->model());
        // visualRect() answers in viewport coordinates, so the click below has to go to the
        // viewport and not to the view around it.
        const QRect third = view->visualRect(view->model()->index(2, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third.center());
        // The owner hears of the tap through onAction, as one string made of the action and the
        // line's reference.
        QCOMPARE(f.calls.actions, QStringList{QStringLiteral("Selecionar:B1")});
        QCOMPARE(f.screen.selectedLine(), std::optional<QString>(QStringLiteral("B1")));
        const QAbstractItemModel *model = view->model();
        // Row 2 was tapped, but selection goes by reference: row 0 is also B1 and lights up with
        // it, while row 1, T1, stays plain.
        QCOMPARE(model->index(0, 0).data(Qt::UserRole + 4).toBool(), true);
        QCOMPARE(model->index(1, 0).data(Qt::UserRole + 4).toBool(), false);
        QCOMPARE(model->index(2, 0).data(Qt::UserRole + 4).toBool(), true);
    }

    // A long ticket: each new line comes into view at the bottom; another ticket starts at its
    // top with no line highlighted.
    void ticketListFollowsTheNewestLine()
    {
        Fixture f;
        ClassicTicketPanelData data;
        // Twenty lines are meant to be more than the list can show. The check that row 19 is out
        // of view confirms it; if they all fitted, the scrolling checks below would prove nothing.
        for (int i = 0; i < 20; ++i) {
            data.lines.append({QStringLiteral("R%1").arg(i), QStringLiteral("Artigo %1").arg(i), QString(), QStringLiteral("1"), 100});
        }
        f.panel.setValue(data);
        QVERIFY(f.show());
        auto *view = f.find<QListView>(QStringLiteral("ticket-lines"));
        attachModelTester(view->model());
        // Asks for the whole row: one that is cut off at the edge of the viewport counts as out of
        // view.
        const auto inView = [view](int row) {
            return view->viewport()->rect().contains(view->visualRect(view->model()->index(row, 0)));
        };
        QVERIFY(inView(0));
        QVERIFY(!inView(19));

        data.lines.append({QStringLiteral("NEW"), QStringLiteral("Novo"), QString(), QStringLiteral("1"), 200});
        f.panel.setValue(data);
        // Index 20 is the line just appended after rows 0 to 19. QTRY_VERIFY keeps the event loop
        // running until the row shows, so the scroll may happen after setValue() has returned.
        QTRY_VERIFY(inView(20));
        // A line that grew (a second unit of an earlier article) is brought into view too.
        data.lines[2].quantity = QStringLiteral("2");
        f.panel.setValue(data);
        QTRY_VERIFY(inView(2));
        // Removing a line elsewhere leaves the list where the cashier had it.
        const int scrolled = view->verticalScrollBar()->value();
        // Takes out the line appended above, which lies outside the part the list was just
        // scrolled to.
        data.lines.removeLast();
        f.panel.setValue(data);
        QCOMPARE(view->verticalScrollBar()->value(), scrolled);

        data.lines.append({QStringLiteral("NEW"), QStringLiteral("Novo"), QString(), QStringLiteral("1"), 200});
        f.panel.setValue(data);
        QTRY_VERIFY(inView(20));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(20, 0)).center());
        // Makes sure a line really is selected, otherwise the check further down that the
        // selection is gone would pass without testing anything.
        QVERIFY(f.screen.selectedLine());
        f.inputs.positionText = QStringLiteral("07");
        // The new position arrives first, through the inputs, and its lines follow through the
        // notifier. The list has to end at its top with nothing selected after these two separate
        // steps.
        f.apply();
        ClassicTicketPanelData other;
        for (int i = 0; i < 20; ++i) {
            other.lines.append({QStringLiteral("O%1").arg(i), QStringLiteral("Outro %1").arg(i), QString(), QStringLiteral("1"), 100});
        }
        f.panel.setValue(other);
        QTRY_VERIFY(inView(0));
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QVERIFY(!f.screen.selectedLine());
        // Looks at the model as well as the screen, since a cleared selectedLine() doesn't by
        // itself prove that the rows lost their highlight.
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            QVERIFY(!view->model()->index(row, 0).data(ClassicTicketLineModel::HighlightRole).toBool());
        }
    }

    void categoryGrid_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("labels"); // the ten slots
        // The number of slots that react to a tap. Page buttons count too, not just categories.
        QTest::addColumn<int>("enabled");
        const QStringList empty(10, QString());
        QTest::newRow("no categories") << 0 << empty << 0;
        QStringList ten;
        for (int i = 0; i < 10; ++i) {
            ten << QStringLiteral("Família %1").arg(i);
        }
        QTest::newRow("ten fit one page") << 10 << ten << 10;
        // Eleven don't fit ten slots, so the first two slots become page buttons and eight are
        // left for categories: 11 makes pages of 8 and 3. The ten active slots are 2 page buttons
        // and 8 categories.
        QStringList eleven{QStringLiteral("< Pág. 1/2"), QStringLiteral("Pág. 1/2 >")};
        for (int i = 0; i < 8; ++i) {
            eleven << QStringLiteral("Família %1").arg(i);
        }
        QTest::newRow("eleven page in eights") << 11 << eleven << 10;
    }

    // Compares the labels slot by slot, so unused slots must be present with an empty label and
    // without an action.
    void categoryGrid()
    {
        QFETCH(int, count);
        QFETCH(QStringList, labels);
        QFETCH(int, enabled);
        Fixture f;
        f.inputs.categories = categories(count);
        QVERIFY(f.show());
        QStringList shown;
        int active = 0;
        for (int slot = 0; slot < ClassicPosScreenGrids::categorySlots; ++slot) {
            shown << f.screen.grids()->categoryButton(slot)->label();
            active += f.screen.grids()->categoryButton(slot)->hasAction() ? 1 : 0;
        }
        QCOMPARE(shown, labels);
        QCOMPARE(active, enabled);
    }

    // Turning a page also chooses a category, and the owner is told of it, so the articles on show
    // can't belong to a category that is out of sight.
    void categoryPageTurnSelectsTheFirstOfTheNewPage()
    {
        Fixture f;
        f.inputs.categories = categories(11);
        QVERIFY(f.show());
        f.tap(QStringLiteral("category-1")); // "Pág. 1/2 >"
        QCOMPARE(f.calls.categories, QStringList{QStringLiteral("F8")});
        QCOMPARE(f.screen.grids()->categoryButton(0)->label(), QStringLiteral("< Pág. 2/2"));
        QCOMPARE(f.screen.grids()->selectedCategory(), QStringLiteral("F8"));
        // Slots 0 and 1 hold the page buttons, so slot 2 is the first category of the page: index
        // 8 on the second one.
        QCOMPARE(f.screen.grids()->categoryButton(2)->label(), QStringLiteral("Família 8"));
        QVERIFY(f.screen.grids()->categoryButton(2)->isSelected());
        // The second page holds F8, F9 and F10 in slots 2 to 4, which makes slot 5 the first empty
        // one.
        QCOMPARE(f.screen.grids()->categoryButton(5)->label(), QString());
        f.tap(QStringLiteral("category-1")); // wraps to page 1
        QCOMPARE(f.calls.categories.last(), QStringLiteral("F0"));
        // Slot 3 is the second category slot, so on page 1 it stands for F1.
        f.tap(QStringLiteral("category-3"));
        QCOMPARE(f.calls.categories.last(), QStringLiteral("F1"));
        QVERIFY(f.screen.grids()->categoryButton(3)->isSelected());
    }

    void articleGrid_data()
    {
        QTest::addColumn<int>("count");
        // How often the next-page button is tapped, not the page that results: with two pages, 2
        // leads back to the first.
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<QString>("firstTile"); // the tile in the first article slot
        QTest::newRow("25 fit one page") << 25 << 0 << 25 << "article--0-0-A0";
        // With 26 articles two of the 25 slots go to the page buttons, so a page holds 23 and the
        // second one the remaining 3. Tile names carry page, slot and code: article--1-2-A23 is on
        // page index 1, in slot 2, and is the article at index 23.
        QTest::newRow("26: first page of 23") << 26 << 0 << 23 << "article--0-2-A0";
        QTest::newRow("26: second page of 3") << 26 << 1 << 3 << "article--1-2-A23";
        QTest::newRow("26: next of the last wraps") << 26 << 2 << 23 << "article--0-2-A0";
    }

    // Counts the tiles after the page turns, then taps the first one to see that the article
    // reported is the one its name promises.
    void articleGrid()
    {
        QFETCH(int, count);
        QFETCH(int, page);
        QFETCH(int, tiles);
        QFETCH(QString, firstTile);
        Fixture f;
        f.inputs.articles = screenArticles(count);
        QVERIFY(f.show());
        for (int turn = 0; turn < page; ++turn) {
            f.tap(QStringLiteral("article-page-next"));
        }
        int shown = 0;
        for (int slot = 0; slot < ClassicPosScreenGrids::articleSlots; ++slot) {
            // The double dash tells tiles from the rest: an empty slot is called article-slot-0
            // and a page button article-page-next, and neither begins with article--.
            shown += f.screen.grids()->articleSlot(slot)->objectName().startsWith(QStringLiteral("article--")) ? 1 : 0;
        }
        QCOMPARE(shown, tiles);
        QVERIFY2(f.find(firstTile), qPrintable(firstTile));
        f.tap(firstTile);
        // Takes the part after the last dash, so article--1-2-A23 gives A23.
        QCOMPARE(f.calls.inserts, QStringList{firstTile.section(u'-', -1)});
    }

    // A page turn shows the next article in the tile that stood there: its taps are the new
    // article's, and the badge of the old one's taps goes even when both have one name.
    void aPageTurnStartsTheTileOverAsTheNextArticle()
    {
        Fixture f;
        f.inputs.articles = screenArticles(26);
        // Gives them all the same name, so a tile can't notice the change of article from its
        // description and has to go by something else.
        for (ClassicArticle &article : f.inputs.articles) {
            article.description = QStringLiteral("Bica");
        }
        QVERIFY(f.show());
        f.tap(QStringLiteral("article--0-2-A0"));
        f.tap(QStringLiteral("article--0-2-A0"));
        QCOMPARE(f.find<ClassicArticleButton>(QStringLiteral("article--0-2-A0"))->taps(), 2);
        f.tap(QStringLiteral("article-page-next"));
        // Slot 2 showed A0 on the first page and now shows A23, the first article after the 23 of
        // that page.
        auto *tile = f.find<ClassicArticleButton>(QStringLiteral("article--1-2-A23"));
        QVERIFY(tile);
        QCOMPARE(tile->taps(), 0);
        f.tap(QStringLiteral("article--1-2-A23"));
        // The two taps before the page turn stay A0 and the third is A23, which shows that the
        // tile's action changed along with its count.
        QCOMPARE(f.calls.inserts, (QStringList{QStringLiteral("A0"), QStringLiteral("A0"), QStringLiteral("A23")}));
        QCOMPARE(tile->taps(), 1);
    }

    // A row spoils either the code or the description and leaves the other one valid, so each is
    // shown to be enough to make a slot empty.
    void placeholderArticlesAreEmptySlots_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("description");
        QTest::newRow("code 0") << "0" << "Bica";
        QTest::newRow("empty description") << "B1" << "";
        QTest::newRow("question mark") << "B1" << "?";
        QTest::newRow("N/a") << "B1" << "N/a";
    }

    void placeholderArticlesAreEmptySlots()
    {
        QFETCH(QString, code);
        QFETCH(QString, description);
        Fixture f;
        f.inputs.articles = {{code, description, QStringLiteral("F0"), std::nullopt}};
        // The category gets the same description, so one row tests the placeholder rule for names
        // in both grids.
        f.inputs.categories = {{QStringLiteral("F0"), description}};
        QVERIFY(f.show());
        ClassicButton *slot = f.screen.grids()->articleSlot(0);
        QCOMPARE(slot->objectName(), QStringLiteral("article-slot-0"));
        QVERIFY(!slot->hasAction());
        // In the row with code 0 the category is an ordinary one, F0 named Bica, so there is
        // nothing to check about it being empty.
        if (description != u"Bica") {
            QVERIFY(!f.screen.grids()->categoryButton(0)->hasAction());
            QCOMPARE(f.screen.grids()->categoryButton(0)->label(), QString());
        }
    }

    void busyMatrix_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("reaches"); // the owner hears of the tap
        // The first five controls reach the owner only while idle. The last four, the article
        // tile, the customer box, the value caption and the discount box, have to work while the
        // screen is busy too.
        for (const bool busy : {false, true}) {
            const char *state = busy ? "busy" : "idle";
            QTest::addRow("command button, %s", state) << "command-delete" << busy << !busy;
            QTest::addRow("digit key, %s", state) << "key-7" << busy << !busy;
            QTest::addRow("close key, %s", state) << "key-close" << busy << !busy;
            QTest::addRow("category, %s", state) << "category-0" << busy << !busy;
            QTest::addRow("position box, %s", state) << "choose-position" << busy << !busy;
            QTest::addRow("article tile, %s", state) << "article--0-0-A0" << busy << true;
            QTest::addRow("customer box, %s", state) << "customer-box" << busy << true;
            QTest::addRow("value caption, %s", state) << "caption-value" << busy << true;
            QTest::addRow("discount box, %s", state) << "field-discount" << busy << true;
        }
    }

    void busyMatrix()
    {
        QFETCH(QString, control);
        QFETCH(bool, busy);
        QFETCH(bool, reaches);
        Fixture f;
        f.inputs.categories = categories(2);
        f.inputs.articles = screenArticles(2);
        f.inputs.busy = busy;
        QVERIFY(f.show());
        f.tap(control);
        // Choosing a field and typing a digit show up in the keypad and not in the recorded calls,
        // so they are read from its state. Quantity is the field that is active at the start.
        const bool fieldChosen = f.screen.keypad()->active() != ClassicField::quantity;
        const bool keyTyped = !f.screen.keypad()->value(ClassicField::quantity).isEmpty();
        // Adds up the possible effects of the one tap and expects exactly one, so a control that
        // reports twice fails as well. For key-7 while idle it is the typed digit alone that gives
        // 1.
        const int heard = int(f.calls.actions.size() + f.calls.inserts.size() + f.calls.categories.size())
                          + f.calls.choosePosition + f.calls.editVat + (fieldChosen ? 1 : 0) + (keyTyped ? 1 : 0);
        QCOMPARE(heard, reaches ? 1 : 0);
    }

    // When idle, either key would move the keypad on from quantity to another field, so an
    // unchanged active field shows that both were ignored.
    void keypadAndMultiplicationWhileBusyDoNothing()
    {
        Fixture f;
        f.inputs.busy = true;
        QVERIFY(f.show());
        f.keys({QStringLiteral("command-keypad"), QStringLiteral("key-multiply")});
        QCOMPARE(f.screen.keypad()->active(), ClassicField::quantity);
        QCOMPARE(f.screen.keypad()->value(ClassicField::quantity), QString());
        QVERIFY(!f.screen.hint());
    }

    void orderCardNumberIsTypedOnTheKeypad()
    {
        Fixture f;
        f.inputs.positionKind = QStringLiteral("Comanda");
        // Without a callback for choosing a position, the position is typed into an input box and
        // not picked with a button.
        f.inputs.onChoosePosition = {};
        QVERIFY(f.show());
        auto *input = f.find<QLineEdit>(QStringLiteral("command-position-input"));
        // No card yet: the box is empty, not "00", which is card 0.
        QCOMPARE(input->text(), QString());
        // As long as no position is active, the digit keys write into the position box instead of
        // the quantity field.
        f.keys({QStringLiteral("key-1"), QStringLiteral("key-2")});
        QCOMPARE(f.screen.position(), QStringLiteral("12"));
        QCOMPARE(input->text(), QStringLiteral("12"));
        f.keys({QStringLiteral("key-C")});
        QCOMPARE(f.screen.position(), QString());
        f.keys({QStringLiteral("key-1"), QStringLiteral("key-2"), QStringLiteral("key-3"), QStringLiteral("key-4"),
                QStringLiteral("key-5"), QStringLiteral("key-6"), QStringLiteral("key-7")});
        // Seven digits were typed and six are kept. The seventh is dropped and doesn't spill over
        // into the quantity, as the next check shows.
        QCOMPARE(f.screen.position(), QStringLiteral("123456"));
        QCOMPARE(f.screen.keypad()->value(ClassicField::quantity), QString());
        f.keys({QStringLiteral("command-insert")});
        QCOMPARE(f.calls.lastPosition, QStringLiteral("123456"));
        // Typing on the keypad changes position() and what later actions carry, but it isn't
        // announced to the owner as a change of position.
        QVERIFY(f.calls.positions.isEmpty());

        input->clear();
        // Return with an empty box reports nothing.
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(f.calls.positions.isEmpty());
        QTest::keyClicks(input, QStringLiteral("4a2"));
        // The letter is refused while typing, so 4a2 leaves 42.
        QCOMPARE(input->text(), QStringLiteral("42"));
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(f.calls.positions, QStringList{QStringLiteral("42")});

        // Once a position is active the digits go to the keypad again.
        f.inputs.activeMesa = QStringLiteral("42");
        f.inputs.positionText = QStringLiteral("42");
        f.apply();
        f.keys({QStringLiteral("key-5")});
        QCOMPARE(f.screen.position(), QStringLiteral("42"));
        QCOMPARE(f.screen.keypad()->value(ClassicField::quantity), QStringLiteral("5"));

        // Emptied by hand, the box leaves card 42 at once: no card, not the one it named.
        input->selectAll();
        QTest::keyClick(input, Qt::Key_Backspace);
        // A card is active this time, and the deletion alone, without Return, reports an empty
        // position.
        QCOMPARE(f.calls.positions, (QStringList{QStringLiteral("42"), QString()}));
        QCOMPARE(f.screen.position(), QString());
    }

    // The same apply() has to keep what the cashier entered when only the status changes, yet drop
    // it when the position does, so that a quantity, price or line from one position isn't carried
    // into the next.
    void newPositionClearsFieldsAndLineSameOneKeepsThem()
    {
        Fixture f;
        f.panel.setValue(panelWithLines());
        QVERIFY(f.show());
        // Types 3 × 2,5: the multiply key ends the quantity and sends the digits that follow to
        // the value field.
        f.keys({QStringLiteral("key-3"), QStringLiteral("key-multiply"), QStringLiteral("key-2"),
                QStringLiteral("key-comma"), QStringLiteral("key-5")});
        QCOMPARE(f.screen.keypad()->value(ClassicField::quantity), QStringLiteral("3"));
        QCOMPARE(f.screen.keypad()->value(ClassicField::value), QStringLiteral("2,5"));
        QCOMPARE(f.find<ClassicTextButton>(QStringLiteral("field-value"))->shownText(), QStringLiteral("2,5"));
        auto *view = f.find<QListView>(QStringLiteral("ticket-lines"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
        QVERIFY(f.screen.selectedLine());

        f.inputs.statusMessage = QStringLiteral("Pronto");
        f.apply();
        QCOMPARE(f.screen.keypad()->value(ClassicField::value), QStringLiteral("2,5"));
        QVERIFY(f.screen.selectedLine());

        // Only the position text differs from the previous apply(), so it is what clears both
        // fields and the selected line.
        f.inputs.positionText = QStringLiteral("05");
        f.apply();
        QCOMPARE(f.screen.keypad()->value(ClassicField::quantity), QString());
        QCOMPARE(f.screen.keypad()->value(ClassicField::value), QString());
        QVERIFY(!f.screen.selectedLine());
        QCOMPARE(f.find<ClassicTextButton>(QStringLiteral("choose-position"))->shownText(), QStringLiteral("05"));
    }

    void keypadKeyNamesTheNextFieldInTheHint()
    {
        Fixture f;
        QVERIFY(f.show());
        f.tap(QStringLiteral("command-keypad"));
        QCOMPARE(f.screen.keypad()->active(), ClassicField::value);
        QCOMPARE(f.screen.hint(), std::optional<QString>(QStringLiteral("Teclado: Preço")));
        // The hint goes away by itself, without another tap, and has three seconds to do so.
        QTRY_VERIFY_WITH_TIMEOUT(!f.screen.hint(), 3000);
        // Switching fields stays inside the screen; the owner gets no action for it.
        QVERIFY(f.calls.actions.isEmpty());
    }

    void waiterEntryTerminalHidesItsControls()
    {
        Fixture f;
        f.inputs.entryOnly = true;
        f.inputs.entityNameLabel = QStringLiteral("Ana");
        QVERIFY(f.show());
        // The controls still exist and are found by name. Only their visibility changes, so the
        // test asks isVisible() and not whether they are there.
        for (const char *name : {"customer-box", "customer-name", "command-entities", "command-copy",
                                 "command-reports", "command-history", "key-quick"}) {
            QVERIFY2(!f.find(QString::fromLatin1(name))->isVisible(), name);
        }
        for (const char *name : {"command-insert", "command-others", "key-close"}) {
            QVERIFY2(f.find(QString::fromLatin1(name))->isVisible(), name);
        }
        // The hidden button keeps its place empty: the next one does not move.
        QCOMPARE(f.screen.canvas()->designRect(f.find(QStringLiteral("command-products"))).left(), 800.0);
    }

    void waitTime_data()
    {
        // Seconds from the ticket's time to now.
        QTest::addColumn<int>("elapsedSeconds"); // negative: ticket time in the future
        QTest::addColumn<bool>("hasTicketTime");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no ticket time") << 0 << false << "";
        QTest::newRow("just under an hour") << 3599 << true << "59:59";
        QTest::newRow("one hour") << 3600 << true << "01:00:00";
        // 90061 is 25 × 3600 + 61, so hours go on past 24 and don't turn into days. Below 3600 the
        // hour part is left out.
        QTest::newRow("a day and more") << 90061 << true << "25:01:01";
        // A ticket time 30 seconds ahead of now is shown as no waiting at all, not as a negative
        // time.
        QTest::newRow("future is zero") << -30 << true << "00:00";
    }

    void waitTime()
    {
        QFETCH(int, elapsedSeconds);
        QFETCH(bool, hasTicketTime);
        QFETCH(QString, expected);
        // A fixed moment is passed in as now, so the result doesn't depend on the clock of the
        // machine running the test.
        const QDateTime now(QDate(2025, 3, 5), QTime(12, 0));
        const std::optional<QDateTime> ticket = hasTicketTime ? std::optional(now.addSecs(-elapsedSeconds)) : std::nullopt;
        QCOMPARE(ClassicPosScreenFormat::waitTime(ticket, now), expected);
    }

    // The waiting time's caption ends as its language writes a label before a value.
    void waitCaptionFollowsTheLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("pt") << "pt-PT" << "Tempo Espera:";
        QTest::newRow("de") << "de-DE" << "Wartezeit:";
        QTest::newRow("it") << "it-IT" << "Tempo di attesa:";
        QTest::newRow("eu") << "eu-ES" << "Itxaron-denbora:";
        // French puts a space before the colon, here a no-break one, so that the colon can't wrap
        // onto a line of its own.
        QTest::newRow("fr") << "fr-FR" << QStringLiteral("Temps d'attente\u00a0:");
    }

    void waitCaptionFollowsTheLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        Fixture f;
        // Calls setInputs() directly because apply() fixes the language to pt-PT. The window is
        // never shown: the label has its text as soon as the inputs are set, and without a ticket
        // time that is the caption alone.
        f.screen.setInputs(f.inputs, PosText::fromCode(language));
        QCOMPARE(f.find<ClassicLabel>(QStringLiteral("wait-time"))->text(), caption);
    }

    // The formatting already happens while the table is being filled, so the test itself only
    // compares two strings.
    void shownValues_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("access date") << ClassicPosScreenFormat::accessDate(QDateTime(QDate(2025, 3, 5), QTime(9, 7, 3)))
                                     << "2025-03-05\n09:07:03";
        QTest::newRow("no access date") << ClassicPosScreenFormat::accessDate(std::nullopt) << "—";
        // Cents again: 123450 is 1234,50, with a no-break space between the thousands.
        QTest::newRow("money grouped") << ClassicPosScreenFormat::money(123450) << QStringLiteral("1\u00a0234,50");
        QTest::newRow("negative money") << ClassicPosScreenFormat::money(-300) << "-3,00";
        // A missing amount gives an empty text, unlike a missing access date, which gives a dash.
        QTest::newRow("absent money") << ClassicPosScreenFormat::money(std::nullopt) << "";
    }

    void shownValues()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }
};

// Supplies main() with the application object that widgets need. The class with Q_OBJECT is
// declared in a source file and not in a header, so the generated moc file has to be included
// below it.
QTEST_MAIN(TestClassicPosScreen)
#include "tst_classic_pos_screen.moc"
