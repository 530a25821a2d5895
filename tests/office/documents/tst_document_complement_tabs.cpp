// The complementary tabs of an existing document on the sample back end: the strip, the
// forms whose fields the save sends, the tax and import tables, the map and "AGORA".
#include "controls/entity_google_map.h"
#include "office/documents/editor/document_action_bar.h"
#include "office/documents/editor/sections/document_addresses_section.h"
#include "office/documents/editor/sections/document_complement_panels.h"
#include "office/documents/editor/sections/document_complement_tabs.h"
#include "office/documents/editor/sections/document_complement_view.h"
#include "office/documents/editor/document_form_dialog.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/sections/document_imports_section.h"
#include "office/documents/editor/sections/document_map_section.h"
#include "office/documents/editor/sections/document_section_model.h"
#include "office/documents/editor/sections/document_taxes_section.h"
#include "office/documents/editor/document_top_tabs.h"
#include "platform/seams.h"
#include "platform/ui/task_runner.h"

#include "document_editor_fixture.h"
#include "model_tester.h"
#include "office_backend_fixture.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Reads the literal as UTF-8, so an accented text such as "Retenção" compares equal to what the
// models and widgets show.
QString complementN(const char *text)
{
    return QString::fromUtf8(text);
}

// The host's save of an existing document: the update, then the saved document read back
// over what was sent.
QCoro::Task<Row> complementHostSave(WorkspaceEditorCallbacks callbacks, Row fields)
{
    // Callbacks and fields come in by value, so the coroutine keeps its own copies across both
    // waits, even when the caller's are gone.
    const QString number = fields.value(complementN("Documento"));
    const QString update = complementN("Document.Update");
    const Rows reply = co_await callbacks.execute(update, number, fields);
    Row merged = fields;
    const QString read = complementN("Document.Read");
    // The number to read comes from the update's reply; when the reply has no row or no
    // "Documento", the number that was sent is used instead.
    const Rows saved = co_await callbacks.lookup(read, reply.value(0).value(complementN("Documento"), number));
    // What was read wins over what was sent, key by key. A field that the read does not return
    // keeps its sent value, and an empty read leaves the sent row as it was.
    for (const Row::Entry &entry : saved.value(0)) {
        merged.insert(entry.first, entry.second);
    }
    co_return merged;
}

// Local day and time as microseconds since the epoch, the unit the test clock returns: one second
// is 1 000 ms, so 1 000 000 here.
qint64 complementMicros(const QDate &day, const QTime &time)
{
    return QDateTime(day, time).toMSecsSinceEpoch() * 1000;
}
} // namespace

// Each test starts from a new fixture and, in nearly all cases, from opened(), which waits for the
// first reads and goes to the wanted tab. Replies that a test replaces or holds from the start are
// set before the dialog exists, because the document's lists are read as it opens. Widgets are
// found by object name, so renaming one in the editor breaks the lookups here.
class TestDocumentComplementTabs : public QObject
{
    Q_OBJECT

private:
    // Made in init() and dropped in cleanup(). The dialogs are locals of the tests, so they are
    // gone before the fixture whose callbacks they use.
    std::unique_ptr<DocumentEditorFixture> m_fx;

    // The fixture's callbacks with a save that behaves like the host's: an update followed by a
    // read.
    WorkspaceEditorCallbacks saving()
    {
        WorkspaceEditorCallbacks callbacks = m_fx->callbacks();
        // Copied before saveDocument is replaced, so the lambda holds the plain execute and lookup
        // and not a callback set that contains itself.
        const WorkspaceEditorCallbacks inner = callbacks;
        callbacks.saveDocument = [inner](Row fields) { return complementHostSave(inner, std::move(fields)); };
        return callbacks;
    }

