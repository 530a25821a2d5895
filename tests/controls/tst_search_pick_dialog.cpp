/*
 * Tests the search dialog with a scripted back end: FakeSearch records each text asked for and
 * replies with prepared rows, at once, after a Gate opens, or by throwing. Most tests build the
 * dialog directly and read its rows, message and selection, while the last dialog tests open it
 * through pickSearchRow on a Navigator and watch what the awaited task returns. Searches start
 * from the debounce timer or from the search button, so a test must wait for the search to end
 * before it reads the rows. The final test uses the row model alone.
 */
#include "controls/search_pick_dialog.h"
#include "controls/search_pick_row_model.h"
#include "controls/search_pick_rows.h"
#include "core/errors/quenzor_exception.h"
#include "platform/ui/navigator.h"
#include "model_tester.h"

#include <QLabel>
#include <QCoroSignal>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>


namespace {
// The two keys are the ones that customerColumns() reads, and Entidade is the code by which rows
// are told apart in these tests.
Row customer(const QString &code, const QString &name)
{
    return Row{{QStringLiteral("Entidade"), code}, {QStringLiteral("Nome"), name}};
}

const QList<TableColumn> &customerColumns()
{
    static const QList<TableColumn> columns{TableColumn(QStringLiteral("Nome"), {QStringLiteral("Nome")}),
                                            TableColumn(QStringLiteral("Código"), {QStringLiteral("Entidade")})};
    return columns;
}

// A reply that waits until the test opens it.
class Gate : public QObject
{
    Q_OBJECT
public:
    // A signal is not remembered: opening the gate before a search waits on it would leave that
    // search waiting for good. The test therefore checks first that the text was asked.
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// The search callback of a test: records each text; answers `replies[text]`, after `gate`
// opens when one is given for that text; `failure` makes it throw.
struct FakeSearch
{
    QStringList asked;
    QHash<QString, Rows> replies;
    QHash<QString, Gate *> gates;
    // Left empty, no search fails; once set, it applies to every text.
    std::function<void()> failure;
};

// Both parameters are taken by value because a coroutine keeps its own copies while it is
// suspended; a reference to the caller's text could dangle by the time the gate opens. The text is
// recorded before any wait, so `asked` shows that a search has started, not that it has ended. A
// text without a prepared reply gives no rows.
QCoro::Task<Rows> answer(std::shared_ptr<FakeSearch> fake, QString text)
{
    fake->asked.append(text);
    // A text without an entry gives a null pointer, so its search goes straight on.
    if (Gate *gate = fake->gates.value(text)) {
        co_await qCoro(gate, &Gate::opened);
    }
    if (fake->failure) {
        fake->failure();
    }
    co_return fake->replies.value(text);
}

// With a minimum of 3, a text such as "ab" is too short to search. The search callback holds its
// own share of the fake, so the fake lives as long as the dialog can still call it.
SearchPickDialogArgs argsFor(std::shared_ptr<FakeSearch> fake, bool confirm = false)
{
    SearchPickDialogArgs args;
    args.title = QStringLiteral("Cliente");
    args.searchLabel = QStringLiteral("Nome ou código");
    args.minimumCharacters = 3;
    args.requireConfirmation = confirm;
    args.search = [fake](QString text) { return answer(fake, std::move(text)); };
    args.columns = customerColumns();
    return args;
}

// `done` is needed beside the row, because an empty row is also a valid end: the dialog was closed
// without a choice.
struct Picked
{
    bool done = false;
    std::optional<Row> row;
};

// The tests do not await this task; it runs by itself and reports through the shared `out`, which
// stays alive even if a failed check ends the test early. `done` is set last, so whoever sees it
// true can read the row.
QCoro::Task<void> watchPick(QCoro::Task<std::optional<Row>> task, std::shared_ptr<Picked> out)
{
    out->row = co_await std::move(task);
    out->done = true;
}
} // namespace

class TestSearchPickDialog : public QObject
{
    Q_OBJECT

private:
    // Made anew before each test, so texts asked and replies prepared by one test never reach the
    // next.
    std::shared_ptr<FakeSearch> m_fake;

    // Clearing comes first because the key clicks add to what the field already holds: "ana"
    // followed by "rui" would otherwise become "anarui".
    static void type(SearchPickDialog &dialog, const QString &text)
    {
        dialog.searchField()->clear();
        QTest::keyClicks(dialog.searchField(), text);
    }

private Q_SLOTS:
    void init() { m_fake = std::make_shared<FakeSearch>(); }

