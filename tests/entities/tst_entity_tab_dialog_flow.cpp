// The customer editor opening its row dialog against the sample back end in-process: the
// value lists it reads first, a failed list, and every kind of write read back on the tab,
// also by a new sample back end on the same database. Replies are scripted only for faults.
#include "controls/delete_confirm_dialog.h"
#include "controls/search_pick_dialog.h"
#include "controls/jq_value_list.h"
#include "entities/office/entity_form_dialog.h"
#include "entities/office/entity_tab_picker.h"
#include "entities/office/jq_entity_tab_dialog.h"

#include "await_task.h"
#include "document_editor_fixture.h"
#include "unsaved_edits_answer.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// Whether one row holds every "Field=Value" of `pairs` (joined by "&").
bool tabFlowHolds(const Rows &rows, const QString &pairs)
{
    // All pairs must hold in the same row: with "Localidade=Gaia&Numero=300", one row in Gaia and
    // another numbered 300 do not match. Each pair is cut at its first "=", so a value may contain
    // "=" but not "&". An empty list of rows gives false.
    return std::any_of(rows.cbegin(), rows.cend(), [&pairs](const Row &row) {
        for (const QString &pair : pairs.split(QLatin1Char('&'))) {
            const qsizetype at = pair.indexOf(QLatin1Char('='));
            if (row.value(pair.left(at)) != pair.mid(at + 1)) {
                return false;
            }
        }
        return true;
    });
}

// Builds the action that reads a tab's rows, the tab number being the index into the list: 2 gives
// "Entity.Address.Query". Index 0 is only a placeholder, so callers pass 1 to 8, and a new tab
// must be added at its own position.
QString tabFlowQuery(int tab)
{
    static const QStringList sections{QString(),           QStringLiteral("Contact"), QStringLiteral("Address"),
                                      QStringLiteral("BrandModel"), QStringLiteral("Related"), QStringLiteral("Variable"),
                                      QStringLiteral("File"),       QStringLiteral("Access"),  QStringLiteral("Price")};
    return QStringLiteral("Entity.") + sections.at(tab) + QStringLiteral(".Query");
}

} // namespace