    // Document `number` opened and every first read answered, on its complementary view at `tab`.
    std::unique_ptr<DocumentFormDialog> opened(const QString &number, int tab = DocumentTopTabs::complementKey)
    {
        auto dialog = std::make_unique<DocumentFormDialog>(m_fx->openedRow(number), false, saving());
        DocumentFormDialogState *state = dialog->state();
        // The spies are attached before the dialog is shown, so the answers that arrive while it
        // opens are counted.
        QSignalSpy sections(state, &DocumentFormDialogState::sectionChanged);
        QSignalSpy errors(state, &DocumentFormDialogState::errorsChanged);
        QSignalSpy addresses(state, &DocumentFormDialogState::addressesChanged);
        dialog->resize(1300, 900);
        dialog->show();
        // Every list once, and the taxes again after the document is read.
        const qsizetype reads = DocumentFormSections::sectionActions().size() + 1;
        // Section and error signals are added together, so a read that fails counts as answered
        // too and does not hold the wait until its timeout. With N section actions, N + 1 signals
        // are needed.
        const bool settled = KivoTest::waitFor([&] {
            return state->lookups().loaded() && !addresses.isEmpty() && sections.size() + errors.size() >= reads;
        });
        // A timeout only warns: the helper still returns the dialog, and the test's own checks
        // decide whether it fails.
        if (!settled) {
            qWarning("the document was not read");
        }
        // The complementary view has to be showing before complementView() can find it, so this
        // click comes before the one on the inner strip.
        QTest::mouseClick(dialog->actionBar()->tabs()->tab(DocumentTopTabs::complementKey), Qt::LeftButton);
        // With the default argument the strip is not touched and stays on the tab it starts with,
        // DADOS (key 2).
        if (tab != DocumentTopTabs::complementKey) {
            QTest::mouseClick(complementView(*dialog)->tabs()->button(tab), Qt::LeftButton);
        }
        // Attached after the clicks, so the models of the tab just chosen can be found as well.
        attachModelTesters<DocumentSectionModel>(dialog.get());
        return dialog;
    }

    // The actions sent since the last clear, up to a read started now as a marker: whatever
    // was sent before it has arrived by the time it does.
    QStringList sentUpToMarker(DocumentFormDialogState *state)
    {
        // Callers clear the recorded requests first: the wait ends at any request with the
        // marker's name, so an older one would end it too early. When nothing else was sent, the
        // result is the marker alone.
        const QString marker = complementN("Document.Seal.Query");
        TaskRunner::run(state, state->sections().loadSection(marker));
        if (!KivoTest::waitFor([this, &marker] { return !m_fx->backend.requestsFor(marker).isEmpty(); })) {
            qWarning("the marker read was not sent");
        }
        return m_fx->actions();
    }

    static DocumentComplementView *complementView(const DocumentFormDialog &dialog)
    {
        // Null while the dialog shows another view.
        return qobject_cast<DocumentComplementView *>(dialog.view());
    }

    template <typename T>
    static T *named(QObject *parent, const QString &name)
    {
        // Type and name must both match, at any depth under the parent. A missing widget gives
        // null, which some tests expect as the right answer.
        return parent->findChild<T *>(name);
    }