    void typingWaitsForAPauseAndSearchesTheWholeText()
    {
        m_fake->replies.insert(QStringLiteral("JOSE"), {customer(QStringLiteral("C1"), QStringLiteral("José"))});
        SearchPickDialog dialog(argsFor(m_fake));
        dialog.debounce()->setInterval(30);
        QTest::keyClicks(dialog.searchField(), QStringLiteral("JOSE"));
        // Nothing may be asked while the keys are still coming in. "JOS" already has the 3
        // characters needed, so a search on each key would show up as an extra entry in `asked`.
        QVERIFY(m_fake->asked.isEmpty());
        QTRY_COMPARE(dialog.rows().size(), 1);
        QCOMPARE(m_fake->asked, QStringList{QStringLiteral("JOSE")});
    }

    void shortTextsAndPercentClearTheRows_data()
    {
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("two characters") << 3 << QStringLiteral("ab") << QStringLiteral("Digite pelo menos 3 caracteres.");
        // The minimum is 1 here so that the text is not turned away for its length; the percent
        // sign alone, blanks aside, is what stops the search, and the message differs accordingly.
        QTest::newRow("percent") << 1 << QStringLiteral(" % ") << QStringLiteral("Sem resultados.");
    }

    void shortTextsAndPercentClearTheRows()
    {
        QFETCH(int, minimum);
        QFETCH(QString, text);
        QFETCH(QString, message);
        m_fake->replies.insert(QStringLiteral("ana"), {customer(QStringLiteral("C1"), QStringLiteral("Ana"))});
        SearchPickDialogArgs args = argsFor(m_fake);
        args.minimumCharacters = minimum;
        SearchPickDialog dialog(std::move(args));
        attachModelTester(dialog.list()->model());
        // With an interval of 0 the timer fires as soon as the event loop runs, so the test need
        // not sit through the real pause.
        dialog.debounce()->setInterval(0);
        type(dialog, QStringLiteral("ana"));
        QTRY_COMPARE(dialog.rows().size(), 1);
        type(dialog, text);
        // Checked without waiting: the old rows must go as the text changes, not when a later
        // search ends.
        QVERIFY(dialog.rows().isEmpty());
        QCOMPARE(dialog.shownMessage(), message);
        QVERIFY(!dialog.debounce()->isActive());
        // The button must not get round the rule either, so "ana" stays the only text that was
        // asked.
        dialog.searchButton()->click();
        QCOMPARE(m_fake->asked, QStringList{QStringLiteral("ana")});
    }

    void resultsAreFilteredAndCut_data()
    {
        QTest::addColumn<Rows>("reply");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        const Rows people{customer(QStringLiteral("C1"), QStringLiteral("José Silva")),
                          customer(QStringLiteral("C2"), QStringLiteral("Maria")),
                          customer(QStringLiteral("C3"), QStringLiteral("JOSÉ  Ramos"))};
        // "JOSE" finds both "José Silva" and "JOSÉ  Ramos", but not Maria; the rows that remain
        // keep the order of the reply.
        QTest::newRow("accents and case folded") << people << QStringLiteral("JOSE")
                                                 << QStringList{QStringLiteral("C1"), QStringLiteral("C3")};
        // When the filter would leave nothing, the reply is shown whole, so matches made by the
        // back end on something not visible here are not lost.
        QTest::newRow("no match shows every row") << people << QStringLiteral("xyz")
                                                  << QStringList{QStringLiteral("C1"), QStringLiteral("C2"),
                                                                 QStringLiteral("C3")};
        // The 80 names all contain "Cliente", so the filter keeps every row and only the limit
        // cuts: C0 to C49 remain and C50 to C79 are dropped.
        Rows many;
        QStringList first50;
        for (int i = 0; i < 80; ++i) {
            const QString code = QStringLiteral("C%1").arg(i);
            many.append(customer(code, QStringLiteral("Cliente %1").arg(i)));
            if (i < 50) {
                first50.append(code);
            }
        }
        QTest::newRow("80 rows show 50") << many << QStringLiteral("cliente") << first50;
    }

    void resultsAreFilteredAndCut()
    {
        QFETCH(Rows, reply);
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        m_fake->replies.insert(text, reply);
        SearchPickDialog dialog(argsFor(m_fake));
        attachModelTester(dialog.list()->model());
        type(dialog, text);
        // The button starts the search without waiting for the typing pause, so the wait below has
        // a running or finished search to look at.
        dialog.searchButton()->click();
        QTRY_VERIFY(!dialog.searching());
        QStringList codes;
        for (const Row &row : dialog.rows()) {
            codes.append(SearchPickRows::rowCode(row));
        }
        QCOMPARE(codes, shown);
        // The view's model must be cut as well, not just the list that rows() returns.
        QCOMPARE(dialog.list()->model()->rowCount(), shown.size());
    }

