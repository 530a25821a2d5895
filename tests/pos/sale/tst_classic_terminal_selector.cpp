// The table and order-card selector: its readers of the back end's replies, and the page
// driven as an operator would against the HTTPS fake.
#include "core/texts/pos_locale_controller.h"
#include "platform/ui/navigator.h"
#include "pos/models/pos_whole_close_request.h"
#include "pos/protocol/close/pos_close_attempt_store.h"
#include "pos/protocol/pos_service.h"
#include "pos/sale/selector/classic_table_grid_model.h"
#include "pos/sale/selector/classic_terminal_selector_data.h"
#include "pos/sale/selector/classic_terminal_selector_screen.h"

#include "await_task.h"
#include "fake_backend.h"
#include "fake_plugins.h"
#include "model_tester.h"
#include "pos_backend_fixture.h"
#include "pos_test_environment.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

using Statuses = QMap<QString, ClassicTableStatus>;

namespace {
// The count of -1 means that the page has not ended yet, or that the ledger was already gone when
// it did.
struct SelectorWatch
{
    bool done = false;
    std::optional<QString> result;
    int commandsAtPop = -1;
};

// The probe runs as soon as the choice arrives and before done is set, so it counts the commands
// applied up to the pop and not those that might follow while the test is still waiting.
QCoro::Task<void> watchSelector(QCoro::Task<std::optional<QString>> task, std::shared_ptr<SelectorWatch> out, std::function<int()> probe)
{
    out->result = co_await std::move(task);
    out->commandsAtPop = probe();
    out->done = true;
}

// Builds the data set the back end would send, with one Table element for each row. Values are
// escaped but field names are written as they are, so names must be valid XML. No rows give an
// empty NewDataSet, which is a readable answer listing nothing and differs from a blank body.
QByteArray tableXml(const Rows &rows)
{
    QByteArray out = "<NewDataSet>";
    for (const Row &row : rows) {
        out += "<Table>";
        for (const auto &[name, value] : row) {
            out += "<" + name.toUtf8() + ">" + FakeBackend::escape(value) + "</" + name.toUtf8() + ">";
        }
        out += "</Table>";
    }
    return out + "</NewDataSet>";
}

// Wraps the rows in the same envelope that the fake back end serves, so the reader functions are
// tested on a whole reply body and not on bare XML.
QString reply(const Rows &rows)
{
    return QString::fromUtf8(SoapReply::mobEscaped(tableXml(rows)).body);
}

// The total is a pair of field name and value because the rows below deliver it under different
// names. A pair with an empty name leaves the field out altogether.
Row ticket(const char *table, const char *talao, const char *type, const std::pair<QString, QString> &total)
{
    Row row{{QStringLiteral("Talao"), QString::fromUtf8(talao)},
            {QStringLiteral("Mesa"), QString::fromUtf8(table)},
            {QStringLiteral("Tipo_Documento"), QString::fromUtf8(type)}};
    if (!total.first.isEmpty()) {
        row.insert(total.first, total.second);
    }
    return row;
}

Rows tables(const QStringList &numbers)
{
    Rows out;
    for (const QString &number : numbers) {
        out.append(Row{{QStringLiteral("Mesa"), number}});
    }
    return out;
}

const QString kInvalidCard = QStringLiteral("Use de 1 a 6 dígitos numéricos.");
} // namespace

class TestClassicTerminalSelector : public QObject
{
    Q_OBJECT

private:
    FakePlugins m_fakes;
    std::unique_ptr<FakeBackend> m_backend;
    // Gives the tests the cards it holds and the number of commands applied. It is built on the
    // fake back end, so it must be released before it.
    std::shared_ptr<PosBackendFixture::PosWriteLedger> m_ledger;
    std::unique_ptr<QWidget> m_window;
    Navigator *m_navigator = nullptr;
    // What POS.Tables and POS.Get answer; nullopt: status 500 without a body.
    std::optional<QByteArray> m_tables;
    std::optional<QByteArray> m_open;