    static QStringList column(const DocumentSectionModel *model, int column)
    {
        // The texts of one column from top to bottom, as the model formats them, so a whole column
        // is compared at once, row order included.
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row) {
            out << model->text(row, column);
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init()
    {
        // A fixed day keeps the dates the editor works out independent of the day the tests run.
        DocumentFormDialogState::setTodayForTesting(QDate(2026, 3, 2));
        m_fx = std::make_unique<DocumentEditorFixture>();
    }
    void cleanup()
    {
        // Reset here and not at the end of the test that sets it, because a failed check returns
        // from the test at once and the fixed clock would stay for the next one.
        Clock::setForTesting({});
        m_fx.reset();
        DocumentFormDialogState::setTodayForTesting(std::nullopt);
    }

    // A closed or cancelled document's DADOS tab offers no list and no text to change: a choice
    // there would only be dropped, since the document no longer changes. An open one offers them.
    void dadosFollowWhetherTheDocumentStillChanges_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("locked");
        // Each condition is completed with " AND side = 'C'" in the test, so it may join its parts
        // with AND only; an OR would need brackets. The cancelled row leaves the closed flag free.
        QTest::newRow("open") << complementN("closed = 0 AND annulled = 0") << false;
        QTest::newRow("closed") << complementN("closed = 1 AND annulled = 0") << true;
        QTest::newRow("cancelled") << complementN("annulled = 1") << true;
    }
    void dadosFollowWhetherTheDocumentStillChanges()
    {
        QFETCH(QString, where);
        QFETCH(bool, locked);
        const QString number = m_fx->documentWhere(where + complementN(" AND side = 'C'"));
        QVERIFY(number != u"<none>" && !number.isEmpty());
        auto dialog = opened(number);
        QTRY_COMPARE(dialog->state()->linesLocked(), locked);
        DocumentComplementView *view = complementView(*dialog);
        QVERIFY(view);
        // Built again as the clerk comes to the tab, once the document is read.
        QTest::mouseClick(view->tabs()->button(3), Qt::LeftButton);
        QTest::mouseClick(view->tabs()->button(2), Qt::LeftButton);
        // Each field must show exactly one of two widgets: "list_" plus its name while the
        // document can change, "value_" plus its name once it is locked. For an open document
        // "list_Via" is found, so "== nullptr" gives false, which equals locked.
        for (const char *field : {"CODENT", "NATTRA", "Via", "Armazem_Saida", "Armazem_Entrada"}) {
            QCOMPARE(named<QWidget>(view, complementN("list_") + complementN(field)) == nullptr, locked);
            QCOMPARE(named<QWidget>(view, complementN("value_") + complementN(field)) != nullptr, locked);
        }
        // The notes may be a multi-line or a single-line editor under the same name. The search is
        // by type, so both are tried and one must exist.
        auto *notes = named<QPlainTextEdit>(view, complementN("edit_Observacoes"));
        auto *line = named<QLineEdit>(view, complementN("edit_Observacoes"));
        QVERIFY(notes || line);
        QCOMPARE(notes ? notes->isReadOnly() : line->isReadOnly(), locked);
    }

    void stripOffersElevenTabsAndSwitchingSendsNothingAndKeepsTexts()
    {
        auto dialog = opened(m_fx->openInvoice());
        DocumentComplementView *view = complementView(*dialog);
        QVERIFY(view);
        QCOMPARE(dialog->state()->sections().selectedTab(), 2);
        QVERIFY(named<QWidget>(view, complementN("complementDados")));
        QStringList labels;
        for (const QPushButton *button : view->tabs()->buttons()) {
            // Joins the label with the part of the object name after its first underscore, which
            // is the tab's key. Keys have gaps (4 is followed by 7), so tabs are addressed by key
            // and never by position.
            labels << button->text() + QLatin1Char('=') + button->objectName().section(QLatin1Char('_'), 1);
        }
        QCOMPARE(labels, QStringList({"DADOS=2", "TRANSPORTE=3", "VOLUMES=4", "IMPOSTOS=7", "DUPLICATA=8", "IMP/EXP=9",
                                      "MAPA=10", "COMANDOS=11", "FICHEIROS=12", "PAGAMENTOS=13", "LACRES=15"}));
        QVERIFY(view->tabs()->button(2)->isChecked());

        QTest::mouseClick(view->tabs()->button(3), Qt::LeftButton);
        auto *ship = named<QLineEdit>(view, complementN("edit_Navio"));
        QVERIFY(ship);
        // Typed but not saved. The round through the tabs below ends on TRANSPORTE again, where
        // the text must still be there.
        QTest::keyClicks(ship, complementN("Atlantico"));
        // Loads still running stay running: a held tax read is answered after the switches.
        const qsizetype taxReads = m_fx->backend.requestsFor(complementN("Document.Tax.Query")).size();
        m_fx->hold(complementN("Document.Tax.Query"));
        TaskRunner::run(dialog->state(), dialog->state()->sections().loadSection(complementN("Document.Tax.Query")));
        // The held read must have arrived before the requests are cleared; otherwise it could show
        // up later in the list that should hold only the marker.
        QTRY_COMPARE(m_fx->backend.requestsFor(complementN("Document.Tax.Query")).size(), taxReads + 1);
        m_fx->backend.clearRequests();
        // Visits the other tabs and comes back to 2 and 3. After each click the state, the strip's
        // checked button and the panel's name must agree on the key.
        for (const int key : {4, 7, 8, 9, 10, 11, 12, 13, 15, 2, 3}) {
            QTest::mouseClick(view->tabs()->button(key), Qt::LeftButton);
            QCOMPARE(dialog->state()->sections().selectedTab(), key);
            QVERIFY(view->tabs()->button(key)->isChecked());
            QCOMPARE(view->panels()->panel()->objectName(), complementN("complementPanel_") + QString::number(key));
        }
        QCOMPARE(sentUpToMarker(dialog->state()), QStringList({"Document.Seal.Query"}));
        QCOMPARE(named<QLineEdit>(view, complementN("edit_Navio"))->text(), complementN("Atlantico"));
        // The answer to the read held since before the switches: its single row must still reach
        // the section, so changing tabs did not drop the load.
        m_fx->release({Row{{complementN("Descricao"), complementN("IVA 23%")}, {complementN("Valor"), complementN("1")}}});
        QTRY_COMPARE(dialog->state()->sections().section(complementN("Document.Tax.Query")).size(), 1);
        // Each write tab has its own panel.
        const QList<std::pair<int, const char *>> writePanels{{8, "complementDuplicata"}, {11, "complementCommands"},
                                                               {12, "complementFiles"}, {13, "complementPayments"},
                                                               {15, "complementSeals"}};
        for (const auto &[key, name] : writePanels) {
            QTest::mouseClick(view->tabs()->button(key), Qt::LeftButton);
            QVERIFY2(named<QWidget>(view->panels(), complementN(name)), name);
        }
    }

