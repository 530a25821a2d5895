// The repair page against the sample back end in-process (scripted replies only for faults):
// the identifiers of every read, the header row and its merge, hidden keys, the union of
// columns, which rows open a form, what a form opens with, the reloads after a form and
// after the service order, overlapping reads and a failed read, and the document a repair
// issues, shown once issued.
#include "core/client/quenzor_service.h"
#include "office/shell/workspace_extensions.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page_bar.h"
#include "platform/ui/task_runner.h"
#include "platform/ui/unsaved_edits_guard.h"
#include "repair/order/service_order_screen.h"
#include "repair/order/service_order_sheet.h"
#include "repair/records/kivo_contract.h"
#include "repair/repairs/kivo_contract_dialog.h"
#include "repair/repairs/kivo_repair_details.h"
#include "repair/repairs/kivo_repair_screen.h"
#include "repair/repairs/kivo_repair_sections.h"

#include "await_task.h"
#include "fake_backend.h"
#include "kivo_requests.h"
#include "model_tester.h"
#include "office_backend_fixture.h"
#include "sample_office_window.h"
#include "sample_sign_in.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {
const QString repair = QStringLiteral("1003"); // Ana Martins, an iPhone 13

// The contracts as built into the program's resources, so the forms under test are the shipped
// ones. If the resource cannot be opened or read the result is empty, and the tests fail later
// where a form is missing.
KivoContracts shippedContracts()
{
    QFile file(QStringLiteral(":/assets/kivo-contracts.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return readKivoContracts(file.readAll()).value_or(KivoContracts());
}

// The repairs list's row of the repair, as the list hands it over.
Row listRow()
{
    // Two fields are there to tell the sources apart: Descricao differs from the stored
    // "Telemóvel", and Origem_Lista exists in no reply. After the merge the first must have
    // changed and the second must still be there.
    return Row{{QStringLiteral("Reparacao"), repair},
               {QStringLiteral("Entidade"), QStringLiteral("C0001")},
               {QStringLiteral("Nome"), QStringLiteral("Ana Martins")},
               {QStringLiteral("Descricao"), QStringLiteral("da lista")},
               {QStringLiteral("Origem_Lista"), QStringLiteral("só na lista")}};
}

// A window whose navigator holds a page under the repair page, against the sample back end.
struct RepairBench : SampleOfficeWindow
{
    // The blank widget is the route below the repair page. Without it the back arrow would have
    // nothing to return to.
    RepairBench()
    {
        navigator->resetTo(new QWidget);
    }

    // Pushes the page over the blank route and returns while its first read is still running. The
    // task of push() ends with the route, so it is stored rather than awaited; waiting for it here
    // would block until the page closes.
    KivoRepairScreen *open()
    {
        screen = new KivoRepairScreen(service.get(), session, repair, listRow(), shippedContracts());
        attachModelTester(screen->findChild<QTableView *>(QStringLiteral("kivoRepairTable"))->model());
        pushed = std::make_unique<QCoro::Task<RouteResult>>(navigator->push(screen));
        window->show();
        return screen;
    }

    // Unlike operations(), this also finds Lookup requests. Its size serves as a counter: the read
    // on opening is the first, so a reload shows as 2.
    QList<FakeBackend::Request> sent(const QString &operation) const { return kivoRequestsOf(backend, operation); }

    // The repair's own operations, without the value lists the page reads to word its codes.
    QStringList operations() const
    {
        QStringList out;
        for (const FakeBackend::Request &request : backend.requestsFor(QStringLiteral("KIVO"))) {
            if (request.field(QStringLiteral("Operation")) != u"Lookup") {
                out.append(request.field(QStringLiteral("Operation")));
            }
        }
        return out;
    }

    // Answers `operation` with `script`; every other operation goes to the sample back end.
    void script(const QString &operation, std::function<FakeBackend::Reply(const FakeBackend::Request &)> script)
    {
        // The handler outlives this call and therefore copies the operation and the script. What
        // it does not script still gets the sample back end's real answer, so a test can break one
        // operation and keep the page working.
        backend.on(QStringLiteral("JQ"), QStringLiteral("KIVO"), [this, operation, script](const FakeBackend::Request &r) {
            return r.field(QStringLiteral("Operation")) == operation ? script(r) : backend.useSampleBackend().handle(r);
        });
    }

    // Clicks a section's chip and waits for its read. The first wait is needed because the chips
    // are disabled while the page loads, and a click on a disabled button does nothing. A wait
    // that times out marks the test as failed but returns from this helper alone, so the test goes
    // on to its next line.
    void choose(int chip)
    {
        QTRY_VERIFY(!screen->isLoading());
        QTest::mouseClick(find<QPushButton>(QStringLiteral("kivoRepairChip%1").arg(chip)), Qt::LeftButton);
        QTRY_VERIFY(!screen->isLoading());
    }

    // Clicks the middle of the row's first cell. The click goes to the viewport because
    // visualRect() uses its coordinates.
    void clickRow(int row)
    {
        auto *table = find<QTableView>(QStringLiteral("kivoRepairTable"));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
    }

    // Null while no form is open. The tests use that both ways: to wait for a form, and to show
    // that none was opened.
    KivoContractDialog *dialog() const { return window->findChild<KivoContractDialog *>(QStringLiteral("kivoContractDialog")); }

    // Returns once the dialog is gone, so that a later dialog() cannot find the one being closed.
    void cancelDialog()
    {
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("kivoContractCancel")), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
    }

    // Changes the sample data behind the page's back; the page sees it at its next read. The
    // values fill the question marks in order, and a failing statement is named in the test
    // output.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(backend.useSampleBackend().database());
        query.prepare(sql);
        for (const QVariant &value : values) {
            query.addBindValue(value);
        }
        QVERIFY2(query.exec(), qPrintable(sql));
    }

    // Looks through the whole window and gives null when nothing has that name.
    template <typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }

    // Turns null when the navigator deletes the page, for instance after the back arrow.
    QPointer<KivoRepairScreen> screen;
    // Keeps the task of push() for as long as the bench lives, whether or not the page was closed.
    std::unique_ptr<QCoro::Task<RouteResult>> pushed;
};

