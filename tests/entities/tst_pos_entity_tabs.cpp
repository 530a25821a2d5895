/*
 * Runs the tab area of the customer edit form through real widget input and checks both what the
 * user sees and what goes out to a fake back end. Most tests open customer C0001 through the
 * page's search, switch to a tab, wait for its rows, then open a row dialog by clicking a row or
 * the new button. The outcome is read from the recorded requests: how many were sent, their query
 * and their record block. One fixture is shared by the helpers and rebuilt around each test. The
 * last two tests build their dialog directly, with stub callbacks in place of the back end.
 */
#include "pos_entity_page_fixture.h"

#include "core/texts/pos_locale_controller.h"
#include "entities/pos/pos_entity_form_dialog.h"
#include "entities/pos/pos_entity_record.h"
#include "entities/pos/pos_entity_search_screen.h"
#include "entities/pos/pos_entity_tab_model.h"
#include "entities/pos/pos_entity_tab_panel.h"
#include "entities/pos/pos_jq_entity_tab_dialog.h"
#include "platform/ui/task_runner.h"
#include "model_tester.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QHeaderView>
#include <QTest>

namespace {
// Counts in the body, and a QCoro task starts running as soon as it is called, so the count has
// already risen when the caller gets the task back. The counter comes by value, which lets the
// coroutine hold its own share of it.
QCoro::Task<Rows> noLookup(std::shared_ptr<int> calls, QString, QString)
{
    ++*calls;
    co_return Rows{};
}
QCoro::Task<Rows> tabsNoRows(QString, QString, Row)
{
    co_return Rows{};
}
// The bare co_return is what makes this a coroutine; without it the function would be an ordinary
// one that lacks its return value. The same goes for noDelete.
QCoro::Task<void> tabsNoSave(Row)
{
    co_return;
}
QCoro::Task<void> noDelete()
{
    co_return;
}
} // namespace

class TestPosEntityTabs : public QObject
{
    Q_OBJECT

private:
    // Owns the page, the host and the fake back end, so pointers taken from them by the helpers
    // must not be kept past cleanup().
    std::unique_ptr<PosEntityPageFixture> m_fx;