    void taxTablesSplitTheRowsAndShowTheirDecimals()
    {
        m_fx->backend.on(complementN("JQ"), complementN("Document.Tax.Query"), [](const FakeBackend::Request &) {
            return OfficeBackendFixture::rowsReply(
                {Row{{"Descricao", "Retenção"}, {"Interno", "TRUE"}, {"Incidencia", "100"}, {"Taxa", "11.5"},
                     {"Lei", "Art. 101"}, {"Valor", "11.5"}, {"Valor_Arredondado", "11.50"}},
                 Row{{"Impostos", "IVA"}, {"Interno", "sim"}, {"Incidencia", "1234.5"}, {"Taxa", "23"}, {"Valor", "283,935"},
                     {"Valor_Arredondado", "283.94"}},
                 Row{{"Descricao", "Selo"}, {"Incidencia", ""}, {"Taxa", "n/d"}, {"Valor", "0,125"}}});
        });
        auto dialog = opened(m_fx->openInvoice(), 7);
        auto *taxes = named<DocumentTaxesSection>(dialog.get(), complementN("complementTaxes"));
        QVERIFY(taxes);
        // model(false) holds the external taxes and model(true) the internal ones. Of these three
        // rows only "TRUE" counts as internal; "sim" and a missing "Interno" both go to the
        // external table, which makes 2 and 1.
        QTRY_COMPARE(taxes->model(false)->rowCount(), 2);
        QCOMPARE(taxes->model(true)->rowCount(), 1);
        const DocumentSectionModel *external = taxes->model(false);
        // The name comes from "Descricao"; the second row has none and takes its "Impostos" text.
        QCOMPARE(column(external, 0), QStringList({"IVA", "Selo"}));
        // pt_PT groups thousands with a no-break space.
        QCOMPARE(column(external, 1), QStringList({complementN("1\u00A0234,500"), complementN("—")}));
        // A text that is not a number, "n/d", is shown unchanged, while an empty amount becomes a
        // dash in the column above.
        QCOMPARE(column(external, 2), QStringList({"23,00", "n/d"}));
        // Values are read with a decimal comma or a point and shown with four decimals: "283,935"
        // becomes "283,9350".
        QCOMPARE(column(external, 4), QStringList({"283,9350", "0,1250"}));
        // Without a rounded value, the value with two decimals.
        QCOMPARE(column(external, 5), QStringList({"283,94", "0,13"}));
        QCOMPARE(column(taxes->model(true), 3), QStringList({"Art. 101"}));
        QCOMPARE(external->headerData(5, Qt::Horizontal).toString(), complementN("Valor Arred."));
        QVERIFY(taxes->emptyText(false)->isHidden());
        QVERIFY(taxes->emptyText(true)->isHidden());
    }