// Each test opens customer C0001, starts openTabDialog() as a task and drives the dialog while
// that task is pending. The task ends once the dialog has closed, so awaiting it before saving,
// deleting or closing would stall the test.
class TestEntityTabDialogFlow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DocumentEditorFixture> m_fx;
    // A member rather than a local because the fixture's back end keeps a raw pointer to it in its
    // fallback; it has to live until cleanup() has destroyed the fixture.
    std::unique_ptr<SampleBackend> m_reopened;

    // Reads the record first and builds the editor from its first row. Gives nullptr when the read
    // fails, finds nothing, or the lists do not arrive within 10 seconds, so callers check the
    // result before using it.
    std::unique_ptr<EntityFormDialog> openCustomer(const QString &code)
    {
        const auto read = awaitTask(m_fx->service.query(m_fx->session, QStringLiteral("Entity.Read"), code));
        if (!read.ok() || read.value->isEmpty()) {
            return nullptr;
        }
        auto editor = std::make_unique<EntityFormDialog>(read.value->constFirst(), false, m_fx->callbacks());
        editor->resize(1280, 900);
        editor->show();
        // The record's lists end with its cities.
        FakeBackend *backend = &m_fx->backend;
        // Both conditions are needed: an editor that has not begun loading could also report that
        // it is not loading, while a request for the cities shows that the last list was reached.
        // Tests that clear and count requests afterwards rely on this quiet state.
        if (!KivoTest::waitFor([&editor, backend] {
                return !editor->lookupsLoading() && !backend->requestsFor(QStringLiteral("Lookup.City")).isEmpty();
            }, 10000)) {
            return nullptr;
        }
        return editor;
    }
    // Shows `tab` with its rows read.
    static bool showTab(EntityFormDialog *editor, int tab)
    {
        editor->selectTab(tab);
        // Rows kept from an earlier read could satisfy the first condition while a new read is
        // still running, so the loading flag is checked too.
        return KivoTest::waitFor(
            [editor, tab] { return editor->tabRows(tab).has_value() && !editor->tabLoading(); }, 10000);
    }
    // Polls for the dialog, since openTabDialog() creates it only after its value lists have been
    // read. The pointer belongs to the editor's object tree and must not be deleted here; nullptr
    // means none appeared within 10 seconds.
    static JqEntityTabDialog *rowDialog(EntityFormDialog *editor)
    {
        JqEntityTabDialog *dialog = nullptr;
        const bool shown =
            KivoTest::waitFor([&] { return (dialog = editor->findChild<JqEntityTabDialog *>()) != nullptr; }, 10000);
        return shown ? dialog : nullptr;
    }
    // Types or chooses `value` in `field`, as the operator would.
    static void enter(JqEntityTabDialog *dialog, const QString &field, const QString &value)
    {
        QWidget *control = dialog->control(field);
        if (qobject_cast<JqValueList *>(control)) {
            // A code can be chosen only once its list offers it, and the list may still be
            // loading, so this looks at the list afresh on each poll instead of once.
            const auto offered = [dialog, field, value] {
                const QList<LookupValue> list = dialog->list(field);
                return std::any_of(list.cbegin(), list.cend(), [&](const LookupValue &item) { return item.code == value; });
            };
            QVERIFY2(KivoTest::waitFor(offered, 10000), qPrintable(field + QLatin1Char('=') + value));
            dialog->choose(field, value);
        } else if (auto *line = qobject_cast<QLineEdit *>(control)) {
            line->setText(value);
        } else if (auto *notes = qobject_cast<QPlainTextEdit *>(control)) {
            notes->setPlainText(value);
        } else {
            // A field the dialog does not have ends here as well, because qobject_cast of a null
            // pointer gives null in each branch above.
            QFAIL(qPrintable(QStringLiteral("no control for ") + field));
        }
        // Reads the value back, so an entry the control refused or altered fails at the field
        // itself and not later in the saved row.
        QCOMPARE(dialog->text(field), value);
    }
    // Types `text` in a picker and takes the first row its search dialog lists.
    static void pick(JqEntityTabDialog *dialog, const QString &field, const QString &text)
    {
        // Only Relacionado uses the related picker; any other field name falls through to the
        // reference picker.
        EntityTabPicker *picker = field == u"Relacionado" ? dialog->relatedPicker() : dialog->referencePicker();
        QVERIFY(picker);
        // Set before the typing, so that a timer started by the keystrokes already runs with the
        // 20 ms interval.
        picker->timer()->setInterval(20);
        picker->field()->clear();
        QTest::keyClicks(picker->field(), text);
        SearchPickDialog *search = nullptr;
        QVERIFY(KivoTest::waitFor(
            [&] { return (search = dialog->findChild<SearchPickDialog *>()) != nullptr; }, 10000));
        // The search must have ended with at least one row, since the next line takes the first
        // row without checking.
        QVERIFY(KivoTest::waitFor([search] { return !search->searching() && !search->rows().isEmpty(); }, 10000));
        search->finishWith(search->rows().constFirst());
        // The picked row may reach the dialog a little later, so the field is awaited before the
        // next step or the save.
        QVERIFY(KivoTest::waitFor([dialog, field] { return !dialog->text(field).isEmpty(); }, 10000));
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    // Runs before each test and before each data row, so scripted replies and recorded requests do
    // not carry over from one to the next.
    void init() { m_fx = std::make_unique<DocumentEditorFixture>(); }
    void cleanup()
    {
        // The fixture goes first: its back end may still hold a fallback that points into
        // m_reopened.
        m_fx.reset();
        m_reopened.reset();
    }

    void newAddressReadsItsListsFirst()
    {
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        QVERIFY(showTab(editor.get(), 2));
        // Drops the requests made while opening the customer and the tab, so the exact list
        // compared below holds only what opening the dialog sent.
        m_fx->backend.clearRequests();
        // An empty row asks for a new address. The task is kept, not awaited, because it stays
        // pending for as long as the dialog is open.
        QCoro::Task<void> opening = editor->openTabDialog(2, Row());
        JqEntityTabDialog *dialog = rowDialog(editor.get());
        QVERIFY(dialog);
        QCOMPARE(m_fx->actions().join(QLatin1Char(',')), QStringLiteral("Lookup.State,Lookup.City,Lookup.Seller"));
        QCOMPARE(m_fx->backend.requestsFor(QStringLiteral("Lookup.State")).constFirst().field(QStringLiteral("Query")),
                 QString());
        QCOMPARE(m_fx->backend.requestsFor(QStringLiteral("Lookup.City")).constFirst().field(QStringLiteral("Query")),
                 QStringLiteral("|"));
        QVERIFY(!dialog->list(QStringLiteral("Pais")).isEmpty());
        QStringList sellers;
        for (const LookupValue &seller : dialog->list(QStringLiteral("Vendedor"))) {
            sellers << seller.code;
        }
        QVERIFY2(sellers.contains(QStringLiteral("marta")), qPrintable(sellers.join(QLatin1Char(','))));
        // A new row has nothing stored to delete, so the dialog offers no delete button.
        QVERIFY(!dialog->deleteButton());
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        QVERIFY(awaitTask(std::move(opening)).ok());
        QVERIFY(m_fx->backend.requestsFor(QStringLiteral("Entity.Address.Query")).isEmpty()); // nothing to read again
    }

    // A row left without an answer, the dialog then closed: the tab is read again and shows the
    // row the back end stored.
    void aRowLeftWithoutAnAnswerShowsOnceTheDialogCloses()
    {
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        QVERIFY(showTab(editor.get(), 2));
        SampleBackend *sample = m_fx->sample;
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Address.Create"),
                         [sample](const FakeBackend::Request &request) {
                             // The sample back end handles the request before the reply is
                             // dropped, so the row is really stored while the editor sees only a
                             // failed save.
                             FakeBackend::Reply reply = sample->handle(request);
                             reply.drop = true;
                             return reply;
                         });
        QCoro::Task<void> opening = editor->openTabDialog(2, Row());
        JqEntityTabDialog *dialog = rowDialog(editor.get());
        QVERIFY(dialog);
        enter(dialog, QStringLiteral("Morada"), QStringLiteral("Rua Sem Resposta"));
        enter(dialog, QStringLiteral("Localidade"), QStringLiteral("Faro"));
        enter(dialog, QStringLiteral("Codigo_Postal"), QStringLiteral("8000-001"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->error().has_value(), 20000);
        // The failed save leaves the tab with its old rows. The street is typed as Morada but
        // looked for under Morada1 in the tab's rows.
        QVERIFY(!tabFlowHolds(*editor->tabRows(2), QStringLiteral("Morada1=Rua Sem Resposta")));
        // Cleared just before closing, so the single query counted at the end can only come from
        // the close.
        m_fx->backend.clearRequests();
        QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
        // The typed address still counts as unsaved because its save got no answer, so closing
        // asks first. Discarding drops the edits in the dialog, not the row already stored.
        answerUnsavedEdits(dialog, "unsavedEditsDiscard");
        QVERIFY(awaitTask(std::move(opening)).ok());
        // has_value() comes first because the tab may have no rows while it is being read again.
        QTRY_VERIFY(editor->tabRows(2).has_value()
                    && tabFlowHolds(*editor->tabRows(2), QStringLiteral("Morada1=Rua Sem Resposta")));
        QCOMPARE(m_fx->backend.requestsFor(QStringLiteral("Entity.Address.Query")).size(), 1);
    }

    void aFailedListOpensNoDialog()
    {
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Lookup.Seller"),
                         [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("indisponível")); });
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        QVERIFY(showTab(editor.get(), 2));
        const Rows before = *editor->tabRows(2);
        // Awaited directly, unlike in the other tests: without a dialog there is nothing to
        // operate and the task must end by itself.
        QVERIFY(awaitTask(editor->openTabDialog(2, before.constFirst())).ok());
        QVERIFY(!editor->findChild<JqEntityTabDialog *>());
        QCOMPARE(editor->tabError().value_or(QString()),
                 QStringLiteral("Não foi possível carregar as listas de valores. Tente novamente."));
        // The failure is reported on the tab, but the rows already shown stay as they were.
        QCOMPARE(*editor->tabRows(2), before);
    }

    void savedContactLeavesNoneChosen()
    {
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        QVERIFY(showTab(editor.get(), 1));
        const Row contact = editor->tabRows(1)->constLast();
        editor->selectContact(contact);
        // Makes sure a contact really is selected beforehand; otherwise the check after saving
        // would pass without proving anything.
        QVERIFY(editor->selectedContact());
        QCoro::Task<void> opening = editor->openTabDialog(1, contact);
        JqEntityTabDialog *dialog = rowDialog(editor.get());
        QVERIFY(dialog);
        enter(dialog, QStringLiteral("Observacoes"), QStringLiteral("Encomendas às quartas"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        QVERIFY(awaitTask(std::move(opening)).ok());
        QVERIFY(!editor->selectedContact());
        QVERIFY(editor->contactMethods().isEmpty());
        QVERIFY(tabFlowHolds(*editor->tabRows(1), QStringLiteral("Observacoes=Encomendas às quartas")));
    }

    // A write through the dialog shows on the tab read again, and survives a restart.
    void writesShowOnTheTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("opened"); // "Field=Value" of the stored row; empty: a new row
        QTest::addColumn<QString>("steps");  // "Field=Value" typed or chosen, "?Field=text" picked, "delete"
        QTest::addColumn<QString>("shown");  // "F=V&G=W" one row holds afterwards; "!F=V": none holds it
        QTest::newRow("new contact") << 1 << "" << "Nome=Carla Sousa" << "Nome=Carla Sousa";
        QTest::newRow("address gets a seller") << 2 << "Codigo_Morada=1" << "Vendedor=marta" << "Vendedor=marta";
        // Only the town is changed; the street and number in the expected row show that saving
        // keeps the fields nobody touched.
        QTest::newRow("address keeps its street") << 2 << "Codigo_Morada=2" << "Localidade=Gaia"
                                                  << "Localidade=Gaia&Morada=Rua de Cedofeita&Numero=300";
        QTest::newRow("new brand and model") << 3 << "" << "Marca=NORD;Codigo_MM=N900" << "Codigo_MM=N900";
        QTest::newRow("related changed") << 4 << "Entidade_Relacionado=C0004" << "Observacoes=Fatura mensal"
                                         << "Observacoes=Fatura mensal";
        QTest::newRow("variable deleted") << 5 << "Variavel=CANAL" << "delete" << "!Variavel=CANAL";
        QTest::newRow("new access user") << 7 << "" << "User=joao.silva;Password=S3gredo!;ConfirmPassword=S3gredo!"
                                         << "User=joao.silva";
        // Typing "Gal" finds the article whose reference is CAF004, and the price typed with a
        // decimal comma, 1,75, is stored as 1.75.
        QTest::newRow("price through the picker") << 8 << "" << "?Referencia=Gal;Valor=1,75" << "Referencia=CAF004&Valor=1.75";
    }
    void writesShowOnTheTab()
    {
        QFETCH(int, tab);
        QFETCH(QString, opened);
        QFETCH(QString, steps);
        QFETCH(QString, shown);
        auto editor = openCustomer(QStringLiteral("C0001"));
        QVERIFY(editor);
        QVERIFY(showTab(editor.get(), tab));
        const bool absent = shown.startsWith(QLatin1Char('!'));
        const QString expected = absent ? shown.mid(1) : shown;
        // Checks the opposite state before the write, so the later check cannot pass on sample
        // data. For "!Variavel=CANAL", absent is true: a row must hold it now and none afterwards.
        // For "Vendedor=marta" it is the other way round.
        QCOMPARE(tabFlowHolds(*editor->tabRows(tab), expected), absent);
        Row row;
        if (!opened.isEmpty()) {
            const Rows stored = *editor->tabRows(tab);
            for (const Row &candidate : stored) {
                if (tabFlowHolds({candidate}, opened)) {
                    row = candidate;
                }
            }
            // Stops here if the row to edit is not on the tab; an empty row would open the dialog
            // for a new entry instead.
            QVERIFY2(!row.isEmpty(), qPrintable(opened));
        }
        m_fx->backend.clearRequests();
        QCoro::Task<void> opening = editor->openTabDialog(tab, row);
        JqEntityTabDialog *dialog = rowDialog(editor.get());
        QVERIFY(dialog);
        for (const QString &step : steps.split(QLatin1Char(';'))) {
            const qsizetype at = step.indexOf(QLatin1Char('='));
            if (step == u"delete") {
                QTest::mouseClick(dialog->deleteButton(), Qt::LeftButton);
                DeleteConfirmDialog *confirm = nullptr;
                QVERIFY(KivoTest::waitFor(
                    [&] { return (confirm = dialog->findChild<DeleteConfirmDialog *>()) != nullptr; }));
                QTest::mouseClick(confirm->deleteButton(), Qt::LeftButton);
            } else if (step.startsWith(QLatin1Char('?'))) {
                // For "?Referencia=Gal" the "=" is at index 11, so mid(1, 10) gives "Referencia"
                // and mid(12) gives "Gal".
                pick(dialog, step.mid(1, at - 1), step.mid(at + 1));
            } else {
                enter(dialog, step.left(at), step.mid(at + 1));
            }
            // A failed QVERIFY inside enter() or pick() returns only from that helper, so the test
            // has to stop itself before it saves a half-filled row.
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        // A confirmed deletion closes the dialog by itself; the other steps still need the save.
        if (steps != u"delete") {
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
        }
        QVERIFY(awaitTask(std::move(opening)).ok());
        QVERIFY(!editor->findChild<JqEntityTabDialog *>());
        // The requests were cleared before the dialog opened, so this counts the reading after the
        // write and would also catch a second, needless one.
        QCOMPARE(m_fx->backend.requestsFor(tabFlowQuery(tab)).size(), 1); // read again once
        QCOMPARE(tabFlowHolds(*editor->tabRows(tab), expected), !absent);

        // A new sample back end on the same database file answers the same.
        m_reopened = std::make_unique<SampleBackend>();
        m_reopened->setLog([](const QString &) {});
        QVERIFY(m_reopened->open(m_fx->sample->database().databaseName()));
        SampleBackend *reopened = m_reopened.get();
        // Requests that are not scripted now go to the new back end, so what it answers must come
        // from the database file and not from the first one's memory.
        m_fx->backend.setFallback([reopened](const FakeBackend::Request &request) { return reopened->handle(request); });
        // Asks through the callbacks instead of the editor, whose tab already holds rows read from
        // the first back end.
        const auto reread = awaitTask(m_fx->callbacks().lookup(tabFlowQuery(tab), QStringLiteral("C0001")));
        QVERIFY(reread.ok());
        QCOMPARE(tabFlowHolds(*reread.value, expected), !absent);
        if (tab == 7) {
            for (const Row &stored : *reread.value) {
                // The access user was created with a password, yet the rows read back must not
                // have that field at all, not even empty.
                QVERIFY(!stored.contains(QStringLiteral("Password")));
            }
        }
    }
};

// The test class is declared in this source file with Q_OBJECT, so the .moc file included below is
// needed for it to link.
QTEST_MAIN(TestEntityTabDialogFlow)
#include "test_wait.h"
#include "tst_entity_tab_dialog_flow.moc"