    // Three searches check which row gets selected, in this order of preference: the row selected
    // before if the new reply has it, then the row with the given code, then the first row.
    void theSelectedCustomerStaysSelectedAcrossSearches()
    {
        const Row ana = customer(QStringLiteral("C2"), QStringLiteral("Ana Costa"));
        m_fake->replies.insert(QStringLiteral("costa"), {customer(QStringLiteral("C1"), QStringLiteral("Rui Costa")), ana});
        m_fake->replies.insert(QStringLiteral("ana"), {customer(QStringLiteral("C9"), QStringLiteral("Ana Lima")), ana});
        m_fake->replies.insert(QStringLiteral("rui"), {customer(QStringLiteral("C1"), QStringLiteral("Rui Costa")),
                                                       customer(QStringLiteral("C5"), QStringLiteral("Rui Sá"))});
        SearchPickDialogArgs args = argsFor(m_fake, true);
        // C5 appears only in the reply to "rui", so the given code cannot decide the first two
        // searches.
        args.selectedCode = QStringLiteral("C5");
        SearchPickDialog dialog(std::move(args));
        attachModelTester(dialog.list()->model());
        dialog.debounce()->setInterval(0);
        QVERIFY(!dialog.okButton()->isEnabled());

        type(dialog, QStringLiteral("costa"));
        QTRY_COMPARE(dialog.rows().size(), 2);
        // Neither the given code nor a selection: the first row.
        QCOMPARE(dialog.selectedRow()->value(QStringLiteral("Entidade")), QStringLiteral("C1"));
        // The click lands on the middle of the second row, Ana with code C2, in the viewport's own
        // coordinates.
        QTest::mouseClick(dialog.list()->viewport(), Qt::LeftButton, {},
                          dialog.list()->visualRect(dialog.list()->model()->index(1, 0)).center());
        QCOMPARE(*dialog.selectedRow(), ana);

        type(dialog, QStringLiteral("ana"));
        // The count is awaited first: until the timer fires, searching() is still false from the
        // search before, and the next line alone would pass too early.
        QTRY_COMPARE(m_fake->asked.size(), 2);
        QTRY_VERIFY(!dialog.searching());
        // Ana is second in this reply too, after C9, so falling back to the first row would show
        // here.
        QCOMPARE(*dialog.selectedRow(), ana);
        // Ana is not among these: the row with the given code.
        type(dialog, QStringLiteral("rui"));
        QTRY_COMPARE(m_fake->asked.size(), 3);
        QTRY_VERIFY(!dialog.searching());
        QCOMPARE(dialog.selectedRow()->value(QStringLiteral("Entidade")), QStringLiteral("C5"));
        QVERIFY(dialog.okButton()->isEnabled());
    }

    void aStaleResultIsDropped()
    {
        // Declared before the dialog so that it is destroyed after it, while a search may still be
        // waiting on its signal.
        Gate gate;
        m_fake->gates.insert(QStringLiteral("mar"), &gate);
        m_fake->replies.insert(QStringLiteral("mar"), {customer(QStringLiteral("C1"), QStringLiteral("Mar Azul"))});
        m_fake->replies.insert(QStringLiteral("maria"), {customer(QStringLiteral("C2"), QStringLiteral("Maria"))});
        SearchPickDialog dialog(argsFor(m_fake));
        dialog.debounce()->setInterval(0);
        type(dialog, QStringLiteral("mar"));
        QTRY_COMPARE(m_fake->asked.size(), 1);
        // The keys are added to the text in the field, so "mar" becomes "maria" while the search
        // for "mar" is still held at the gate.
        QTest::keyClicks(dialog.searchField(), QStringLiteral("ia"));
        QTRY_COMPARE(dialog.rows().size(), 1);
        // The older search now ends last. Its row C1 must not replace C2, which the newer search
        // has already shown.
        gate.open();
        QTRY_VERIFY(!dialog.searching());
        QCOMPARE(dialog.rows().constFirst().value(QStringLiteral("Entidade")), QStringLiteral("C2"));
    }

    void failuresEmptyTheListAndSaySo_data()
    {
        QTest::addColumn<bool>("fromBackEnd");
        QTest::addColumn<QString>("message");
        // The back end's own sentence is shown as it came; for any other exception a general
        // sentence stands in, and its text, "socket closed", is not shown.
        QTest::newRow("back end") << true << QStringLiteral("Cliente bloqueado.");
        QTest::newRow("anything else") << false << QStringLiteral("O serviço não respondeu ao pedido. Tente novamente.");
    }

    void failuresEmptyTheListAndSaySo()
    {
        QFETCH(bool, fromBackEnd);
        QFETCH(QString, message);
        SearchPickDialogArgs args = argsFor(m_fake);
        // The dialog starts with one row, so the empty list at the end proves that the failure
        // removed it.
        args.initialRows = {customer(QStringLiteral("C1"), QStringLiteral("Ana"))};
        m_fake->failure = [fromBackEnd] {
            if (fromBackEnd) {
                throw QuenzorException(QStringLiteral("Cliente bloqueado."), QStringLiteral("Erro_Entidade"), true);
            }
            throw std::runtime_error("socket closed");
        };
        SearchPickDialog dialog(std::move(args));
        attachModelTester(dialog.list()->model());
        QCOMPARE(dialog.rows().size(), 1);
        type(dialog, QStringLiteral("ana"));
        dialog.searchButton()->click();
        QTRY_VERIFY(!dialog.searching());
        QVERIFY(dialog.rows().isEmpty());
        QCOMPARE(dialog.shownMessage(), message);
    }