    void emptyTaxTextShowsOnlyWhileTheLoadDidNotFail()
    {
        // Captured by reference in the reply below, so setting it to true makes the next read fail
        // without installing another handler.
        bool fail = false;
        m_fx->backend.on(complementN("JQ"), complementN("Document.Tax.Query"), [&fail](const FakeBackend::Request &) {
            return fail ? FakeBackend::fault(complementN("Servidor indisponível")) : OfficeBackendFixture::rowsReply({});
        });
        auto dialog = opened(m_fx->openInvoice(), 7);
        auto *taxes = named<DocumentTaxesSection>(dialog.get(), complementN("complementTaxes"));
        QTRY_VERIFY(!taxes->emptyText(false)->isHidden());
        QVERIFY(!taxes->emptyText(true)->isHidden());
        QCOMPARE(taxes->emptyText(true)->text(), complementN("Sem impostos registados neste documento."));
        fail = true;
        TaskRunner::run(dialog->state(), dialog->state()->sections().loadSection(complementN("Document.Tax.Query")));
        QTRY_VERIFY(!dialog->state()->sections().sectionErrors().isEmpty());
        // After a failed read an empty table does not mean that the document has no taxes, so the
        // text saying so must go and the error line takes its place.
        QVERIFY(taxes->emptyText(false)->isHidden());
        QVERIFY(taxes->emptyText(true)->isHidden());
        QVERIFY(!dialog->errorLines().isEmpty());
    }

    void sampleTaxesFollowTheLinesExactly()
    {
        auto dialog = opened(m_fx->openInvoice(), 7);
        auto *taxes = named<DocumentTaxesSection>(dialog.get(), complementN("complementTaxes"));
        QTRY_COMPARE(taxes->model(false)->rowCount(), 3);
        // 5 × 1,60 at 23 %, 2 × 9,00 at 13 %, 6 × 1,00 at 6 %; a withholding of 11,5 % on 32,00.
        QCOMPARE(column(taxes->model(false), 0), QStringList({"IVA 23%", "IVA 13%", "IVA 6%"}));
        QCOMPARE(column(taxes->model(false), 1), QStringList({"8,000", "18,000", "6,000"}));
        // Base times rate, with no rounding to cents: 8 × 0,23 = 1,84, 18 × 0,13 = 2,34 and 6 ×
        // 0,06 = 0,36.
        QCOMPARE(column(taxes->model(false), 4), QStringList({"1,8400", "2,3400", "0,3600"}));
        QCOMPARE(column(taxes->model(true), 0), QStringList({"Retenção na fonte"}));
        QCOMPARE(column(taxes->model(true), 2), QStringList({"11,50"}));
        // The withholding is taken on the three bases together: 8 + 18 + 6 = 32, and 32 × 0,115 =
        // 3,68.
        QCOMPARE(column(taxes->model(true), 4), QStringList({"3,6800"}));
    }

    void importsRefreshRunsWhileBusyAndEachPressReads()
    {
        auto dialog = opened(m_fx->openInvoice(), 9);
        auto *imports = named<DocumentImportsSection>(dialog.get(), complementN("complementImports"));
        QVERIFY(imports);
        QTRY_COMPARE(imports->model()->rowCount(), 1);
        QCOMPARE(imports->model()->text(0, 0), complementN("26PT000123456789"));
        // Shown as the back end sent it, with its point and without grouping, unlike the amounts
        // in the tax tables.
        QCOMPARE(imports->model()->text(0, 4), complementN("1250.00"));
        QVERIFY(imports->emptyText()->isHidden());
        m_fx->backend.clearRequests();
        // Busy is set by hand to show that this button, unlike "AGORA", does not wait for the
        // editor to be free.
        dialog->state()->setBusy(true);
        QVERIFY(imports->refreshButton()->isEnabled());
        // With the answers held, the second press comes while the first read is still open. Two
        // requests show that presses are neither merged nor ignored.
        m_fx->hold(complementN("Document.Import.Query"));
        QTest::mouseClick(imports->refreshButton(), Qt::LeftButton);
        QTest::mouseClick(imports->refreshButton(), Qt::LeftButton);
        QTRY_COMPARE(m_fx->backend.requestsFor(complementN("Document.Import.Query")).size(), 2);
        // Answered without rows: the row read on opening must be replaced, not kept, and the empty
        // text appears.
        m_fx->release({});
        QTRY_COMPARE(imports->model()->rowCount(), 0);
        QVERIFY(!imports->emptyText()->isHidden());
        dialog->state()->setBusy(false);
    }