    // The document type FS matches the tickets that the tests mark as open. The table count
    // matters when the back end lists no table; otherwise the listed ones are shown.
    ClassicPositionRequest request(PosTerminal terminal, const QString &current = QString(), int tableCount = 4) const
    {
        ClassicPositionRequest out;
        out.data.empresa = QStringLiteral("EMP1");
        out.data.sessao = QStringLiteral("0f8fa1c2-9d3e-4b7a-8c6d-112233445566");
        out.data.apiUrl = m_backend->url().toString();
        out.terminal = terminal;
        out.current = current;
        out.documentType = QStringLiteral("FS");
        out.tableCount = tableCount;
        return out;
    }

    // Starts the selector on top of the current page and returns while it may still be loading.
    // Tests therefore wait for loading() to turn false before they read tables or statuses.
    std::shared_ptr<SelectorWatch> open(ClassicPositionRequest request)
    {
        auto out = std::make_shared<SelectorWatch>();
        // The page may end with the window after the test, when the ledger is gone.
        std::weak_ptr<PosBackendFixture::PosWriteLedger> ledger = m_ledger;
        watchSelector(ClassicTerminalSelectorScreen::choose(m_navigator->currentPage(), std::move(request)), out, [ledger] {
            const auto alive = ledger.lock();
            return alive ? alive->applied(QStringLiteral("POS.Command")) : -1;
        });
        // Reads page() without waiting, so the selector has to be in the window by the time
        // choose() first suspends. Attaching the tester this early puts the model under watch
        // while the replies fill it.
        if (page()->tableModel()) { // a card terminal lists no tables
            attachModelTester(page()->tableModel());
        }
        return out;
    }

    ClassicTerminalSelectorScreen *page() const { return m_window->findChild<ClassicTerminalSelectorScreen *>(); }

    // A failed check here returns from this helper only: the failure is recorded but the calling
    // test runs on. The enabled check matters because a click on a disabled button would simply do
    // nothing and the test would fail later, somewhere less clear.
    void click(const QString &name) const
    {
        auto *button = page()->findChild<QPushButton *>(name);
        QVERIFY2(button, qPrintable(name));
        QVERIFY2(button->isEnabled(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Presses one keypad button for each character, so the text may hold only characters that have
    // a key. An empty text presses nothing, which the empty row of tableChoice relies on.
    void keys(const QString &text) const
    {
        for (const QChar c : text) {
            click(QStringLiteral("selector-key-") + c);
        }
    }

    // A hidden label counts as no error, whatever text it still holds. isVisible() also needs the
    // window itself to be shown, which init() takes care of.
    QString shownError() const
    {
        auto *label = page()->findChild<QLabel *>(QStringLiteral("selector-error"));
        return label->isVisible() ? label->text() : QString();
    }

    QLineEdit *field(const QString &name) const { return page()->findChild<QLineEdit *>(name); }

    // Reads the status line of each table in model order, so that entry 3 belongs to model row 3.
    QStringList secondLines() const
    {
        QStringList out;
        const ClassicTableGridModel *model = page()->tableModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            out.append(model->index(row).data(ClassicTableGridModel::SecondLineRole).toString());
        }
        return out;
    }

private Q_SLOTS:
    // Runs once before the first test, because the fake is reached over HTTPS and its certificate
    // has to be accepted before any request goes out.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void init()
    {
        resetPosTestEnvironment(m_fakes);
        PosLocaleController::useConfiguredCode(QStringLiteral("pt-PT"));
        m_backend = std::make_unique<FakeBackend>();
        m_ledger = std::make_shared<PosBackendFixture::PosWriteLedger>(*m_backend);
        // By default tables 1 to 3 are listed and no ticket is open. Tests that need something
        // else replace these bodies before they call open().
        m_tables = SoapReply::mobEscaped(tableXml(tables({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}))).body;
        m_open = SoapReply::mobEscaped(tableXml({})).body;
        // Keeps two failures apart: no value becomes status 500, while an empty body is still sent
        // with status 200.
        const auto answer = [](const std::optional<QByteArray> &body) {
            return body ? FakeBackend::Reply{200, *body, "text/xml; charset=utf-8"} : FakeBackend::Reply{500, {}, "text/plain"};
        };
        // The handler reads the member when a request arrives, not when it is registered, so a
        // body assigned after init() is the one served.
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("POS.Tables"), [this, answer](const FakeBackend::Request &) {
            return answer(m_tables);
        });
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("POS.Get"), [this, answer](const FakeBackend::Request &) {
            return answer(m_open);
        });
        m_window = std::make_unique<QWidget>();
        m_window->resize(1100, 720);
        m_navigator = new Navigator(m_window.get());
        m_navigator->resetTo(new QLabel(QStringLiteral("sale")));
        m_window->show();
    }

