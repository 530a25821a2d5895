// The components and compatible-articles panel against the sample back end in-process, one
// table per kind: actions and target fields, duplicates refused before anything is sent,
// writes confirmed by the target's presence, and the editor with the article picker.
#include "core/client/quenzor_service.h"
#include "office/catalogue/panels/catalog_article_picker.h"
#include "office/catalogue/panels/catalog_link_editor.h"
#include "office/catalogue/panels/catalog_links_panel.h"
#include "office/catalogue/panels/catalog_panel_kit.h"

#include "await_task.h"
#include "fake_backend.h"
#include "model_tester.h"
#include "office_backend_fixture.h"
#include "sample_sign_in.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// The test's whole world: back end, network client, service and signed-in session. Members are
// built in the order declared, and the later ones use `backend.url()` and `&client`, so moving
// `service` or `session` above them would read unbuilt objects. Destruction runs the other way
// round, ending the users before what they use.
struct LinksPanelBackend
{
    FakeBackend backend;
    SampleBackend &sample = backend.useSampleBackend();
    QNetworkAccessManager client;
    QuenzorService service{&client, backend.url()};
    QuenzorSession session = officeSampleSession(&client, backend.url());

    // Both functions capture `this`, so the fixture must outlive the panel that holds them. The
    // tests declare the fixture before the panel or its window, which makes the panel go first.
    CatalogPanelInputs inputs(const QString &reference, const QString &kind)
    {
        CatalogPanelInputs out;
        out.reference = reference;
        out.kind = kind;
        out.request = [this](QString action, QString query, Row fields) {
            return service.execute(session, std::move(action), std::move(query), 0, std::move(fields));
        };
        out.articleSearch = [this](QString text) {
            return service.execute(session, QStringLiteral("Catalog.Query"), std::move(text));
        };
        return out;
    }
};

// Stands in for the editor dialog: whatever link, kind or reference the panel passes, the answer
// is the row captured here, as though the user had filled it in and saved. It stays in force until
// another editor is set.
CatalogLinksPanel::EditLink linksEditorGiving(std::optional<Row> result)
{
    return [result](QWidget *, CatalogLinkKind, std::optional<Row>, QString, CatalogPanelInputs::ArticleSearch)
               -> QCoro::Task<std::optional<Row>> { co_return result; };
}

// Answers yes without a dialog, so a delete button runs straight through to its request.
CatalogPanelKit::Confirm linksConfirming()
{
    return [](QWidget *, QString, QString) -> QCoro::Task<bool> { co_return true; };
}

// Reads the displayed text through the model, so the result holds formatted cells such as
// "1,00000". The raw fields are in `kit->rows()`.
QStringList linksColumn(const CatalogPanelKit *kit, int column)
{
    QStringList out;
    for (int row = 0; row < kit->model()->rowCount(); ++row) {
        out.append(kit->model()->index(row, column).data().toString());
    }
    return out;
}

// Returns a panel whose first read has ended. The model tester is attached before the inputs are
// set, so it also watches the rows arrive.
std::unique_ptr<CatalogLinksPanel> linksPanelShowing(LinksPanelBackend &fixture, const QString &reference, const QString &kind)
{
    // Built as a component panel whatever `kind` is asked for, so a "compatible" case also goes
    // through the switch of kind in `setInputs`.
    auto panel = std::make_unique<CatalogLinksPanel>(3, CatalogLinkKind::component);
    attachModelTester(panel->kit()->model());
    panel->show();
    // The spy has to exist before `setInputs` starts the read, or the signal could be emitted with
    // nobody counting it.
    QSignalSpy ended(panel.get(), &CatalogLinksPanel::operationEnded);
    panel->setInputs(fixture.inputs(reference, kind));
    // `QVERIFY` returns without a value and so cannot be used in a function that returns a panel.
    // `qFatal` stops the run here instead of letting later checks work on an unread table.
    if (!ended.wait(5000)) {
        qFatal("no read of %s", qPrintable(reference));
    }
    return panel;
}
} // namespace

class TestCatalogLinksPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once ahead of the test functions, so the setting is in place before a fixture opens its
    // session.
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    // `targets` is in table order, because its first entry is the row the test deletes. `buttons`
    // is in button order too: "Eliminar" is button 1 for a component but button 0 for a compatible
    // article, which has no "Alterar".
    void eachKindReadsWritesAndDeletesItsOwnList_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("targetKey");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("component") << "component" << "PRA001" << "Catalog.Component" << "Referencia_Componente"
                                   << QStringList{"PRA010", "BEB001", "CAF001"} << QStringList{"Alterar", "Eliminar"};
        QTest::newRow("compatible") << "compatible" << "MER001" << "Catalog.Compatible" << "Referencia_Compativeis"
                                    << QStringList{"MER011", "MER010"} << QStringList{"Eliminar"};
    }
    // One list goes through read, create, change where the kind has it, delete and a refused
    // duplicate. The steps depend on each other: the CAF002 added first is the target of the
    // change and later the duplicate.
    void eachKindReadsWritesAndDeletesItsOwnList()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reference);
        QFETCH(QString, prefix);
        QFETCH(QString, targetKey);
        QFETCH(QStringList, targets);
        QFETCH(QStringList, buttons);
        LinksPanelBackend fixture;
        auto panel = linksPanelShowing(fixture, reference, kind);
        CatalogPanelKit *kit = panel->kit();
        // Exactly one query, even where the panel had to change kind first.
        QCOMPARE(fixture.backend.requestsFor(prefix + QStringLiteral(".Query")).size(), 1);
        QCOMPARE(linksColumn(kit, 0), targets);
        QCOMPARE(kit->model()->buttons(), buttons);

        // A new link: the kind's Create with its target field, confirmed by the list read back.
        Row result{{targetKey, "CAF002"}};
        if (kind == u"component") {
            result.insert(QStringLiteral("Quantidade"), QStringLiteral("2"));
        }
        panel->setEditLink(linksEditorGiving(result));
        QVERIFY(awaitTask(panel->edit(std::nullopt)).ok());
        QCOMPARE(kit->errorText(), QString());
        const Row created = OfficeBackendFixture::requestFields(fixture.backend.requestsFor(prefix + QStringLiteral(".Create")).constLast());
        QCOMPARE(created.value(QStringLiteral("Referencia")), reference);
        QCOMPARE(created.value(targetKey), QStringLiteral("CAF002"));
        QCOMPARE(linksColumn(kit, 0).constLast(), QStringLiteral("CAF002"));
        // The editor's row held no description, so this text can only have come from the back end
        // with the list read after the write.
        QCOMPARE(linksColumn(kit, 1).constLast(), QStringLiteral("Café descafeinado"));

        // The first row's first button: components change, compatible articles delete.
        kit->setConfirm(linksConfirming());
        // Copied before the delete, since the row is gone from the table by the time its `Data` is
        // compared with the request.
        const Row first = kit->rows().first();
        QSignalSpy ended(panel.get(), &CatalogLinksPanel::operationEnded);
        kit->activateRowButton(0, 0);
        QVERIFY(ended.wait(5000));
        if (kind == u"component") {
            QCOMPARE(fixture.backend.requestsFor(prefix + QStringLiteral(".Update")).size(), 1);
            kit->activateRowButton(0, 1);
            QVERIFY(ended.wait(5000));
        }
        QVERIFY(fixture.backend.requestsFor(QStringLiteral("Catalog.Compatible.Update")).isEmpty());
        // The delete names its link by the target and sends along the `Data` read with that row.
        const Row deleted = OfficeBackendFixture::requestFields(fixture.backend.requestsFor(prefix + QStringLiteral(".Delete")).constLast());
        QCOMPARE(deleted.value(targetKey), targets.first());
        QCOMPARE(deleted.value(QStringLiteral("Data")), first.value(QStringLiteral("Data")));
        QCOMPARE(kit->errorText(), QString());
        QVERIFY(!linksColumn(kit, 0).contains(targets.first()));

        // A listed article, blanks around it: refused with no request.
        const qsizetype creates = fixture.backend.requestsFor(prefix + QStringLiteral(".Create")).size();
        panel->setEditLink(linksEditorGiving(Row{{targetKey, QStringLiteral(" CAF002 ")}}));
        QVERIFY(awaitTask(panel->edit(std::nullopt)).ok());
        QCOMPARE(kit->errorText(), QStringLiteral("Este artigo já está associado."));
        QCOMPARE(fixture.backend.requestsFor(prefix + QStringLiteral(".Create")).size(), creates);
    }

    // The number of decimals belongs to the column: five for the quantity, two for the factor and
    // the price, four for the width. The flags are listed in row order: PRA010, BEB001, CAF001.
    void componentCellsAndFlags()
    {
        LinksPanelBackend fixture;
        auto panel = linksPanelShowing(fixture, QStringLiteral("PRA001"), QStringLiteral("component"));
        CatalogPanelKit *kit = panel->kit();
        QCOMPARE(linksColumn(kit, 2).first(), QStringLiteral("1,00000")); // Quantidade
        QCOMPARE(linksColumn(kit, 3).first(), QStringLiteral("1,00"));    // Factor
        QCOMPARE(linksColumn(kit, 4).first(), QStringLiteral("0,0000"));  // Largura
        QCOMPARE(linksColumn(kit, 6).first(), QStringLiteral("0,00"));    // Preço
        QCOMPARE(linksColumn(kit, 9), (QStringList{"Sim", "Não", "Não"})); // Fixo?
    }

    // The two canned answers report success but store nothing, so what the panel says next depends
    // on the list it reads back and not on the answer.
    void aChangeIsConfirmedByPresenceAlone()
    {
        LinksPanelBackend fixture;
        auto panel = linksPanelShowing(fixture, QStringLiteral("PRA001"), QStringLiteral("component"));
        CatalogPanelKit *kit = panel->kit();
        // Answered but not stored: a change still listed counts; a new link not listed does not.
        fixture.backend.on(QStringLiteral("JQ"), QStringLiteral("Catalog.Component.Update"),
                           [](const FakeBackend::Request &) { return FakeBackend::rows({{{"Erro", "0"}}}); });
        fixture.backend.on(QStringLiteral("JQ"), QStringLiteral("Catalog.Component.Create"),
                           [](const FakeBackend::Request &) { return FakeBackend::rows({{{"Erro", "0"}}}); });
        // Row 1 is BEB001. Quantity 9 is sent, the list read back still has BEB001 with 1,00000,
        // and no error is shown: the fields are not compared, just the target looked for.
        panel->setEditLink(linksEditorGiving(Row{{"Referencia_Componente", "BEB001"}, {"Quantidade", "9"}}));
        QVERIFY(awaitTask(panel->edit(kit->rows().at(1))).ok());
        QCOMPARE(kit->errorText(), QString());
        QCOMPARE(linksColumn(kit, 2).at(1), QStringLiteral("1,00000"));
        // BEB002 is not in the list and the canned Create does not add it, so the read that
        // follows cannot find it and the write counts as unconfirmed.
        panel->setEditLink(linksEditorGiving(Row{{"Referencia_Componente", "BEB002"}}));
        QVERIFY(awaitTask(panel->edit(std::nullopt)).ok());
        QCOMPARE(kit->errorText(), QStringLiteral("A gravação não foi confirmada pelo servidor."));
        // The back end refuses a change of a link it does not have, in its own words.
        fixture.backend.on(QStringLiteral("JQ"), QStringLiteral("Catalog.Component.Update"),
                           [&fixture](const FakeBackend::Request &request) { return fixture.sample.handle(request); });
        // The row being changed is PRA010 but the editor answers BEB009. The target sent is the
        // editor's, which is why the message names BEB009.
        panel->setEditLink(linksEditorGiving(Row{{"Referencia_Componente", "BEB009"}}));
        QVERIFY(awaitTask(panel->edit(kit->rows().at(0))).ok());
        QCOMPARE(kit->errorText(), QStringLiteral("O componente BEB009 não está associado."));
    }

    // MER001 has no components but two compatible articles, so the same reference gives an empty
    // table under one kind and a filled one under the other.
    void anotherKindEmptiesTheTableAndReadsItsList()
    {
        LinksPanelBackend fixture;
        auto panel = linksPanelShowing(fixture, QStringLiteral("MER001"), QStringLiteral("component"));
        CatalogPanelKit *kit = panel->kit();
        QCOMPARE(kit->rows().size(), 0);
        QCOMPARE(kit->emptyLabel()->text(), QStringLiteral("Nenhum componente encontrado"));
        QSignalSpy ended(panel.get(), &CatalogLinksPanel::operationEnded);
        panel->setInputs(fixture.inputs(QStringLiteral("MER001"), QStringLiteral("compatible")));
        // The kind has changed as soon as `setInputs` returns. The event loop has not run yet, so
        // the new list cannot have arrived.
        QCOMPARE(panel->kind(), CatalogLinkKind::compatible);
        QVERIFY(kit->rows().isEmpty());
        QVERIFY(ended.wait(5000));
        QCOMPARE(linksColumn(kit, 0), (QStringList{"MER011", "MER010"}));
        QCOMPARE(linksColumn(kit, 2).first(), QStringLiteral("Para torradas"));
        // The empty text follows the kind even while rows are listed, ready for a filter or a
        // delete that leaves none.
        QCOMPARE(kit->emptyLabel()->text(), QStringLiteral("Nenhum compatível encontrado"));
        // Shown again unchanged: no new read.
        panel->setInputs(fixture.inputs(QStringLiteral("MER001"), QStringLiteral("compatible")));
        QVERIFY(!kit->isBusy()); // a read would be under way already
        QCOMPARE(kit->rows().size(), 2);
        QCOMPARE(fixture.backend.requestsFor(QStringLiteral("Catalog.Compatible.Query")).size(), 1);
    }

    void theEditorPicksAnArticleAndSendsItsNumbers()
    {
        // The pause is static and holds for later pickers too, so it is shortened before one is
        // opened and set to 300 again at the end.
        CatalogArticlePicker::setPauseForTesting(20);
        LinksPanelBackend fixture;
        QWidget window;
        auto *panel = new CatalogLinksPanel(3, CatalogLinkKind::component, &window);
        window.resize(1000, 500);
        window.show();
        QSignalSpy ended(panel, &CatalogLinksPanel::operationEnded);
        panel->setInputs(fixture.inputs(QStringLiteral("PRA001"), QStringLiteral("component")));
        QVERIFY(ended.wait(5000));
        panel->kit()->newButton()->click();
        CatalogLinkEditor *editor = nullptr;
        // The editor opens some time after the click, so the search is repeated until it finds
        // one. The extra brackets keep the assignment apart from the comparison with null.
        QTRY_VERIFY((editor = window.findChild<CatalogLinkEditor *>()) != nullptr);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Novo componente"));
        QVERIFY(editor->shownBox()->isChecked());
        QCOMPARE(editor->numberField(QStringLiteral("Quantidade"))->text(), QStringLiteral("1"));

        editor->articleButton()->click();
        CatalogArticlePicker *picker = nullptr;
        QTRY_VERIFY((picker = window.findChild<CatalogArticlePicker *>()) != nullptr);
        // Watching starts before the typing, because the search is applied only after the pause
        // and an answer from the back end.
        QSignalSpy applied(picker, &CatalogArticlePicker::searchApplied);
        QTest::keyClicks(picker->searchField(), QStringLiteral("PRA00"));
        QVERIFY(applied.wait(5000));
        // Without this check the loop below would pass on an empty list, and `first()` would have
        // no row to return.
        QVERIFY(!picker->rows().isEmpty());
        for (const Row &row : picker->rows()) {
            QVERIFY(row.value(QStringLiteral("Referencia")) != u"PRA001"); // the edited article is never offered
        }
        const Row chosen = picker->rows().first();
        picker->choose(0);
        // The button shows the description, while the request further down carries the reference
        // of the same row.
        QTRY_COMPARE(editor->articleButton()->text(), chosen.value(QStringLiteral("Descricao")));

        // Six decimals are one more than a quantity may have, so the first save is refused: the
        // error shows and the editor stays open to be corrected.
        editor->numberField(QStringLiteral("Quantidade"))->setText(QStringLiteral("3.123456"));
        editor->findChild<QPushButton *>(QStringLiteral("linkSave"))->click();
        QVERIFY(editor->numberError(QStringLiteral("Quantidade"))->isVisibleTo(editor));
        // Typed with a comma, the quantity is sent as "3.5". The fixed box is cleared and the
        // shown box left ticked, so the request must hold one flag of each value.
        editor->numberField(QStringLiteral("Quantidade"))->setText(QStringLiteral("3,5"));
        editor->fixedBox()->setChecked(false);
        editor->findChild<QPushButton *>(QStringLiteral("linkSave"))->click();
        // The same spy served the first read. This wait is for the end of the save.
        QVERIFY(ended.wait(5000));
        const Row created = OfficeBackendFixture::requestFields(
            fixture.backend.requestsFor(QStringLiteral("Catalog.Component.Create")).constLast());
        QCOMPARE(created.value(QStringLiteral("Referencia_Componente")), chosen.value(QStringLiteral("Referencia")));
        QCOMPARE(created.value(QStringLiteral("Quantidade")), QStringLiteral("3.5"));
        QCOMPARE(created.value(QStringLiteral("Apresenta")), QStringLiteral("true"));
        QCOMPARE(created.value(QStringLiteral("Fixo")), QStringLiteral("false"));
        QCOMPARE(panel->kit()->errorText(), QString());
        CatalogArticlePicker::setPauseForTesting(300);
    }
};

// Creates the application object that widgets need. The include below it is required because a
// class with `Q_OBJECT` is defined in a source file.
QTEST_MAIN(TestCatalogLinksPanel)
#include "tst_catalog_links_panel.moc"