    void nowSetsDatesAndTimesFiveMinutesAhead_data()
    {
        QTest::addColumn<QTime>("pressed");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("time");
        // 23:58 plus five minutes is 00:03 of the next day, so the date has to move along with the
        // time.
        QTest::newRow("before midnight") << QTime(23, 58) << "2026-03-11" << "00:03";
        QTest::newRow("morning") << QTime(10, 0) << "2026-03-10" << "10:05";
    }

    void nowSetsDatesAndTimesFiveMinutesAhead()
    {
        QFETCH(QTime, pressed);
        QFETCH(QString, day);
        QFETCH(QString, time);
        const qint64 micros = complementMicros(QDate(2026, 3, 10), pressed);
        // Set before the dialog is opened and returning the same instant at each call, so the time
        // spent opening does not shift the expected minute.
        Clock::setForTesting([micros] { return micros; });
        auto dialog = opened(m_fx->openInvoice());
        DocumentAddressesSection *addresses = complementView(*dialog)->addresses();
        m_fx->backend.clearRequests();
        QTest::mouseClick(addresses->nowButton(), Qt::LeftButton);
        DocumentFormDialogState *state = dialog->state();
        // Loading and delivery get the same moment, both day and time.
        QCOMPARE(state->field(complementN("Data_Carga")), day);
        QCOMPARE(state->field(complementN("Data_Entrega")), day);
        QCOMPARE(state->field(complementN("Hora_Carga")), time);
        QCOMPARE(state->field(complementN("Hora_Entrega")), time);
        QCOMPARE(named<QLineEdit>(addresses, complementN("edit_Hora_Entrega"))->text(), time);
        // The button only fills in fields: nothing but the marker has been sent, so the new values
        // wait for a save.
        QCOMPARE(sentUpToMarker(state), QStringList({"Document.Seal.Query"}));
        state->setBusy(true);
        QVERIFY(!addresses->nowButton()->isEnabled());
        state->setBusy(false);
        QVERIFY(addresses->nowButton()->isEnabled());
    }

    void mapWaitsForTheAddressTextThenShowsIt()
    {
        // opened() is not used here: it waits for the addresses to change, and that is the very
        // answer being held.
        m_fx->hold(complementN("Entity.Address.Query"));
        auto dialog = std::make_unique<DocumentFormDialog>(m_fx->openedRow(m_fx->openInvoice()), false, saving());
        dialog->resize(1300, 900);
        dialog->show();
        dialog->state()->sections().setSelectedTab(10);
        auto *map = named<DocumentMapSection>(dialog.get(), complementN("complementMap"));
        QVERIFY(map);
        QVERIFY(map->placeholder());
        QCOMPARE(map->placeholder()->text(), complementN("Selecione uma morada com endereço para consultar o mapa."));
        QVERIFY(!map->map());
        // The read must have reached the back end before it is released, or there would be nothing
        // to answer.
        QTRY_VERIFY(!m_fx->backend.requestsFor(complementN("Entity.Address.Query")).isEmpty());
        // Holding ends first, so an address read that comes later gets its normal answer; then the
        // waiting one is given an address with a street.
        m_fx->stopHolding();
        m_fx->release({Row{{"Codigo_Morada", "1"}, {"Morada", "Rua do Almada 101"}, {"Morada1", "Rua do Almada"},
                           {"Numero", "101"}, {"Codigo_Postal", "4050-037"}, {"Localidade", "Porto"}}});
        QTRY_VERIFY(map->map());
        QVERIFY(!map->placeholder());
        QVERIFY(map->map()->address().contains(complementN("Rua do Almada")));
    }