    void cleanup()
    {
        // The order matters: the window goes first, so that no page is left to use the back end,
        // then the ledger, and last the back end that the ledger was built on.
        m_window.reset();
        m_ledger.reset();
        m_backend.reset();
    }

    void commandCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("expected");
        // A card code is text and not a number, so 007 must not become 7, and 0000 below is a code
        // of its own.
        QTest::newRow("leading zeros kept") << "007" << std::optional<QString>(QStringLiteral("007"));
        QTest::newRow("trimmed") << " 123456 " << std::optional<QString>(QStringLiteral("123456"));
        QTest::newRow("four zeros") << "0000" << std::optional<QString>(QStringLiteral("0000"));
        QTest::newRow("seven digits") << "1234567" << std::optional<QString>();
        QTest::newRow("letters") << "AB12" << std::optional<QString>();
        QTest::newRow("empty") << "  " << std::optional<QString>();
        QTest::newRow("inner blank") << "12 3" << std::optional<QString>();
        // Unicode counts these characters as digits too, so a check with QChar::isDigit() would
        // let them through; only 0 to 9 are meant.
        QTest::newRow("non-ASCII digits") << QStringLiteral("١٢٣") << std::optional<QString>();
    }

    void commandCode()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(classicCommandCode(text), expected);
    }

    void tableNumbers_data()
    {
        QTest::addColumn<QStringList>("mesas");
        QTest::addColumn<QStringList>("expected");
        // 03 is normalised to 3, which makes the second entry a repeat. Table 0 is dropped from
        // the reply because the page puts it in by itself, as tableGrid() shows.
        QTest::newRow("repeats, letters and 0 dropped") << QStringList{"03", "3", "12", "x", "0"} << QStringList{"3", "12"};
        // Sorted as text these would come out as 10, 100, 2, 9.
        QTest::newRow("sorted by value, not text") << QStringList{" 10 ", "9", "100", "2"} << QStringList{"2", "9", "10", "100"};
        QTest::newRow("signs, decimals and blanks dropped") << QStringList{"-1", "1.5", "", "+4"} << QStringList{};
        // Twenty nines do not fit in 64 bits, so neither the reading nor the sorting may go
        // through an integer. The second entry is the longer text but the smaller value: without
        // its zeros it is 7 and comes first.
        QTest::newRow("long numbers do not overflow")
            << QStringList{"99999999999999999999", "0000000000000000000007"} << QStringList{"7", "99999999999999999999"};
    }

    void tableNumbers()
    {
        QFETCH(QStringList, mesas);
        QFETCH(QStringList, expected);
        QCOMPARE(classicTableNumbers(reply(tables(mesas))), expected);
    }

    // Each expected status holds the total in cents and whether the table is open, under the table
    // number without leading zeros.
    void openStatuses_data()
    {
        using F = std::pair<QString, QString>;
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Statuses>("expected");
        // Table 03 is filed under 3, and 1 234,5 is 1234.50, hence 123450 cents.
        QTest::newRow("blank thousands and decimal comma")
            << Rows{ticket("03", "1001", "FS", F{"Valor_Total", "1 234,5"})} << Statuses{{"3", {123450, true}}};
        // Grouped thousands in either convention are the same total, never 0 or 1,23.
        QTest::newRow("point thousands, decimal comma")
            << Rows{ticket("2", "1008", "FS", F{"Valor_Total", "1.234,50"})} << Statuses{{"2", {123450, true}}};
        QTest::newRow("comma thousands, decimal point")
            << Rows{ticket("9", "1009", "FS", F{"Valor_Total", "1,234.50"})} << Statuses{{"9", {123450, true}}};
        // With both fields present the result is 250 from Total and not 900 from Valor_Total.
        QTest::newRow("Total comes before Valor_Total")
            << Rows{[] {
                   Row row = ticket("4", "1002", "FS", F{"Valor_Total", "9"});
                   row.insert(QStringLiteral("Total"), QStringLiteral("2.5"));
                   return row;
               }()}
            << Statuses{{"4", {250, true}}};
        // The ticket alone makes a table open. A total that is absent or unreadable lowers the
        // amount to 0 but must not make the table look free.
        QTest::newRow("no total field and unreadable totals are 0")
            << Rows{ticket("5", "1003", "FS", F{}), ticket("6", "1004", "FS", F{"Valor", "abc"})}
            << Statuses{{"5", {0, true}}, {"6", {0, true}}};
        // The readers are asked for FS, so the FT ticket is left out; table 8 has the right type
        // but is marked as closed.
        QTest::newRow("other document types and closed tickets are not open")
            << Rows{ticket("7", "1005", "FT", F{"Valor", "3"}), [] {
                        Row row = ticket("8", "1006", "FS", F{"Valor", "3"});
                        row.insert(QStringLiteral("Fechado"), QStringLiteral("1"));
                        return row;
                    }()}
            << Statuses{};
        // Two more rules in one row: the document type matches regardless of case, and table 0 is
        // kept here although classicTableNumbers() drops it.
        QTest::newRow("table 0 counts") << Rows{ticket("0", "1007", "fs", F{"Valor_Linha_Total", "1,25"})}
                                        << Statuses{{"0", {125, true}}};
    }

    void openStatuses()
    {
        QFETCH(Rows, rows);
        QFETCH(Statuses, expected);
        QCOMPARE(classicOpenTableStatuses(reply(rows), QStringLiteral("FS")), expected);
    }

    void defaultTables_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("last");
        // A count of 0 is raised to 1, so the list is 0 and 1.
        QTest::newRow("0 gives one table besides 0") << 0 << 2 << "1";
        QTest::newRow("3") << 3 << 4 << "3";
        // Tables 1 to 999 plus table 0 make 1000 entries.
        QTest::newRow("5000 is clamped to 999") << 5000 << 1000 << "999";
    }

    void defaultTables()
    {
        QFETCH(int, count);
        QFETCH(int, size);
        QFETCH(QString, last);
        const QStringList defaults = ClassicTerminalSelectorScreen::defaultTables(count);
        QCOMPARE(defaults.size(), size);
        QCOMPARE(defaults.constFirst(), QStringLiteral("0"));
        QCOMPARE(defaults.constLast(), last);
        // The page falls back to them silently when the back end lists no table.
        m_tables = QByteArray();
        // The blank body set above goes out with status 200, so this is an answer without tables
        // and not a failed request. That is why no error may show.
        open(request(PosTerminal::restaurante, {}, count));
        QTRY_VERIFY(!page()->loading());
        QCOMPARE(page()->tables(), defaults);
        QCOMPARE(shownError(), QString());
    }

    // Follows two open tickets from the replies to the grid: the table list is cleaned and gains
    // table 0, and the statuses are matched to it by number.
    void tableGrid()
    {
        using F = std::pair<QString, QString>;
        m_tables = SoapReply::mobEscaped(tableXml(tables({"03", "3", "12", "x", "0"}))).body;
        m_open = SoapReply::mobEscaped(tableXml({ticket("3", "1001", "FS", F{"Valor_Total", "1 234,5"}),
                                                  ticket("12", "1002", "FS", F{"Valor_Total", "0,00"})}))
                     .body;
        open(request(PosTerminal::restaurante));
        QTRY_VERIFY(!page()->loading());
        QCOMPARE(page()->tables(), (QStringList{"0", "3", "12"}));
        // Table 0 has no ticket in a readable reply, so it is known to be free.
        QCOMPARE(secondLines(), (QStringList{"Livre", QStringLiteral("1\u00a0234,50 €"), "0,00 €"})); // thousands grouped
        const ClassicTableGridModel *model = page()->tableModel();
        // The display text is padded to two digits, while tables() keeps the plain number that the
        // page returns.
        QCOMPARE(model->index(0).data().toString(), QStringLiteral("00"));
        QCOMPARE(model->index(0).data(ClassicTableGridModel::OpenRole).toBool(), false);
        QCOMPARE(model->index(1).data(ClassicTableGridModel::OpenRole).toBool(), true);
        // A zero total is an open ticket all the same: drawn occupied, so it shows its total, never free.
        QCOMPARE(model->index(2).data(ClassicTableGridModel::OpenRole).toBool(), true);
        QCOMPARE(model->index(1).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Mesa 03, 1\u00a0234,50 €"));
        QCOMPARE(shownError(), QString());
        // The page asks for all tickets with one wildcard query and picks out the open ones of its
        // document type itself.
        const Row sent = PosBackendFixture::requestFields(m_backend->requestsFor(QStringLiteral("POS.Get")).constFirst());
        QCOMPARE(sent.value(QStringLiteral("Version")), QStringLiteral("0.1"));
        QCOMPARE(sent.value(QStringLiteral("Query")), QStringLiteral("%"));
    }

    // A whole close sent from table 3 and kept unanswered: the picker marks the table, which no
    // longer has an open ticket, instead of calling it free.
    void keptCloseIsMarkedOnThePicker()
    {
        // Made once and used for both the store and the page, because the kept close is found
        // again through the session data it was saved under.
        const ClassicPositionRequest asked = request(PosTerminal::restaurante);
        PosWholeCloseRequest kept;
        // Written with a leading zero on purpose: the mark must still land on table 3, which the
        // grid holds as plain 3.
        kept.table = QStringLiteral("03");
        kept.ticket = QStringLiteral("1007");
        kept.documentType = QStringLiteral("FS");
        kept.amount = QStringLiteral("3.20");
        kept.paymentType = QStringLiteral("N");
        PosCloseAttemptStore::WholeClose close;
        close.session = asked.data;
        close.ticket = kept.ticket;
        close.content = QStringLiteral("close-of-1007");
        close.request = kept.toJson();
        const GlobalData data = asked.data;
        // The lambda holds its own copy of the session data, since the store calls it later and
        // close itself is moved away below.
        close.newComId = [data] { return PosService::newComId(data); };
        // Waits for the close to be given its id, after which the store lists it as unanswered.
        // Opening the page any earlier could miss it.
        const auto id = awaitTask(PosCloseAttemptStore().wholeCloseId(std::move(close)));
        QVERIFY2(id.ok(), id.what().c_str());
        QCOMPARE(PosCloseAttemptStore::unansweredWholeCloses(data).size(), 1);

        open(asked);
        QTRY_VERIFY(!page()->loading());
        // The default reply has no open ticket, so the mark on the last table can come only from
        // the store.
        QCOMPARE(secondLines(), (QStringList{"Livre", "Livre", "Livre", "Fecho por confirmar"}));
        const ClassicTableGridModel *model = page()->tableModel();
        // The table counts as open as well as marked, so code that looks at OpenRole alone will
        // not treat it as free.
        QVERIFY(model->index(3).data(ClassicTableGridModel::OpenRole).toBool());
        QVERIFY(model->index(3).data(ClassicTableGridModel::KeptCloseRole).toBool());
        QVERIFY(!model->index(2).data(ClassicTableGridModel::KeptCloseRole).toBool());
        PosCloseAttemptStore::wholeCloseIssued(data, kept.ticket);
    }

    // Three ways of not knowing the open tickets: status 500, a blank body with status 200, and
    // XML that ends before its elements are closed.
    void openTicketsUnknown_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("openReply");
        QTest::newRow("no answer") << std::optional<QByteArray>();
        QTest::newRow("blank answer") << std::optional<QByteArray>(QByteArray());
        QTest::newRow("malformed answer") << std::optional<QByteArray>(SoapReply::mobEscaped("<NewDataSet><Table>").body);
    }

    void openTicketsUnknown()
    {
        QFETCH(std::optional<QByteArray>, openReply);
        m_open = openReply;
        const auto out = open(request(PosTerminal::restaurante));
        QTRY_VERIFY(!page()->loading());
        QCOMPARE(page()->tables(), (QStringList{"0", "1", "2", "3"}));
        // The status lines stay blank and do not read Livre, because without a usable answer the
        // page cannot tell whether a table is free.
        QCOMPARE(secondLines(), (QStringList{"", "", "", ""}));
        QCOMPARE(shownError(), QStringLiteral("Não foi possível carregar as mesas. Tente novamente."));
        // Still selectable.
        auto *view = page()->findChild<QListView *>(QStringLiteral("selector-tables"));
        // visualRect() gives viewport coordinates, so the click goes to the viewport and not to
        // the list. Row 2 is table 2, as table 0 takes the first row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 0)).center());
        QTRY_VERIFY(out->done);
        QCOMPARE(out->result, std::optional<QString>(QStringLiteral("2")));
    }

    void tableChoice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("popped");
        QTest::newRow("05 returns 5") << "05" << std::optional<QString>(QStringLiteral("5"));
        QTest::newRow("0 is a table") << "0" << std::optional<QString>(QStringLiteral("0"));
        QTest::newRow("unknown table refused") << "9" << std::optional<QString>();
        QTest::newRow("empty refused") << "" << std::optional<QString>();
    }

    void tableChoice()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, popped);
        m_tables = SoapReply::mobEscaped(tableXml(tables({"1", "5"}))).body;
        const auto out = open(request(PosTerminal::restaurante, QStringLiteral("1")));
        QTRY_VERIFY(!page()->loading());
        // The page opens with the current table already in the field, so the test presses C before
        // it types a number of its own.
        QCOMPARE(field(QStringLiteral("selector-number"))->text(), QStringLiteral("1"));
        click(QStringLiteral("selector-key-C"));
        keys(typed);
        click(QStringLiteral("selector-open"));
        if (popped) {
            QTRY_VERIFY(out->done);
            QCOMPARE(out->result, popped);
        } else {
            // The refusal is shown at once and needs no reply, since the typed number is checked
            // against the tables already loaded.
            QCOMPARE(shownError(), QStringLiteral("Selecione uma mesa registada."));
            QVERIFY(!out->done);
            // A key clears the error.
            click(QStringLiteral("selector-key-1"));
            QCOMPARE(shownError(), QString());
        }
    }

    // Typed on a keyboard, a table number is read as the amount reader reads it: the marks are
    // kept, a fraction is refused as such, a whole number grouped by a space is that number.
    void typedTableNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<QString>>("popped");
        QTest::addColumn<QString>("error");
        const QString whole = QStringLiteral("Uma mesa indica-se por um número inteiro, por exemplo 12.");
        // Dropping the marks would turn this into 123450, so the text is judged with its marks and
        // refused as a fraction.
        QTest::newRow("1.234,50 is no table number") << "1.234,50" << std::optional<QString>() << whole;
        QTest::newRow("12,3,4 is no number") << "12,3,4" << std::optional<QString>() << whole;
        QTest::newRow("5,5 is no table number") << "5,5" << std::optional<QString>() << whole;
        // A single point is read as the decimal mark, so this is a fraction even though table 1234
        // is registered.
        QTest::newRow("1.234 reads as 1,234") << "1.234" << std::optional<QString>() << whole;
        QTest::newRow("1 234 is table 1234") << "1 234" << std::optional<QString>(QStringLiteral("1234")) << "";
        QTest::newRow("05 is table 5") << "05" << std::optional<QString>(QStringLiteral("5")) << "";
        // A whole number passes the first check and fails the second, hence the other message.
        QTest::newRow("123450 is no registered table") << "123450" << std::optional<QString>()
                                                       << "Selecione uma mesa registada.";
    }
    void typedTableNumber()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<QString>, popped);
        QFETCH(QString, error);
        // Both 5 and 1234 are registered on purpose: cutting 5,5 down to 5 or reading 1.234 as
        // 1234 would open a table, and the test would notice.
        m_tables = SoapReply::mobEscaped(tableXml(tables({"5", "1234"}))).body;
        const auto out = open(request(PosTerminal::restaurante));
        QTRY_VERIFY(!page()->loading());
        QLineEdit *number = field(QStringLiteral("selector-number"));
        number->clear();
        QTest::keyClicks(number, typed);
        // The field must show exactly what was typed; if it filtered out the marks, the fraction
        // could no longer be recognised.
        QCOMPARE(number->text(), typed);
        QTest::keyClick(number, Qt::Key_Return);
        if (popped) {
            QTRY_VERIFY(out->done);
            QCOMPARE(out->result, popped);
        } else {
            QTRY_COMPARE(shownError(), error);
            QVERIFY(!out->done);
        }
    }

    void cardKeypad()
    {
        const auto out = open(request(PosTerminal::varejo));
        // Checked without waiting, because a card terminal has no tables to load; the next line
        // confirms that none were requested.
        QVERIFY(!page()->loading());
        QVERIFY(m_backend->requestsFor(QStringLiteral("POS.Tables")).isEmpty());
        click(QStringLiteral("selector-open"));
        QCOMPARE(shownError(), kInvalidCard);
        // Six digits are the limit, so the seventh key press has no effect and the 7 is lost.
        keys(QStringLiteral("1234567"));
        QCOMPARE(field(QStringLiteral("selector-number"))->text(), QStringLiteral("123456"));
        click(QStringLiteral("selector-key-back"));
        QCOMPARE(field(QStringLiteral("selector-number"))->text(), QStringLiteral("12345"));
        click(QStringLiteral("selector-key-C"));
        keys(QStringLiteral("0000"));
        click(QStringLiteral("selector-open"));
        QTRY_VERIFY(out->done);
        // Four zeros are a valid card and come back unchanged, not shortened to a single 0.
        QCOMPARE(out->result, std::optional<QString>(QStringLiteral("0000")));
    }

    // Name and phone belong to the card they were read for. Once the number changes they have to
    // go, or they could be registered under another card.
    void balcaoNewNumberClearsTheRegistration()
    {
        // The card must be in the ledger before the fields are shown, because showing them is what
        // triggers the read.
        m_ledger->state().cards.insert(QStringLiteral("101"), Row{{QStringLiteral("Name"), QStringLiteral("Ana Martins")},
                                                                  {QStringLiteral("Phone"), QStringLiteral("912345678")}});
        open(request(PosTerminal::balcao, QStringLiteral("101")));
        click(QStringLiteral("selector-toggle-registration"));
        QTRY_COMPARE(field(QStringLiteral("selector-name"))->text(), QStringLiteral("Ana Martins"));
        QCOMPARE(field(QStringLiteral("selector-phone"))->text(), QStringLiteral("912345678"));
        QTRY_VERIFY(!page()->loading());
        click(QStringLiteral("selector-key-2"));
        QCOMPARE(field(QStringLiteral("selector-name"))->text(), QString());
        QCOMPARE(field(QStringLiteral("selector-phone"))->text(), QString());
    }

    // Opening a card with registration details stores them first and only then returns the number,
    // so the sale does not start ahead of the registration.
    void balcaoOpenRegistersFirst()
    {
        const auto out = open(request(PosTerminal::balcao));
        keys(QStringLiteral("042"));
        click(QStringLiteral("selector-toggle-registration"));
        // Showing the fields reads the card's registration. The test types only after that read
        // has ended, so that the reply cannot disturb the entry.
        QTRY_VERIFY(!page()->loading());
        QTest::keyClicks(field(QStringLiteral("selector-phone")), QStringLiteral("  912000111 "));
        click(QStringLiteral("selector-open"));
        QTRY_VERIFY(out->done);
        QCOMPARE(out->result, std::optional<QString>(QStringLiteral("042")));
        QCOMPARE(out->commandsAtPop, 2); // the read on showing the fields, then the Register
        const QList<FakeBackend::Request> sent = m_backend->requestsFor(QStringLiteral("POS.Command"));
        // The last command is the Register, since the read came before it. The phone arrives
        // without the blanks typed around it.
        const Row registered = PosBackendFixture::requestFields(sent.constLast());
        QCOMPARE(registered.value(QStringLiteral("Query")), QStringLiteral("Register"));
        QCOMPARE(registered.value(QStringLiteral("Phone")), QStringLiteral("912000111"));
    }

    void balcaoFailedRegisterKeepsThePage()
    {
        const auto out = open(request(PosTerminal::balcao, QStringLiteral("7")));
        click(QStringLiteral("selector-toggle-registration"));
        QTRY_VERIFY(!page()->loading());
        // Replaced only after the first read has succeeded, so that the failure hits the Register
        // and not the loading of the fields.
        m_backend->on(QStringLiteral("Mob"), QStringLiteral("POS.Command"),
                      [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("Erro_Comanda")); });
        QTest::keyClicks(field(QStringLiteral("selector-name")), QStringLiteral("Rui"));
        click(QStringLiteral("selector-open"));
        QTRY_COMPARE(shownError(), QStringLiteral("Não foi possível guardar o registo da comanda."));
        QVERIFY(!page()->loading());
        QVERIFY(!out->done);
        // Number and name both stay as they were, so the operator can try again without typing
        // them a second time.
        QCOMPARE(field(QStringLiteral("selector-number"))->text(), QStringLiteral("7"));
        QCOMPARE(field(QStringLiteral("selector-name"))->text(), QStringLiteral("Rui"));
    }

    // With both fields empty the page refuses by itself; the message is there right after the
    // click, with no reply to wait for.
    void registerNeedsNameOrPhone()
    {
        open(request(PosTerminal::balcao, QStringLiteral("7")));
        click(QStringLiteral("selector-toggle-registration"));
        QTRY_VERIFY(!page()->loading());
        click(QStringLiteral("selector-register"));
        QCOMPARE(shownError(), QStringLiteral("Indique o nome ou o telefone."));
    }

    // The selector opens the camera page over itself and takes its code as the choice, with no
    // press of the open button.
    void cardScanPopsTheCode()
    {
        const auto out = open(request(PosTerminal::varejo));
        click(QStringLiteral("selector-scan"));
        QTRY_VERIFY(m_fakes.barcodeScanner->last);
        // AB12 is refused and 000123 in the same detection is taken, with its zeros intact all the
        // way back to the caller.
        m_fakes.barcodeScanner->last->show({QStringLiteral("AB12"), QStringLiteral("000123")});
        QTRY_VERIFY(out->done);
        QCOMPARE(out->result, std::optional<QString>(QStringLiteral("000123")));
    }
};

QTEST_MAIN(TestClassicTerminalSelector)
#include "tst_classic_terminal_selector.moc"