    // Goes the way a user would: search for the code, edit the first hit, then wait for the editor
    // to appear and its start-up lookups to end. Waiting for the lookups matters to tests that
    // count requests afterwards, since a late start-up read would otherwise be mixed with theirs.
    PosEntityFormDialog *editCustomer(const QString &code)
    {
        m_fx->page->findChild<QLineEdit *>(QStringLiteral("pos-entity-search"))->setText(code);
        m_fx->page->runSearchNow();
        // QTRY_VERIFY returns without a value when it fails, which does not compile in a function
        // that returns a pointer. Each wait in these helpers therefore sits in a void lambda that
        // is called on the spot.
        [this] { QTRY_VERIFY(!m_fx->page->rows().isEmpty()); }();
        TaskRunner::run(m_fx->page, m_fx->page->edit(m_fx->page->rows().constFirst()));
        [this] { QTRY_VERIFY(m_fx->page->editor()); }();
        PosEntityFormDialog *editor = m_fx->page->editor();
        // Attached before a test selects a tab, so the tester is already in place when rows
        // arrive.
        attachModelTester(editor->tabPanel()->table()->model());
        [editor] { QTRY_VERIFY(!editor->lookupsLoading()); }();
        return editor;
    }
    // One panel serves all the tabs, so the pointer returned for one tab is still good after
    // switching to another; only the number given to rows() tells them apart.
    PosEntityTabPanel *showTab(PosEntityFormDialog *editor, int tab)
    {
        editor->selectTab(tab);
        PosEntityTabPanel *panel = editor->tabPanel();
        [panel] { QTRY_VERIFY(!panel->isLoading()); }();
        return panel;
    }
    // Searches the host anew on each call and gives null when no row dialog is there. Tests use
    // this to wait both ways: for the dialog to appear, and for it to be gone from the host rather
    // than just hidden.
    PosJqEntityTabDialog *dialog() const { return m_fx->host->findChild<PosJqEntityTabDialog *>(); }
    // The click goes to the viewport because that is the widget that takes mouse input in an item
    // view, and visualRect() answers in the viewport's coordinates.
    void clickRow(PosEntityTabPanel *panel, int row)
    {
        QTableView *table = panel->table();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(row, 0)).center());
    }
    // Returns the first match, or -1 if there is none. The result is handed to clickRow() as a
    // table row, so this relies on the model showing rows in the same order as rows(tab).
    int rowWith(PosEntityTabPanel *panel, int tab, const QString &key, const QString &value) const
    {
        const Rows rows = panel->rows(tab);
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i).value(key) == value) {
                return i;
            }
        }
        return -1;
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so request counts start from zero and a
    // contact added or an address deleted in one test is not seen by the next.
    void init()
    {
        m_fx = std::make_unique<PosEntityPageFixture>();
        m_fx->open();
    }
    void cleanup()
    {
        // The language set by useConfiguredCode() lives outside the fixture, so destroying the
        // fixture does not undo it. Without the next call a test that chose German would leave it
        // to the following ones.
        m_fx.reset();
        PosLocaleController::followDevice();
    }

    void theContactsTabReadsWithTheCode()
    {
        PosEntityTabPanel *panel = showTab(editCustomer(QStringLiteral("C0001")), 1);
        QCOMPARE(m_fx->backend.requestsFor(QStringLiteral("Entity.Contact.Query")).constLast().field(QStringLiteral("Query")),
                 QStringLiteral("C0001"));
        QCOMPARE(panel->rows(1).size(), 2);
        QCOMPARE(panel->table()->model()->columnCount(), 3);
        QCOMPARE(panel->table()->model()->data(panel->table()->model()->index(0, 0)).toString(), QStringLiteral("Ana Martins"));
        // Read once per editor.
        showTab(m_fx->page->editor(), 2);
        showTab(m_fx->page->editor(), 1);
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Contact.Query")), 1);
    }

    // Covers a whole save: the dialog offers five fields, only two with a value are sent, and the
    // table is then read again.
    void aNewContactSendsOnlyWhatHasAValue()
    {
        PosEntityTabPanel *panel = showTab(editCustomer(QStringLiteral("C0001")), 1);
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("pos-entity-tab-new")), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        PosJqEntityTabDialog *rowDialog = dialog();
        // The comparison includes the order, which is the form's own and not alphabetical.
        QCOMPARE(rowDialog->values().keys(), (QStringList{QStringLiteral("Entidade"), QStringLiteral("Nome"),
                                                          QStringLiteral("Observacoes"), QStringLiteral("Sistema"),
                                                          QStringLiteral("Data")}));
        QVERIFY(rowDialog->findChild<QLineEdit *>(QStringLiteral("pos-entity-tab-field-Entidade"))->isReadOnly());
        rowDialog->findChild<QLineEdit *>(QStringLiteral("pos-entity-tab-field-Nome"))->setText(QStringLiteral("Rita Lopes"));
        QTest::mouseClick(rowDialog->findChild<QPushButton *>(QStringLiteral("pos-entity-tab-save")), Qt::LeftButton);
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Criar_Contacto")), 1);
        QCOMPARE(m_fx->backend.requestsFor(QStringLiteral("Criar_Contacto")).constFirst().field(QStringLiteral("Query")),
                 QStringLiteral("C0001"));
        // Observacoes, Sistema and Data were left empty and have no element at all here, not an
        // empty one.
        QCOMPARE(m_fx->lastRecordBlock(QStringLiteral("Criar_Contacto")),
                 QStringLiteral("<Entidade>C0001</Entidade><Nome>Rita Lopes</Nome>"));
        QTRY_VERIFY(!dialog());
        QTRY_COMPARE(panel->rows(1).size(), 3);
        // One read for showing the tab and one after the save: the third row comes with a fresh
        // query.
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Contact.Query")), 2);
    }

    void aSystemContactCannotBeDeleted()
    {
        PosEntityTabPanel *panel = showTab(editCustomer(QStringLiteral("C0001")), 1);
        // The row is looked up by its Sistema value of "1", so the test does not depend on where
        // that contact stands in the list.
        clickRow(panel, rowWith(panel, 1, QStringLiteral("Sistema"), QStringLiteral("1")));
        QTRY_VERIFY(dialog());
        // The button must not exist at all in this dialog, unlike the new button of list-only
        // tabs, which exists but is hidden.
        QVERIFY(!dialog()->findChild<QPushButton *>(QStringLiteral("pos-entity-tab-delete")));
        QVERIFY(!dialog()->findChild<QLineEdit *>(QStringLiteral("pos-entity-tab-field-Contacto"))->isReadOnly());
        QVERIFY(dialog()->findChild<QLineEdit *>(QStringLiteral("pos-entity-tab-field-Data"))->isReadOnly());
        auto *notes = dialog()->findChild<QLineEdit *>(QStringLiteral("pos-entity-tab-field-Observacoes"));
        // Emptying a field that had a value brings up the note checked next, which tells the user
        // that a blank does not erase what the server holds.
        notes->clear();
        QCOMPARE(dialog()->findChild<QLabel *>(QStringLiteral("pos-entity-tab-note-Observacoes"))->text(),
                 QStringLiteral("Campo vazio: o servidor mantém o valor anterior."));
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("pos-entity-tab-save")), Qt::LeftButton);
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Alterar_Contacto")), 1);
        QTRY_VERIFY(!dialog());
    }

    // Deletion must identify the row by the values that were read, even when the user has typed
    // over them first.
    void deletingAnAddressSendsTheRowAsRead()
    {
        PosEntityTabPanel *panel = showTab(editCustomer(QStringLiteral("C0001")), 2);
        const int row = rowWith(panel, 2, QStringLiteral("Codigo_Morada"), QStringLiteral("2"));
        // Without this check a result of -1 would become an invalid index and the click would land
        // on no particular row.
        QVERIFY(row >= 0);
        clickRow(panel, row);
        QTRY_VERIFY(dialog());
        // An unsaved edit made on purpose: the block sent must still carry "Rua de Cedofeita" and
        // must not contain "Typed".
        dialog()->findChild<QLineEdit *>(QStringLiteral("pos-entity-tab-field-Morada"))->setText(QStringLiteral("Typed"));
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("pos-entity-tab-delete")), Qt::LeftButton);
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Eliminar_Morada")), 1);
        const QString block = m_fx->lastRecordBlock(QStringLiteral("Eliminar_Morada"));
        QVERIFY2(block.startsWith(QStringLiteral("<Codigo_Morada>2</Codigo_Morada><Morada>Rua de Cedofeita</Morada>"
                                                 "<Morada1>Rua de Cedofeita</Morada1>")),
                 qPrintable(block));
        QVERIFY(!block.contains(QStringLiteral("Typed")));
        // Accepts two forms: the element is absent, or it is present with exactly 0 as its value.
        QVERIFY(!block.contains(QStringLiteral("<Correspondencia>")) || block.contains(QStringLiteral("<Correspondencia>0<")));
        QTRY_VERIFY(!dialog());
        QTRY_COMPARE(panel->rows(2).size(), 1);
    }

    void listOnlyTabsHaveNoButtonAndIgnoreTaps_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("brand and model") << 3;
        QTest::newRow("prices") << 8;
    }

    void listOnlyTabsHaveNoButtonAndIgnoreTaps()
    {
        QFETCH(int, tab);
        PosEntityTabPanel *panel = showTab(editCustomer(QStringLiteral("C0001")), tab);
        // The tab must have a row for the click below to hit; on an empty table the test would
        // pass without proving anything.
        QVERIFY(!panel->rows(tab).isEmpty());
        // isHidden() asks whether the button itself was hidden, so the answer does not depend on
        // its parents being on screen.
        QVERIFY(panel->findChild<QPushButton *>(QStringLiteral("pos-entity-tab-new"))->isHidden());
        clickRow(panel, 0);
        QVERIFY(!dialog());
    }

    void aFailedReadDoesNotHideAnotherTabsTable()
    {
        PosEntityFormDialog *editor = editCustomer(QStringLiteral("C0001"));
        PosEntityTabPanel *panel = showTab(editor, 2);
        QCOMPARE(panel->rows(2).size(), 2);
        // Replaced only now, before the contacts tab is first shown, because a tab is read once
        // per editor and a later change would not be noticed. The status is 200 with a body that
        // is not well-formed, so the failure has to come from reading the content.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Contact.Query"),
                         [](const FakeBackend::Request &) { return FakeBackend::Reply{200, QByteArray("<broken")}; });
        showTab(editor, 1);
        QVERIFY(!panel->error().isEmpty());
        // Visibility is asked relative to the panel, so the result does not depend on the window
        // being shown.
        QVERIFY(panel->findChild<QLabel *>(QStringLiteral("pos-entity-tab-error"))->isVisibleTo(panel));
        showTab(editor, 2);
        // The error belongs to the contacts tab: on returning to the addresses it is gone and the
        // two rows read earlier are back.
        QVERIFY(panel->error().isEmpty());
        QVERIFY(panel->table()->isVisibleTo(panel));
        QCOMPARE(panel->table()->model()->rowCount(), 2);
    }

    void aNewAddressReadsStatesAndCitiesWithEmptyQueries()
    {
        PosEntityTabPanel *panel = showTab(editCustomer(QStringLiteral("C0001")), 2);
        // The editor's own start-up read asks with the record's country first.
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Lookup.State")), 1);
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("pos-entity-tab-new")), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        // Compared without waiting, so the state query must already have been sent by the time the
        // dialog exists.
        QCOMPARE(m_fx->sent(QStringLiteral("Lookup.State")), 2);
        QCOMPARE(m_fx->backend.requestsFor(QStringLiteral("Lookup.State")).constLast().field(QStringLiteral("Query")), QString());
        // With nothing filled in, the city query is still a single "|", whereas the state query is
        // empty.
        QCOMPARE(m_fx->backend.requestsFor(QStringLiteral("Lookup.City")).constLast().field(QStringLiteral("Query")),
                 QStringLiteral("|"));
        QVERIFY(dialog()->findChild<QComboBox *>(QStringLiteral("pos-entity-tab-field-Pais")));
        QTest::mouseClick(dialog()->findChild<QPushButton *>(QStringLiteral("pos-entity-tab-close")), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
    }

    // The till's chosen language, not the screen's Portuguese locale, speaks on every part of
    // the form: its tabs, the address table's headers, the row dialog's title, labels and
    // the button that closes it (which must not be the sale's close-the-ticket word).
    void theFormSpeaksTheTillsLanguage_data()
    {
        // Column names must match the QFETCH variables below, as the values are fetched by name.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("addressesTab");
        QTest::addColumn<QString>("postalCode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("closeButton");
        // Plain literals streamed into a QString column are read as UTF-8, which keeps the
        // accented letters intact.
        QTest::newRow("German") << "de-DE" << "Adressen" << "Postleitzahl" << "Adresse" << "Schließen";
        QTest::newRow("Irish") << "ga-IE" << "Seoltaí" << "Cód poist" << "Seoladh" << "Dún";
        QTest::newRow("Basque") << "eu-ES" << "Helbideak" << "Posta-kodea" << "Helbidea" << "Itxi";
    }
    void theFormSpeaksTheTillsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, addressesTab);
        QFETCH(QString, postalCode);
        QFETCH(QString, title);
        QFETCH(QString, closeButton);
        // Chosen before the editor is built, so its captions are made in this language from the
        // start.
        PosLocaleController::useConfiguredCode(language);
        // As in the application, whose root keeps its widgets' locale Portuguese.
        m_fx->host->setLocale(QLocale(QStringLiteral("pt_PT")));
        PosEntityFormDialog *editor = editCustomer(QStringLiteral("C0001"));
        // Confirms that the editor took the host's Portuguese locale, so the translated captions
        // below cannot have come from the widget's locale.
        QCOMPARE(editor->locale().language(), QLocale::Portuguese);
        auto *tabs = editor->findChild<QTabBar *>(QStringLiteral("pos-entity-tabs"));
        QCOMPARE(tabs->tabText(2), addressesTab);
        PosEntityTabPanel *panel = showTab(editor, 2);
        QVERIFY(!panel->rows(2).isEmpty());
        const QAbstractItemModel *model = panel->table()->model();
        // Holds the untranslated labels to compare against. They are matched by index, so the
        // model must show its columns in this same order.
        const QList<PosEntityTabModel::Column> columns = PosEntityTabModel::columnsOf(2);
        QStringList headers;
        for (int i = 0; i < model->columnCount(); ++i) {
            const QString header = model->headerData(i, Qt::Horizontal).toString();
            headers.append(header);
            // Only the row number's "#" is the same in every language.
            QVERIFY2(header == u"#" || header != columns.at(i).label, qPrintable(header));
            // A caption cut by a narrow column keeps its start and can be read whole on hover.
            QCOMPARE(model->headerData(i, Qt::Horizontal, Qt::ToolTipRole).toString(), header);
        }
        QCOMPARE(panel->table()->horizontalHeader()->textElideMode(), Qt::ElideRight);
        QVERIFY2(headers.contains(postalCode), qPrintable(headers.join(u'|')));

        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("pos-entity-tab-new")), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->windowTitle(), title);
        // The dialog must use the same word for the postal code as the table header did.
        QCOMPARE(dialog()->findChild<QLabel *>(QStringLiteral("pos-entity-tab-label-Codigo_Postal"))->text(), postalCode);
        for (const QString &field : dialog()->values().keys()) {
            const QString caption = dialog()->findChild<QLabel *>(QStringLiteral("pos-entity-tab-label-") + field)->text();
            // No label is the back end's field name ("Sistema" is also the Basque word).
            QVERIFY2(caption != field || field == u"Sistema", qPrintable(field));
        }
        auto *close = dialog()->findChild<QPushButton *>(QStringLiteral("pos-entity-tab-close"));
        QCOMPARE(close->text(), closeButton);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!dialog());
    }

    // Two rules for adding the current value meet here. With the list [PT] and the value "pt", the
    // first adds nothing and the second gives [pt, PT].
    void aLowerCaseCountryShowsBesideTheList()
    {
        const QList<LookupValue> countries{{QStringLiteral("PT"), QStringLiteral("Portugal")}};
        // The editor's rule compares ignoring case and leaves the list alone...
        const QList<LookupValue> handed = PosEntityRecord::withCurrent(countries, QStringLiteral("pt"));
        QCOMPARE(handed, countries);
        // ...the dialog's compares exactly and puts "pt" first, selected.
        PosJqEntityTabDialogArgs args;
        args.title = QStringLiteral("Morada");
        args.fields = Row{{QStringLiteral("Entidade"), QStringLiteral("C1")}, {QStringLiteral("Pais"), QStringLiteral("pt")}};
        args.lookups.insert(QStringLiteral("Pais"), handed);
        args.onSave = tabsNoSave;
        args.onDelete = noDelete;
        PosJqEntityTabDialog rowDialog(std::move(args));
        auto *combo = rowDialog.findChild<QComboBox *>(QStringLiteral("pos-entity-tab-field-Pais"));
        // Two entries with "pt" current and "PT" at index 1 mean that the added value took index
        // 0.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentData().toString(), QStringLiteral("pt"));
        QCOMPARE(combo->itemData(1).toString(), QStringLiteral("PT"));
    }

    // An existing record (isNew is false) that has a name but no code gives the tabs nothing to
    // ask with, so selecting them must not start a lookup.
    void aCustomerWithoutCodeReadsNothing()
    {
        auto calls = std::make_shared<int>(0);
        PosEntityFormArgs args;
        args.record = Row{{QStringLiteral("Nome"), QStringLiteral("Sem código")}};
        args.isNew = false;
        // Binds the counter and leaves the two-argument form that the callback is called with.
        args.onLookup = [calls](QString action, QString query) { return noLookup(calls, action, query); };
        args.onExecute = tabsNoRows;
        args.onClose = [] {};
        args.onSave = tabsNoSave;
        PosEntityFormDialog editor(std::move(args));
        editor.setLocale(QLocale(QStringLiteral("pt_PT")));
        QTRY_VERIFY(!editor.lookupsLoading());
        // The form's own start-up lookups also count, so the baseline is taken once they are done.
        // The comparison after the loop needs no wait, because noLookup() counts at the moment it
        // is called.
        const int atStart = *calls;
        for (int tab : {1, 2, 3, 8, 9}) {
            editor.selectTab(tab);
        }
        QCOMPARE(*calls, atStart);
        // Tab 9 was selected last, so this is the empty text of that tab.
        QCOMPARE(editor.tabPanel()->findChild<QLabel *>(QStringLiteral("pos-entity-tab-empty"))->text(),
                 QStringLiteral("Sem mapas."));
    }
};

// The test class is declared in a source file, so its moc output has to be included below, after
// the class definition.
QTEST_MAIN(TestPosEntityTabs)
#include "tst_pos_entity_tabs.moc"