    void mapOfAnAddressWithoutStreetShowsThePlaceholder()
    {
        const QString number = m_fx->documentWhere(complementN("entity = 'C0004' AND address_code = '2'"));
        QVERIFY(!number.isEmpty());
        auto dialog = opened(number, 10);
        QTRY_VERIFY(!dialog->state()->lookups().entityAddresses().isEmpty());
        auto *map = named<DocumentMapSection>(dialog.get(), complementN("complementMap"));
        // Makes sure the document really uses the address without a street, so the placeholder
        // below has the expected cause and is not just an address still to be read.
        QCOMPARE(dialog->state()->field(complementN("Morada")), complementN("2"));
        QVERIFY(map->placeholder());
        QVERIFY(!map->map());
        // Its other address has a street: choosing it shows the map.
        dialog->state()->setField(complementN("Morada"), complementN("1"));
        // Checked without a retry: the addresses are already there, so the map has to follow the
        // field within the same call.
        QVERIFY(map->map());
    }

    void volumesGoOutWithADecimalPointAndReadBack()
    {
        const QString number = m_fx->openInvoice();
        {
            // The inner block destroys the first dialog, so the second one can only show what the
            // back end stored.
            auto dialog = opened(number, 4);
            auto *weight = named<QLineEdit>(dialog.get(), complementN("edit_Peso_Liquido"));
            QVERIFY(weight);
            // Typed with the Portuguese decimal comma; both the request and the stored field must
            // carry "12.5".
            QTest::keyClicks(weight, complementN("12,5"));
            m_fx->backend.clearRequests();
            QTest::mouseClick(dialog->actionBar()->saveButton(), Qt::LeftButton);
            QTRY_COMPARE(m_fx->backend.requestsFor(complementN("Document.Update")).size(), 1);
            const Row sent = OfficeBackendFixture::requestFields(m_fx->backend.requestsFor(complementN("Document.Update")).first());
            QCOMPARE(sent.value(complementN("Peso_Liquido")), complementN("12.5"));
            // The save also reads the document back, so the update's arrival is not its end; the
            // dialog is kept until the editor is free again.
            QTRY_VERIFY(!dialog->state()->busy());
            QVERIFY(dialog->errorLines().isEmpty());
        }
        auto again = opened(number, 4);
        QTRY_COMPARE(again->state()->field(complementN("Peso_Liquido")), complementN("12.5"));
    }

    // A closed document's header on "DADOS COMPLEMENTARES" reads as it is: dates without a
    // calendar and not typed over, series and seller as plain values. An open one stays editable.
    void theHeaderOfAClosedDocumentIsReadOnly_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("closed") << true;
        QTest::newRow("open") << false;
    }
    void theHeaderOfAClosedDocumentIsReadOnly()
    {
        QFETCH(bool, closed);
        const QString number = closed ? m_fx->documentWhere(complementN("side = 'C' AND closed = 1 AND annulled = 0 "
                                                                        "AND system = 0 AND number > 0"))
                                      : m_fx->openInvoice();
        QVERIFY(!number.isEmpty());
        auto dialog = opened(number);
        DocumentComplementView *view = complementView(*dialog);
        QVERIFY(view);
        // Confirms that the chosen document has the expected lock before the single fields are
        // judged by it.
        QCOMPARE(dialog->state()->linesLocked(), closed);
        for (const char *field : {"Data", "Data_Vencimento"}) {
            auto *edit = named<QLineEdit>(view, complementN("edit_") + QString::fromLatin1(field));
            QVERIFY2(edit, field);
            QCOMPARE(edit->isReadOnly(), closed);
            auto *pick = named<QWidget>(view, complementN("pickDate_") + QString::fromLatin1(field));
            QVERIFY2(pick, field);
            // The calendar button exists in both cases and is only hidden on a closed document.
            // isVisibleTo() asks whether it would show with the view, so the answer does not
            // depend on the window being on screen.
            QCOMPARE(pick->isVisibleTo(view), !closed);
        }
        for (const char *field : {"Serie", "Vendedor", "Morada"}) {
            auto *lookup = named<QWidget>(view, complementN("lookup_") + QString::fromLatin1(field));
            QVERIFY2(lookup, field);
            // The plain label is there only when the document is closed. On an open one the search
            // gives null, so the comparison is false on both sides.
            QCOMPARE(named<QLabel>(lookup, complementN("value_") + QString::fromLatin1(field)) != nullptr, closed);
        }
    }

};

// The test class is declared in this source file with Q_OBJECT, so its generated moc code has to
// be included after it, below.
QTEST_MAIN(TestDocumentComplementTabs)
#include "test_wait.h"
#include "tst_document_complement_tabs.moc"