// A refusal inside an ordinary reply: one row marked with Erro, whose Erro_Texto the page is
// expected to show. It differs from the bare status 500 used for the lookup test, which has no
// text.
FakeBackend::Reply repairErrorRow(const QString &text)
{
    return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Erro"), QStringLiteral("1")},
                                                {QStringLiteral("Erro_Texto"), text},
                                                {QStringLiteral("Codigo_Erro"), QStringLiteral("Erro_Teste")}}});
}

// The captions in the order of the blocks, without their values, so that a test can ask what is
// shown at all.
QStringList captions(const KivoRepairDetails *details)
{
    QStringList out;
    for (const auto &[caption, value] : details->blocks()) {
        out.append(caption);
    }
    return out;
}

// Stands in for the print preview. The co_return makes it a coroutine that is finished at once,
// which leaves the hook that calls it an ordinary function that records its argument and returns a
// task.
QCoro::Task<void> noPreview()
{
    co_return;
}

// The headings as displayed, from left to right, so a comparison checks the order of the columns
// too.
QStringList headings(const QTableView *table)
{
    QStringList out;
    for (int c = 0; c < table->model()->columnCount(); ++c) {
        out.append(table->model()->headerData(c, Qt::Horizontal).toString());
    }
    return out;
}
} // namespace

class TestKivoRepairScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test, so that every bench finds the trust in place.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // Visits the sections one after another and then looks at what was sent, leaving the Lookup
    // requests aside.
    void everyReadSendsTheIdentifiersAlone()
    {
        RepairBench bench;
        bench.open();
        // Chip 1 is left out since it opens the service order, which has its own tests. Ending on
        // chip 0 shows that returning to the general data reads it again.
        for (int chip : {2, 3, 4, 5, 6, 7, 0}) {
            bench.choose(chip);
        }
        // The first "Read" comes from opening the page. The others follow the chips in turn: 2
        // gives Credential.Query, 3 Action.Query, 4 Product.Query, 5 Service.Query, 6
        // Variable.Query, 7 File.Query and 0 "Read".
        const QStringList expected{"Read", "Credential.Query", "Action.Query", "Product.Query", "Service.Query",
                                   "Variable.Query", "File.Query", "Read"};
        QCOMPARE(bench.operations(), expected);
        for (const FakeBackend::Request &request : bench.backend.requestsFor(QStringLiteral("KIVO"))) {
            if (request.field(QStringLiteral("Operation")) == u"Lookup") {
                continue;
            }
            QStringList names;
            for (const SoapNode &field : request.job.children) {
                names.append(field.name);
            }
            // The complete list of names is compared, so an additional field fails the test just
            // as a missing one does. None of the list row's other fields, such as Nome or
            // Descricao, may slip into a read.
            QCOMPARE(names, (QStringList{"Action", "Version", "Operation", "Reparacao", "KIVO", "Entidade"}));
            QCOMPARE(request.field(QStringLiteral("Reparacao")), repair);
            QCOMPARE(request.field(QStringLiteral("KIVO")), repair);
            // The customer goes out as "-1" although the list row carries C0001.
            QCOMPARE(request.field(QStringLiteral("Entidade")), QStringLiteral("-1"));
        }
        QCOMPARE(bench.find<PageBar>(QStringLiteral("kivoRepairBar"))->title(), QStringLiteral("Reparação 1003"));
    }

    // Coded values read as their lists word them; a list that cannot be read leaves the code.
    void codedValuesShowTheirDescriptions()
    {
        RepairBench bench;
        // One list fails with status 500 and the others are answered as usual, which puts a worded
        // value and a bare code side by side on the same page.
        bench.script(QStringLiteral("Lookup"), [&bench](const FakeBackend::Request &r) {
            if (r.field(QStringLiteral("Lookup")) == u"Condicao") {
                return FakeBackend::Reply{500, QByteArray(), "text/plain"};
            }
            return bench.backend.useSampleBackend().handle(r);
        });
        KivoRepairScreen *screen = bench.open();
        QTRY_VERIFY(!screen->isLoading());
        auto *details = bench.find<KivoRepairDetails>(QStringLiteral("kivoRepairDetails"));
        // Finds a value by the caption shown above it, and gives an empty text when no block has
        // that caption.
        const auto valueOf = [details](const QString &caption) {
            for (const auto &[shown, value] : details->blocks()) {
                if (shown == caption) {
                    return value;
                }
            }
            return QString();
        };
        // The descriptions come in replies of their own after the page has stopped loading, so the
        // code can be on screen for a moment first.
        QTRY_COMPARE(valueOf(QStringLiteral("Prazo de serviço")), QStringLiteral("Normal (3 dias úteis)"));
        // The exact wording is left open: the value must no longer be the code ENT, and must not
        // be blank either.
        QTRY_VERIFY(valueOf(QStringLiteral("Estado")) != QStringLiteral("ENT") && !valueOf(QStringLiteral("Estado")).isEmpty());
        // Each list of a value the repair has, once: the state, the service term, the condition.
        const auto listsAsked = [&bench] {
            QStringList lists;
            for (const FakeBackend::Request &request : bench.sent(QStringLiteral("Lookup"))) {
                lists.append(request.field(QStringLiteral("Lookup")));
            }
            return lists;
        };
        QTRY_COMPARE(listsAsked(), (QStringList{"Estado", "SLA", "Condicao"}));
        // A refused list changes nothing on screen, so there is no condition to wait for. Without
        // the pause the code RIS could be checked before the refusal had arrived, and the check
        // would show nothing.
        QTest::qWait(50); // the refused list's reply
        QCOMPARE(valueOf(QStringLiteral("Condição do equipamento")), QStringLiteral("RIS"));
        // A list that cannot be read is no failure of the page, so no error text appears.
        QVERIFY(!screen->errorText());
        // Asked once per page: a second read of the data asks no list again.
        const qsizetype lookups = bench.sent(QStringLiteral("Lookup")).size();
        QTest::mouseClick(bench.find<QToolButton>(QStringLiteral("kivoRepairRefresh")), Qt::LeftButton);
        QTRY_COMPARE(bench.sent(QStringLiteral("Read")).size(), 2);
        QTRY_VERIFY(!screen->isLoading());
        // The count stays at three. The refused list is not asked for again either.
        QCOMPARE(bench.sent(QStringLiteral("Lookup")).size(), lookups);
        QCOMPARE(valueOf(QStringLiteral("Prazo de serviço")), QStringLiteral("Normal (3 dias úteis)"));
    }

    // Three sources are kept apart here: the list's row, the row that was read, and the header
    // made of both. The details show the read row, while the header keeps fields that only the
    // list had.
    void readRowMergesOverTheHeaderAndAnEmptyReadKeepsIt()
    {
        RepairBench bench;
        KivoRepairScreen *screen = bench.open();
        QTRY_VERIFY(!screen->isLoading());
        const Row header = screen->header();
        QCOMPARE(header.value(QStringLiteral("Descricao")), QStringLiteral("Telemóvel")); // the read wins
        QCOMPARE(header.value(QStringLiteral("Origem_Lista")), QStringLiteral("só na lista"));
        QCOMPARE(header.value(QStringLiteral("Observacoes")), QStringLiteral("Ecrã partido."));
        auto *details = bench.find<KivoRepairDetails>(QStringLiteral("kivoRepairDetails"));
        QVERIFY(captions(details).contains(QStringLiteral("Data de entrada")));
        QVERIFY(!captions(details).contains(QStringLiteral("Origem Lista"))); // the details show the read row

        // From here on a read succeeds but brings no rows, which is neither a failure nor a set of
        // empty fields.
        bench.script(QStringLiteral("Read"), [](const FakeBackend::Request &) { return OfficeBackendFixture::rowsReply({}); });
        QTest::mouseClick(bench.find<QToolButton>(QStringLiteral("kivoRepairRefresh")), Qt::LeftButton);
        QTRY_COMPARE(bench.sent(QStringLiteral("Read")).size(), 2);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->rows().isEmpty());
        // The empty reply must not wipe the header, since the forms are filled from it. The rows
        // and the details do follow the reply and become empty.
        QCOMPARE(screen->header(), header);
        QVERIFY(details->blocks().isEmpty());
    }

    // Hiding takes place in the display alone: rows() still has the fields, the captions and the
    // headings do not.
    void passwordsAndUserIdsNeverShow()
    {
        RepairBench bench;
        KivoRepairScreen *screen = bench.open();
        QTRY_VERIFY(!screen->isLoading());
        // The sample back end sends them; the page keeps them out of sight.
        QVERIFY(screen->rows().constFirst().contains(QStringLiteral("Senha")));
        QVERIFY(screen->rows().constFirst().contains(QStringLiteral("UserID")));
        const QStringList shown = captions(bench.find<KivoRepairDetails>(QStringLiteral("kivoRepairDetails")));
        // These three keys may not turn up as captions among the details.
        for (const char *hidden : {"Senha", "UserID", "Empresa"}) {
            QVERIFY2(!shown.contains(QLatin1String(hidden)), hidden);
        }
        bench.choose(2);
        // Checked first, for if the credential row had no password the missing column below would
        // prove nothing.
        QVERIFY(screen->rows().constFirst().contains(QStringLiteral("Senha")));
        const QStringList columns = headings(bench.find<QTableView>(QStringLiteral("kivoRepairTable")));
        QCOMPARE(columns.constFirst(), QStringLiteral("Serviço"));
        QVERIFY(!columns.contains(QStringLiteral("Senha")));
    }

    // The table's columns are the union of the keys of all rows, in the order in which the keys
    // first appear.
    void aKeyOnlyInALaterRowAddsTheLastColumn()
    {
        RepairBench bench;
        // Clears the sample's own file lines, so that the two inserted next are the only ones and
        // their keys are known exactly.
        bench.exec(QStringLiteral("DELETE FROM kivo_repair_lines WHERE repair = ? AND section = 'file'"), {repair});
        // The fields column holds a JSON array of name and value pairs, which keeps the order of
        // the names. The bound values alternate between the repair and the fields of one line.
        bench.exec(QStringLiteral("INSERT INTO kivo_repair_lines (company, repair, section, line, fields) VALUES "
                                  "('x', ?, 'file', 1, ?), ('x', ?, 'file', 2, ?)"),
                   {repair, QStringLiteral("[[\"Ficheiro\",\"a.jpg\"],[\"Tipo\",\"Foto\"]]"), repair,
                    QStringLiteral("[[\"Ficheiro\",\"b.pdf\"],[\"Password\",\"x\"],[\"Origem_Envio\",\"Email\"]]")});
        KivoRepairScreen *screen = bench.open();
        bench.choose(7);
        QCOMPARE(screen->rows().size(), 2);
        auto *table = bench.find<QTableView>(QStringLiteral("kivoRepairTable"));
        // The first row gives Ficheiro and Tipo. The second adds Password, which is hidden, and
        // Origem_Envio, which becomes the third column with its underscore shown as a space.
        QCOMPARE(headings(table), (QStringList{"Ficheiro", "Tipo", "Origem Envio"}));
        // A row without a column's key has a blank cell there: the first row has no Origem_Envio
        // and the second no Tipo.
        QCOMPARE(table->model()->index(0, 2).data().toString(), QString());
        QCOMPARE(table->model()->index(1, 1).data().toString(), QString());
        QCOMPARE(table->model()->index(1, 2).data().toString(), QStringLiteral("Email"));

        // With the last lines gone, a refresh has to replace the table by the empty text.
        bench.exec(QStringLiteral("DELETE FROM kivo_repair_lines WHERE repair = ? AND section = 'file'"), {repair});
        QTest::mouseClick(bench.find<QToolButton>(QStringLiteral("kivoRepairRefresh")), Qt::LeftButton);
        QTRY_VERIFY(bench.find<QLabel>(QStringLiteral("kivoRepairEmpty"))->isVisible());
        QCOMPARE(bench.find<QLabel>(QStringLiteral("kivoRepairEmpty"))->text(), QStringLiteral("Sem registos."));
    }

    // Product rows and action rows look alike in the table, but a click opens a form on the latter
    // alone. The form starts from the header with the clicked row laid over it.
    void onlyActionRowsOpenAFormThatCarriesTheRowOverTheHeader()
    {
        RepairBench bench;
        KivoRepairScreen *screen = bench.open();
        bench.choose(4);
        // Makes sure that there is a row to click; on an empty table the absence of a form would
        // mean nothing.
        QVERIFY(bench.find<QTableView>(QStringLiteral("kivoRepairTable"))->model()->rowCount() > 0);
        bench.clickRow(0);
        QVERIFY(!bench.dialog()); // a form opens at once when it opens at all

        bench.choose(3);
        // Taken before the form opens, so that the reload after it shows as one more, whatever was
        // sent until then.
        const int reads = bench.sent(QStringLiteral("Action.Query")).size();
        bench.clickRow(1);
        QTRY_VERIFY(bench.dialog());
        QCOMPARE(bench.dialog()->windowTitle(), QStringLiteral("Alterar ação"));
        // The header has a Descricao of its own, "Telemóvel". Finding "Diagnóstico" shows that the
        // row wins where both have the key, while Reparacao still names the repair.
        const Row values = bench.dialog()->values();
        QCOMPARE(values.value(QStringLiteral("Accao")), QStringLiteral("2"));
        QCOMPARE(values.value(QStringLiteral("Descricao")), QStringLiteral("Diagnóstico")); // the row over the header
        QCOMPARE(values.value(QStringLiteral("Reparacao")), repair);
        bench.cancelDialog();
        // The form was cancelled, and the section is read again all the same. The page stays on
        // that section and does not fall back to the general data.
        QTRY_COMPARE(bench.sent(QStringLiteral("Action.Query")).size(), reads + 1);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->chip(), 3);
    }

    // The reads send "-1" as Entidade, but a change has to carry the repair's real customer. This
    // checks that the form gets the stored one.
    void updateFormOpensWithTheReadRowAndTheIdentifiersLast()
    {
        RepairBench bench;
        KivoRepairScreen *screen = bench.open();
        QTRY_VERIFY(!screen->isLoading());
        // One button serves all sections and changes its text with the chip: "Alterar" for the
        // general data here, "Adicionar linha" for the products.
        auto *change = bench.find<QPushButton>(QStringLiteral("kivoRepairSectionButton"));
        QCOMPARE(change->text(), QStringLiteral("Alterar"));
        QTest::mouseClick(change, Qt::LeftButton);
        QTRY_VERIFY(bench.dialog());
        QCOMPARE(bench.dialog()->windowTitle(), QStringLiteral("Alterar reparação"));
        const Row values = bench.dialog()->values();
        QCOMPARE(values.value(QStringLiteral("Descricao")), QStringLiteral("Telemóvel"));
        QCOMPARE(values.value(QStringLiteral("Observacoes")), QStringLiteral("Ecrã partido."));
        // The repair's own customer, as read: a change never asks for it again.
        const QString customer = screen->rows().value(0).value(QStringLiteral("Entidade"));
        // Guards the comparison after it: a blank or "-1" in the read row would otherwise match a
        // wrong value in the form.
        QVERIFY(!customer.isEmpty() && customer != u"-1");
        QCOMPARE(values.value(QStringLiteral("Entidade")), customer);
        QCOMPARE(values.value(QStringLiteral("KIVO")), repair);
        // The identifier has no line of its own in the form, so the user cannot alter which repair
        // is changed.
        QVERIFY(!bench.dialog()->findChild<QLineEdit *>(QStringLiteral("kivoField_Reparacao")));
        // The form reads the repair as stored when it opens, with the stamp a change carries.
        QTRY_VERIFY(!bench.dialog()->isSaving());
        QCOMPARE(bench.dialog()->values().value(QStringLiteral("Observacoes")), QStringLiteral("Ecrã partido."));
        bench.cancelDialog();
        // Three reads in all: one when the page opened, one by the form itself, and one after it
        // was cancelled. No Update was sent.
        QTRY_COMPARE(bench.sent(QStringLiteral("Read")).size(), 3);
        QVERIFY(bench.sent(QStringLiteral("Update")).isEmpty());
    }

    // Adds a product line by its form and follows it through Line.Create and the second
    // Product.Query into the table.
    void addedLineShowsAfterTheReload()
    {
        RepairBench bench;
        KivoRepairScreen *screen = bench.open();
        bench.choose(4);
        // The sample's own number of lines is not fixed in the test; only the difference of one
        // counts.
        const qsizetype before = screen->rows().size();
        auto *button = bench.find<QPushButton>(QStringLiteral("kivoRepairSectionButton"));
        QCOMPARE(button->text(), QStringLiteral("Adicionar linha"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(bench.dialog());
        // Just the article code and the quantity are typed. The description checked at the end,
        // "Capa de silicone", is not typed, so it shows that the stored line was read back.
        QTest::keyClicks(bench.dialog()->findChild<QLineEdit *>(QStringLiteral("kivoField_Artigo")), QStringLiteral("CAP-SIL"));
        QTest::keyClicks(bench.dialog()->findChild<QLineEdit *>(QStringLiteral("kivoField_Quantidade")), QStringLiteral("2"));
        QTest::mouseClick(bench.dialog()->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        QTRY_COMPARE(bench.sent(QStringLiteral("Line.Create")).size(), 1);
        // The user never enters the repair's number; the form takes it from the page.
        QCOMPARE(bench.sent(QStringLiteral("Line.Create")).constFirst().field(QStringLiteral("Reparacao")), repair);
        QTRY_COMPARE(bench.sent(QStringLiteral("Product.Query")).size(), 2);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->rows().size(), before + 1);
        QCOMPARE(screen->rows().constLast().value(QStringLiteral("Descricao_Linha")), QStringLiteral("Capa de silicone"));
    }

    // While the first read runs, the refresh button and the chips are disabled but the commands
    // menu is not. One of its commands is then carried out to see its effect in the header and
    // among the actions.
    void commandsMenuStaysEnabledAndItsFormReloads()
    {
        RepairBench bench;
        KivoRepairScreen *screen = bench.open();
        auto *commands = bench.find<QToolButton>(QStringLiteral("kivoRepairCommands"));
        // No events have been handled since open(), so the first reply cannot have arrived and the
        // page is sure to be loading still.
        QVERIFY(screen->isLoading());
        QVERIFY(commands->isEnabled());
        QVERIFY(!bench.find<QToolButton>(QStringLiteral("kivoRepairRefresh"))->isEnabled());
        QVERIFY(!bench.find<QPushButton>(QStringLiteral("kivoRepairChip3"))->isEnabled());
        QTRY_VERIFY(!screen->isLoading());
        QStringList entries;
        for (QAction *action : commands->menu()->actions()) {
            entries.append(action->text());
        }
        // The order matters to the tests too, which trigger the commands by position: 0 creates a
        // document and 1 moves the repair.
        QCOMPARE(entries, (QStringList{"Criar documento", "Mover reparação", "Passar reparação", "Enviar email"}));
        commands->menu()->actions().at(1)->trigger();
        QTRY_VERIFY(bench.dialog());
        QCOMPARE(bench.dialog()->windowTitle(), QStringLiteral("Mover reparação"));
        auto *state = bench.dialog()->findChild<QComboBox *>(QStringLiteral("kivoField_Estado"));
        // The states come with a reply of their own, and REP can be looked up only after they have
        // arrived.
        QTRY_VERIFY(state->count() > 0);
        const int repairing = state->findData(QStringLiteral("REP"));
        state->setCurrentIndex(repairing);
        // Qt does not emit activated() for a change made from code, so it is emitted here as a
        // user's choice would.
        Q_EMIT state->activated(repairing);
        QTest::mouseClick(bench.dialog()->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        QTRY_COMPARE(bench.sent(QStringLiteral("Read")).size(), 2);
        QTRY_VERIFY(!screen->isLoading());
        // The new state is seen without touching the page, because the form's end led to another
        // read.
        QCOMPARE(screen->header().value(QStringLiteral("Descricao_Estado")), QStringLiteral("Em reparação"));
        // The move also leaves a trace: the last action row names the state the repair went to.
        bench.choose(3);
        QCOMPARE(screen->rows().constLast().value(QStringLiteral("Descricao")), QStringLiteral("Movida para Em reparação"));
    }

    // The service order takes the page's place while it is open, and its own back button returns
    // to the general data rather than closing the page.
    void serviceOrderAndBackReadsTheGeneralDataAgain()
    {
        RepairBench bench;
        KivoRepairScreen *screen = bench.open();
        bench.choose(1);
        // The sheet reads its order by itself, separately from the sections' reads.
        QTRY_COMPARE(bench.sent(QStringLiteral("Order.Read")).size(), 1);
        auto *back = bench.find<QPushButton>(QStringLiteral("serviceOrderBack"));
        QVERIFY(back->isVisible());
        QTRY_VERIFY(back->isEnabled()); // the sheet has read its order
        QVERIFY(!bench.find<QToolButton>(QStringLiteral("kivoRepairCommands"))->isVisible());
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->chip(), 0);
        // The last "Read" is the point of the test: coming back does not reuse the data from
        // before the order was opened.
        QCOMPARE(bench.operations(), (QStringList{"Read", "Order.Read", "Read"}));
        QVERIFY(bench.find<KivoRepairDetails>(QStringLiteral("kivoRepairDetails"))->isVisible());
    }

    // Leaving the sheet with unsaved edits is tried twice, once for each answer. Keeping must
    // leave everything as it was; discarding must change the section without saving.
    void anotherSectionAsksBeforeTheOrderSheetsEditsAreLost()
    {
        RepairBench bench;
        KivoRepairScreen *screen = bench.open();
        bench.choose(KivoRepairSections::order);
        auto *back = bench.find<QPushButton>(QStringLiteral("serviceOrderBack"));
        QTRY_VERIFY(back->isEnabled()); // the sheet has read its order
        auto *order = bench.find<ServiceOrderScreen>(QStringLiteral("serviceOrderScreen"));
        // A text that differs from the one read gives the sheet an unsaved edit, without which
        // leaving would not ask.
        order->sheet()->edits.value(QStringLiteral("Marca"))->setText(QStringLiteral("Outra"));
        auto *credentials = bench.find<QPushButton>(QStringLiteral("kivoRepairChip%1").arg(KivoRepairSections::credentials));
        // Waits for the question, checks its text and clicks the button with the given object
        // name. The mouse click that raises the question returns while it is still open, so the
        // test can answer it from here.
        const auto answer = [order](const char *button) {
            QTRY_VERIFY(order->guard()->question());
            QCOMPARE(order->guard()->question()->text(), UnsavedEditsGuard::questionText);
            order->guard()->question()->findChild<QPushButton *>(QLatin1String(button))->click();
        };

        QTest::mouseClick(credentials, Qt::LeftButton);
        answer("unsavedEditsKeep");
        // After "keep" there is no change to wait for, so pending events are handled once to let
        // the page finish with the answer.
        QCoreApplication::processEvents();
        QCOMPARE(screen->chip(), int(KivoRepairSections::order));
        // The chip that was clicked may not stay marked as chosen, since its section did not open.
        QVERIFY(!credentials->isChecked());
        QVERIFY(back->isVisible());
        QCOMPARE(order->sheet()->edits.value(QStringLiteral("Marca"))->text(), QStringLiteral("Outra"));

        // The edit is still there, so the same click asks again.
        QTest::mouseClick(credentials, Qt::LeftButton);
        answer("unsavedEditsDiscard");
        QTRY_COMPARE(screen->chip(), int(KivoRepairSections::credentials));
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(credentials->isChecked());
        // Discarding is not a silent save: no Order.Save went out at any time.
        QVERIFY(bench.sent(QStringLiteral("Order.Save")).isEmpty());
    }

    // Two reads of the same section overlap and the older one is answered last, after the newer
    // has been applied.
    void onlyTheNewerOfTwoReadsApplies()
    {
        RepairBench bench;
        KivoRepairScreen *screen = bench.open();
        QTRY_VERIFY(!screen->isLoading());
        // Holds the first read after this point and lets the following ones through to the sample
        // back end.
        bool holdNext = true;
        bench.script(QStringLiteral("Read"), [&](const FakeBackend::Request &request) {
            if (holdNext) {
                holdNext = false;
                FakeBackend::Reply reply;
                reply.hold = true;
                return reply;
            }
            return bench.backend.useSampleBackend().handle(request);
        });
        // The task is kept so that the test can wait until the older read has dealt with its late
        // reply.
        QCoro::Task<void> older = screen->reload();
        // The older read has to be held before the newer one starts; otherwise the newer could
        // reach the back end first and be held in its place.
        QTRY_COMPARE(bench.backend.heldCount(), 1);
        TaskRunner::run(screen, screen->reload());
        // The read from opening, the held one and the newer one. Loading ends with the newer,
        // although the older is still waiting.
        QTRY_COMPARE(bench.sent(QStringLiteral("Read")).size(), 3);
        QTRY_VERIFY(!screen->isLoading());
        // The older reply comes last: neither its rows nor its header fields apply.
        bench.backend.releaseHeld(OfficeBackendFixture::rowsReply(
            {Row{{QStringLiteral("Descricao"), QStringLiteral("tardia")}, {QStringLiteral("Tarde"), QStringLiteral("1")}}}));
        // Only after this has the late reply been handled, so the checks below cannot pass merely
        // by being early.
        QVERIFY(awaitTask(std::move(older)).ok());
        QVERIFY(!screen->isLoading());
        QCOMPARE(screen->header().value(QStringLiteral("Descricao")), QStringLiteral("Telemóvel"));
        // "Tarde" occurs in the late reply alone. A merge of just its header fields would
        // therefore show here even if the rows were left alone.
        QVERIFY(!screen->header().contains(QStringLiteral("Tarde")));
        QCOMPARE(screen->rows().constFirst().value(QStringLiteral("Descricao")), QStringLiteral("Telemóvel"));
    }

    // A refresh that fails must not empty a section that was already on screen.
    void failedReadShowsItsTextAndKeepsTheRows()
    {
        RepairBench bench;
        KivoRepairScreen *screen = bench.open();
        bench.choose(2);
        // A copy from before the failure, known not to be empty, so that equal rows afterwards
        // mean that something was kept.
        const Rows rows = screen->rows();
        QVERIFY(!rows.isEmpty());
        bench.script(QStringLiteral("Credential.Query"),
                     [](const FakeBackend::Request &) { return repairErrorRow(QStringLiteral("Base indisponível.")); });
        QTest::mouseClick(bench.find<QToolButton>(QStringLiteral("kivoRepairRefresh")), Qt::LeftButton);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->errorText(), std::optional<QString>(QStringLiteral("Base indisponível.")));
        auto *error = bench.find<QLabel>(QStringLiteral("kivoRepairError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Base indisponível."));
        QCOMPARE(screen->rows(), rows);
        // The table is checked as well as the rows, since the two could part when an error is
        // shown.
        QCOMPARE(bench.find<QTableView>(QStringLiteral("kivoRepairTable"))->model()->rowCount(), rows.size());
    }

    // Follows an issued document from the form to the preview hook and to the line that names it,
    // and compares both with what the database holds.
    void anIssuedDocumentIsNamedAndShown()
    {
        RepairBench bench;
        // The hooks are shared by the whole program, so the present ones are copied and put back
        // when the test ends.
        const WorkspaceExtensions saved = workspaceExtensions();
        QList<Row> shown;
        // Takes the place of the preview and notes the descriptor it was called with. Without the
        // replacement the test would open the program's own hook, if one is set.
        workspaceExtensions().openDocumentPrint = [&shown](QWidget *, Row descriptor, WorkspaceExtensions::PrintLookup) {
            shown.append(descriptor);
            return noPreview();
        };
        // Restores the hooks on every way out, including the early return of a failed check. It is
        // declared after the list, so it runs before the list is destroyed and no hook is left
        // referring to it.
        const auto restore = qScopeGuard([saved] { workspaceExtensions() = saved; });
        KivoRepairScreen *screen = bench.open();
        QTRY_VERIFY(!screen->isLoading());
        auto *commands = bench.find<QToolButton>(QStringLiteral("kivoRepairCommands"));
        commands->menu()->actions().at(0)->trigger();
        QTRY_VERIFY(bench.dialog());
        QCOMPARE(bench.dialog()->windowTitle(), QStringLiteral("Criar documento"));
        auto *series = bench.dialog()->findChild<QComboBox *>(QStringLiteral("kivoField_Serie_Documento"));
        QVERIFY(series);
        // Nothing is chosen by the test: the form selects a series itself once the list has
        // arrived, and saving depends on that.
        QTRY_VERIFY(series->currentIndex() >= 0);
        QTest::mouseClick(bench.dialog()->findChild<QPushButton *>(QStringLiteral("kivoContractSave")), Qt::LeftButton);
        QTRY_COMPARE(shown.size(), 1);

        // The expected id and name are read from the stored document, so the test does not assume
        // a number. The name is put together as type, blank, series, slash and number: FT, A and 5
        // would give "FT A/5".
        QSqlQuery query(bench.backend.useSampleBackend().database());
        // The repair is found by a piece of the record's JSON text, which matches only when no
        // blank stands around the colon.
        QVERIFY(query.exec(QStringLiteral("SELECT id, document_type || ' ' || series || '/' || number FROM office_documents "
                                          "WHERE company = 'x' AND record LIKE '%\"Reparacao\":\"1003\"%'")));
        QVERIFY(query.next());
        const QString id = query.value(0).toString();
        const QString visible = query.value(1).toString();
        QVERIFY(!query.next()); // one document
        // The preview is asked for the stored document's id, while the line on the page names it
        // by its visible number.
        QCOMPARE(shown.constFirst().value(QStringLiteral("Documento")), id);
        auto *done = bench.find<QLabel>(QStringLiteral("kivoRepairDone"));
        QTRY_VERIFY(done->isVisible());
        QCOMPARE(done->text(), QStringLiteral("Documento %1 emitido.").arg(visible));
    }

    // The sample company has series B for simplified invoices only: an invoice made from a
    // repair is offered its own series, never B.
    void aDocumentFromARepairIsOfferedOnlyItsTypesSeries()
    {
        RepairBench bench;
        KivoRepairScreen *screen = bench.open();
        QTRY_VERIFY(!screen->isLoading());
        // Position 0 in the menu is "Criar documento".
        bench.find<QToolButton>(QStringLiteral("kivoRepairCommands"))->menu()->actions().at(0)->trigger();
        QTRY_VERIFY(bench.dialog());
        auto *series = bench.dialog()->findChild<QComboBox *>(QStringLiteral("kivoField_Serie_Documento"));
        QTRY_VERIFY(series->currentIndex() >= 0);
        // The form starts with the type FT, and the series offered are checked against that type
        // first.
        QCOMPARE(bench.dialog()->values().value(QStringLiteral("Tipo_Documento")), QStringLiteral("FT"));
        QStringList codes;
        // Each entry carries the bare series code as its data and a longer text for display. The
        // text must mention FT for every entry, and the codes must include A but not B.
        for (int i = 0; i < series->count(); ++i) {
            codes.append(series->itemData(i).toString());
            QVERIFY2(series->itemText(i).contains(QStringLiteral("FT")), qPrintable(series->itemText(i)));
        }
        QVERIFY(codes.contains(QStringLiteral("A")));
        QVERIFY2(!codes.contains(QStringLiteral("B")), qPrintable(codes.join(u',')));

        auto *type = bench.dialog()->findChild<QComboBox *>(QStringLiteral("kivoField_Tipo_Documento"));
        const int simplified = type->findData(QStringLiteral("FS"));
        QVERIFY(simplified >= 0);
        type->setCurrentIndex(simplified);
        // Emitted by hand because setCurrentIndex() does not do so. The check after it does not
        // wait, so the list of series has to follow the type within this very call.
        Q_EMIT type->activated(simplified);
        // Shows that B was missing above because of the type, and not because the sample company
        // lacks it.
        QVERIFY(series->findData(QStringLiteral("B")) >= 0);
    }

    void backArrowClosesThePage()
    {
        RepairBench bench;
        bench.open();
        // The blank route and the repair page above it.
        QCOMPARE(bench.navigator->routeCount(), 2);
        QTest::mouseClick(bench.find<PageBar>(QStringLiteral("kivoRepairBar"))->backButton(), Qt::LeftButton);
        // Closing the page removes its own route and leaves the one below.
        QTRY_COMPARE(bench.navigator->routeCount(), 1);
    }
};

QTEST_MAIN(TestKivoRepairScreen)
#include "tst_kivo_repair_screen.moc"