    void closingWithoutPickingReturnsNothing_data()
    {
        QTest::addColumn<bool>("outsideClick");
        QTest::newRow("VOLTAR") << false;
        QTest::newRow("click outside") << true;
    }

    void closingWithoutPickingReturnsNothing()
    {
        QFETCH(bool, outsideClick);
        QWidget window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Navigator nav(&window);
        auto *page = new QLabel(QStringLiteral("behind"));
        nav.resetTo(page);
        SearchPickDialogArgs args = argsFor(m_fake);
        args.initialRows = {customer(QStringLiteral("C1"), QStringLiteral("Ana"))};
        args.dismissible = true;
        auto picked = std::make_shared<Picked>();
        watchPick(pickSearchRow(page, std::move(args)), picked);
        // Looked up straight after the call, with no wait between: the coroutine runs up to its
        // first suspension at once, and by then the dialog must be open.
        auto *dialog = window.findChild<SearchPickDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        if (outsideClick) {
            // Sent to the native window rather than to a widget, so that Qt itself finds what lies
            // under the point. The corner of a 1200 by 800 window is outside the dialog.
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            dialog->backButton()->click();
        }
        QTRY_VERIFY(picked->done);
        // The task ends normally with an empty optional; closing is neither an error nor a row.
        QVERIFY(!picked->row);
        QCOMPARE(nav.routeCount(), 1);
    }

    void aTapWithoutConfirmationReturnsTheRow()
    {
        QWidget window;
        window.resize(1200, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Navigator nav(&window);
        auto *page = new QLabel(QStringLiteral("behind"));
        nav.resetTo(page);
        SearchPickDialogArgs args = argsFor(m_fake);
        args.initialRows = {customer(QStringLiteral("C1"), QStringLiteral("Ana")),
                            customer(QStringLiteral("C2"), QStringLiteral("Rui"))};
        auto picked = std::make_shared<Picked>();
        watchPick(pickSearchRow(page, std::move(args)), picked);
        auto *dialog = window.findChild<SearchPickDialog *>();
        QVERIFY(dialog);
        QListView *list = dialog->list();
        // argsFor leaves confirmation off, so this one click both selects the second row and ends
        // the dialog, with no press on OK.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        QTRY_VERIFY(picked->done);
        QVERIFY(picked->row);
        QCOMPARE(picked->row->value(QStringLiteral("Entidade")), QStringLiteral("C2"));
    }

    // An amount column reads as every office amount ("1 234,50"), whatever form the back end
    // sent; any other column, and an amount that is not a number, shows as it came.
    void amountsReadInTheCompanysFormat_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("a point") << "1.20" << "1,20 · 13";
        QTest::newRow("four decimals") << "2.5000" << "2,50 · 13";
        // The thousands are parted by a no-break space, so the amount cannot wrap in the middle;
        // an ordinary space here would not compare equal.
        QTest::newRow("grouped") << "1234.5" << "1\u00A0234,50 · 13";
        QTest::newRow("a comma") << "0,8" << "0,80 · 13";
        QTest::newRow("not a number") << "sob consulta" << "sob consulta · 13";
    }
    void amountsReadInTheCompanysFormat()
    {
        QFETCH(QString, price);
        QFETCH(QString, subtitle);
        // Only the Preço column is built with the extra arguments, and only its value is
        // rewritten: the stock stays "13" and does not become "13,00".
        SearchPickRowModel model({TableColumn(QStringLiteral("Descrição"), {QStringLiteral("Descricao")}),
                                  TableColumn(QStringLiteral("Preço"), {QStringLiteral("Preco")}, std::nullopt, 1, true),
                                  TableColumn(QStringLiteral("Existência"), {QStringLiteral("Stock")})});
        model.setRows({Row{{QStringLiteral("Descricao"), QStringLiteral("Água 0,5 L")},
                           {QStringLiteral("Preco"), price},
                           {QStringLiteral("Stock"), QStringLiteral("13")}}},
                      -1);
        // The first column is the row's main text; the other columns are joined with " · " into
        // the subtitle.
        QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("Água 0,5 L"));
        QCOMPARE(model.data(model.index(0), SearchPickRowModel::SubtitleRole).toString(), subtitle);
    }
};

QTEST_MAIN(TestSearchPickDialog)
#include "tst_search_pick_dialog.moc"
