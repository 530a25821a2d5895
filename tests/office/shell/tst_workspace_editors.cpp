// The workspace's record editors as the modules open them: categories, articles and customers,
// and how the host routes an editor's lookups and writes.
#include "workspace_editors_fixture.h"

using namespace WorkspaceEditorsTest;

// Checks how categories, articles and customers get from a list into their editors, and how the
// host turns an editor's lookups and writes into requests. A module is opened, a cell or the new
// button is clicked, and the editor that was built is read through last(), while content() shows
// whether the table or the editor is visible. Some tests hold a reply back and release it later,
// to see what becomes of a read that has been overtaken. The routing test at the end opens no
// module and calls the host's callbacks directly, one data row for each rule.
class TestWorkspaceEditors : public WorkspaceEditorsFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }
    void init() { setUpEditors(); }
    void cleanup() { tearDownEditors(); }

    void categoriesOpenFromTheListAndNew()
    {
        openModule(6);
        // The cell belongs to the sorted view, so its index is mapped to the source before the
        // model is asked. The bare view row would name another record as soon as the order
        // differs.
        const Row first = content()->model()->recordAt(content()->sortModel()->mapToSource(cell(0, 0)).row());
        click(cell(0, 1));
        QTRY_COMPARE(m_built->size(), 1);
        QCOMPARE(last().kind, EditorKind::category);
        // Read again by its code, as its editor names, and opened on what is stored.
        QCOMPARE(last().row.value(QStringLiteral("Categoria")), first.value(QStringLiteral("Categoria")));
        QCOMPARE(last().row.value(QStringLiteral("Descricao")), first.value(QStringLiteral("Descricao")));
        QVERIFY(!last().isNew);
        QCOMPARE(content()->editorKey(), QStringLiteral("category-form-") + first.value(QStringLiteral("Categoria")));
        QCOMPARE(content()->editor(), last().widget.data());
        // The editor takes the place of the table, so only one of them is visible at a time.
        QVERIFY(!content()->table()->isVisible());
        QVERIFY(last().callbacks.save);
        // The category editor gets a save callback but no general execute.
        QVERIFY(!last().callbacks.execute);

        last().callbacks.close();
        QVERIFY(!state()->openOf(QStringLiteral("Category")));
        // The open record is cleared within the call, but the widget may be destroyed later, so
        // only the widget is waited for.
        QTRY_VERIFY(!last().widget);
        QVERIFY(content()->table()->isVisible());

        clickNew();
        QCOMPARE(m_built->size(), 2);
        QCOMPARE(content()->editorKey(), QStringLiteral("category-form-new"));
        QVERIFY(last().isNew);
        // The whole row is compared, so an extra or missing default fails as well. The outer
        // parentheses keep the commas of the braces from splitting the macro's arguments.
        QCOMPARE(last().row, (Row{{QStringLiteral("Activo"), QStringLiteral("1")}, {QStringLiteral("POS"), QStringLiteral("0")}}));
    }

    void anEditorNobodyRegisteredLeadsBack()
    {
        plugRecordEditor(QStringLiteral("Category"), {});
        openModule(6);
        clickNew();
        QWidget *editor = content()->editor();
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), QStringLiteral("editorUnavailable"));
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("editorUnavailableBack")), Qt::LeftButton);
        QVERIFY(!state()->openOf(QStringLiteral("Category")));
        QVERIFY(content()->table()->isVisible());
    }

    void theCatalogueListsEveryArticleToItsLast()
    {
        openModule(5);
        // One read of the categories is expected on the first opening; later checks compare
        // against this same 1 to show that it is not repeated.
        QCOMPARE(m_fx->sent(QStringLiteral("Category.Query")), 1);
        QCOMPARE(editorFieldsOf(m_fx->backend.requestsFor(QStringLiteral("Category.Query")).first()).value(QStringLiteral("Limite")),
                 QStringLiteral("50"));
        QVERIFY(!catalog()->filterValues().categories.isEmpty());
        QCOMPARE(catalog()->filterValues().categories.constFirst(), (LookupValue{QStringLiteral("BEB"), QStringLiteral("Bebidas")}));
        // The category no longer in use is not offered.
        for (const LookupValue &item : catalog()->filterValues().categories) {
            QVERIFY(item.code != u"NAT");
        }
        // No category is forced: the list is the whole catalogue, counted whole.
        QVERIFY(catalog()->filterValues().category.isEmpty());
        auto *categories = content()->findChild<JqValueList *>(QStringLiteral("categoryFilter"));
        QVERIFY(categories);
        QCOMPARE(categories->displayedText(), QStringLiteral("Todas as categorias"));
        const int stored = storedCount(QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = 'x'"));
        // With 20 rows to a page, more than 40 articles need at least three pages, so the loop
        // below has to load more than once.
        QVERIFY(stored > 40);
        QCOMPARE(state()->totalCount, stored);
        QCOMPARE(int(state()->rows.size()), 20);
        QSet<QString> seenCategories;
        auto *more = content()->findChild<QPushButton *>(QStringLiteral("loadMoreButton"));
        // Each click adds a page. The button must stay visible while rows are missing and
        // disappear once the list is complete.
        while (state()->rows.size() < state()->totalCount) {
            QVERIFY(more->isVisible());
            QTest::mouseClick(more, Qt::LeftButton);
            QTRY_VERIFY(!state()->loading);
        }
        QVERIFY(!more->isVisible());
        QSet<QString> references;
        for (const Row &row : state()->rows) {
            references.insert(row.value(QStringLiteral("Referencia")));
            seenCategories.insert(row.value(QStringLiteral("Categoria")));
        }
        // The set drops duplicates, so equal counts mean that no article was repeated or skipped
        // between pages.
        QCOMPARE(int(references.size()), stored);
        QVERIFY(seenCategories.size() > 1);

        // A category narrows the list; its articles all reachable.
        catalog()->chooseCategory(QStringLiteral("VIN"));
        QTRY_VERIFY(!state()->loading);
        const int wines = storedCount(QStringLiteral("SELECT COUNT(*) FROM articles WHERE company = 'x' AND category = 'VIN'"));
        // The total follows the filter and is compared with the database's own count, not with the
        // rows loaded so far.
        QCOMPARE(state()->totalCount, wines);
        for (const Row &row : state()->rows) {
            QCOMPARE(row.value(QStringLiteral("Categoria")), QStringLiteral("VIN"));
        }

        // Leaving the module and coming back keeps the loaded categories, clears the chosen one
        // and reads the list exactly once more.
        openModule(0);
        const int catalogReads = m_fx->sent(QStringLiteral("Catalog.Query"));
        openModule(5);
        QCOMPARE(m_fx->sent(QStringLiteral("Category.Query")), 1);
        QVERIFY(catalog()->filterValues().category.isEmpty());
        QCOMPARE(m_fx->sent(QStringLiteral("Catalog.Query")), catalogReads + 1);
        QVERIFY(!state()->rows.isEmpty());

        // Without a category a search finds an article of any category.
        search(QStringLiteral("Tosta"));
        QVERIFY(!state()->rows.isEmpty());
        for (const Row &row : state()->rows) {
            QVERIFY(row.value(QStringLiteral("Descricao")).contains(QStringLiteral("Tosta"), Qt::CaseInsensitive));
        }

        // "Atualizar categorias" with categories loaded reads none again but reloads the list.
        auto *refresh = content()->findChild<QToolButton *>(QStringLiteral("refreshCategoriesButton"));
        QVERIFY(refresh && refresh->isVisible());
        QTest::mouseClick(refresh, Qt::LeftButton);
        // The two reads are the return to the module and this refresh; the search in between must
        // not add a Catalog.Query.
        QTRY_COMPARE(m_fx->sent(QStringLiteral("Catalog.Query")), catalogReads + 2);
        QTRY_VERIFY(!state()->loading);
        QCOMPARE(m_fx->sent(QStringLiteral("Category.Query")), 1);

        // A tap reads the article by its reference and opens it over the list row.
        const Row tapped = content()->model()->recordAt(content()->sortModel()->mapToSource(cell(0, 0)).row());
        click(cell(0, 1));
        QTRY_COMPARE(m_built->size(), 1);
        // The article is read with the same action as the list, narrowed by its reference, so the
        // last such request is the one the tap sent.
        const Row sent = editorFieldsOf(m_fx->backend.requestsFor(QStringLiteral("Catalog.Query")).last());
        QCOMPARE(sent.value(QStringLiteral("Referencia")), tapped.value(QStringLiteral("Referencia")));
        QCOMPARE(last().kind, EditorKind::catalog);
        QVERIFY(!last().isNew);
        QCOMPARE(last().row.value(QStringLiteral("Descricao")), tapped.value(QStringLiteral("Descricao")));
        QCOMPARE(content()->editorKey(), QStringLiteral("catalog-form-") + tapped.value(QStringLiteral("Referencia")));
        QVERIFY(last().callbacks.openAi);
        QVERIFY(last().callbacks.save);

        // "NOVO" takes the chosen category.
        last().callbacks.close();
        catalog()->chooseCategory(QStringLiteral("BEB"));
        QTRY_VERIFY(!state()->loading);
        clickNew();
        QVERIFY(last().isNew);
        QCOMPARE(last().row.value(QStringLiteral("Categoria")), QStringLiteral("BEB"));
        // The keys are compared in order: four defaults first, then the category taken from the
        // filter.
        QCOMPARE(last().row.keys(), (QStringList{"Activo", "Vendedor", "Servico", "POS", "Categoria"}));
    }

    void aFailedCategoryLoadStillListsTheCatalogue()
    {
        // The failure is set before the module opens, because the categories are read during the
        // opening.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Category.Query"),
                         [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("Servidor ocupado")); });
        openModule(5);
        QVERIFY(catalog()->filterValues().categories.isEmpty());
        QVERIFY(catalog()->filterValues().category.isEmpty());
        QCOMPARE(m_fx->sent(QStringLiteral("Catalog.Query")), 1);
        // Without categories the list request must leave the field out altogether, so that the
        // whole catalogue comes back.
        QVERIFY(!editorFieldsOf(m_fx->backend.requestsFor(QStringLiteral("Catalog.Query")).first()).contains(QStringLiteral("Categoria")));
        QVERIFY(!state()->rows.isEmpty());
        // The failed category read does not become an error of the list, which did load.
        QVERIFY(!state()->errorText);
    }

    void ofTwoQuickEntityTapsOnlyTheSecondOpens()
    {
        openModule(4);
        search(QStringLiteral("mar"));
        QVERIFY(state()->rows.size() >= 2);
        const Row first = state()->rows.at(0);
        const Row second = state()->rows.at(1);
        // Both reads are held, so neither can finish before the second tap is made.
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Read"), [](const FakeBackend::Request &) { return editorHeld(); });
        host()->details(first);
        host()->details(second);
        // Both requests have to be waiting before the release; otherwise the second read could
        // arrive after it and never be answered.
        QTRY_COMPARE(m_fx->backend.heldCount(), 2);
        // One reply with both rows answers both reads, so each finds its own record. What decides
        // is then the order of the taps and not a reply that failed to match.
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply({first, second}));
        QTRY_VERIFY(state()->openOf(QStringLiteral("Entity")));
        QCOMPARE(m_built->size(), 1);
        QCOMPARE(last().row, second);
        QCOMPARE(content()->editorKey(), QStringLiteral("entity-form-") + second.value(QStringLiteral("Entidade")));
        // The overtaken read ends silently: the clerk has moved on and is told nothing about it.
        QVERIFY(SnackBar::currentText(ws()).isEmpty());
    }

    void aModuleSwitchDuringTheReadOpensNothing()
    {
        openModule(4);
        search(QStringLiteral("mar"));
        const Row first = state()->rows.at(0);
        m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Read"), [](const FakeBackend::Request &) { return editorHeld(); });
        host()->details(first);
        // The read must be on its way before the module changes, or there would be no late reply
        // to ignore.
        QTRY_COMPARE(m_fx->backend.heldCount(), 1);
        openModule(6);
        m_fx->backend.releaseHeld(OfficeBackendFixture::rowsReply({first}));
        // One more exchange: the held reply has arrived by its end.
        QuenzorService other(&m_fx->client, m_fx->backend.url());
        QVERIFY(awaitTask(other.companies(m_fx->sampleSession)).ok());
        // The customer's record did arrive, but after the switch, so it must not open over the
        // categories.
        QVERIFY(!state()->hasOpenEditor());
        QVERIFY(m_built->isEmpty());
    }

    void entityReadFailuresGoToASnackBar_data()
    {
        QTest::addColumn<Row>("listRow");
        QTest::addColumn<QString>("replyCode"); // empty: the sample back end answers
        QTest::addColumn<QString>("snack");
        // The list row asks for C0048 and the reply carries C0049: a reply without error still has
        // to be about the record that was asked for.
        QTest::newRow("reply with another code") << Row{{QStringLiteral("Entidade"), QStringLiteral("C0048")}}
                                                 << QStringLiteral("C0049")
                                                 << QStringLiteral("O servidor não confirmou a leitura da entidade.");
        QTest::newRow("list row without a code") << Row{{QStringLiteral("Nome"), QStringLiteral("Ana")}} << QString()
                                                 << QStringLiteral("A lista não devolveu uma entidade válida.");
    }

    void entityReadFailuresGoToASnackBar()
    {
        QFETCH(Row, listRow);
        QFETCH(QString, replyCode);
        QFETCH(QString, snack);
        openModule(4);
        // Only the first case replaces the reply. The other fails on the list row itself, which
        // has no code to read by.
        if (!replyCode.isEmpty()) {
            m_fx->backend.on(QStringLiteral("JQ"), QStringLiteral("Entity.Read"), [replyCode](const FakeBackend::Request &) {
                return OfficeBackendFixture::rowsReply({Row{{QStringLiteral("Entidade"), replyCode}}});
            });
        }
        const auto outcome = awaitTask(entities()->openEntity(listRow));
        // The failure is reported in the snack bar and not thrown, so the task itself ends well in
        // both cases.
        QVERIFY(outcome.ok());
        QCOMPARE(SnackBar::currentText(ws()), snack);
        QVERIFY(!state()->openOf(QStringLiteral("Entity")));
        QVERIFY(m_built->isEmpty());
    }

    void aNewEntityIsSavedAndListed()
    {
        openModule(4);
        // The search finds nobody at first, so a single row after the save shows that the list was
        // loaded again under the same search.
        search(QStringLiteral("Zulmira"));
        QVERIFY(state()->rows.isEmpty());
        // The chips filter nothing: "Tudo" stays marked and nothing is sent.
        const int listReads = m_fx->sent(QStringLiteral("Entity.Query"));
        auto *debt = content()->findChild<QPushButton *>(QStringLiteral("entityChip2"));
        QTest::mouseClick(debt, Qt::LeftButton);
        // The click does not leave the chip marked, so the marked chip always matches the list,
        // which is unfiltered.
        QVERIFY(!debt->isChecked());
        QVERIFY(content()->findChild<QPushButton *>(QStringLiteral("entityChip0"))->isChecked());
        QCOMPARE(m_fx->sent(QStringLiteral("Entity.Query")), listReads);
        clickNew();
        QCOMPARE(m_built->size(), 1);
        QVERIFY(last().isNew);
        QCOMPARE(content()->editorKey(), QStringLiteral("entity-form-new"));
        QCOMPARE(last().row.keys(), (QStringList{"Tipo_Entidade", "Activo", "Privado", "Pais", "Actividade"}));
        QVERIFY(!content()->findChild<QWidget *>(QStringLiteral("entityListBar"))->isVisible());
        // The new editor's defaults are kept and only the name is added, as a clerk filling in the
        // least possible would do.
        Row values = last().row;
        values.insert(QStringLiteral("Nome"), QStringLiteral("Zulmira Quaresma"));
        const auto saved = awaitTask(last().callbacks.save(values));
        QVERIFY2(saved.ok(), saved.what().c_str());
        QCOMPARE(SnackBar::currentText(ws()), QStringLiteral("Entidade criada."));
        QVERIFY(!state()->openOf(QStringLiteral("Entity")));
        // The save ends only after the list has been reloaded, so the row can be checked without
        // waiting.
        QVERIFY(!state()->loading);
        QCOMPARE(state()->rows.size(), 1);
        QCOMPARE(state()->rows.constFirst().value(QStringLiteral("Nome")), QStringLiteral("Zulmira Quaresma"));
        QVERIFY(content()->table()->isVisible());
    }

    void lookupAndExecuteRouting_data()
    {
        // The kind travels as an int, so the enum does not have to be registered with Qt's meta
        // types for QFETCH.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("isExecute");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expectedFields"); // beyond Query and Page, in order
        // The limit depends on both the editor and the action: Entity.Query gets Limite=100 from
        // the document and entity editors but nothing extra from the catalogue's, and
        // Lookup.Country gets nothing even from the document editor.
        QTest::newRow("document lookup of customers") << int(EditorKind::document) << false << "Entity.Query" << QStringList{"Limite=100"};
        QTest::newRow("document lookup of categories") << int(EditorKind::document) << false << "Category.Query" << QStringList{"Limite=100"};
        QTest::newRow("document lookup of others") << int(EditorKind::document) << false << "Lookup.Country" << QStringList{};
        QTest::newRow("entity lookup of customers") << int(EditorKind::entity) << false << "Entity.Query" << QStringList{"Limite=100"};
        QTest::newRow("entity lookup of others") << int(EditorKind::entity) << false << "Lookup.Vat" << QStringList{};
        QTest::newRow("catalogue lookup plain") << int(EditorKind::catalog) << false << "Entity.Query" << QStringList{};
        QTest::newRow("category lookup without fields") << int(EditorKind::category) << false << "Category.Query" << QStringList{};
        // The test sends A=1 and an empty B. An action that keeps empties shows "B=" among its
        // fields, so a field can be cleared; the others send A alone.
        QTest::newRow("document close keeps empties") << int(EditorKind::document) << true << "Document.Close" << QStringList{"A=1", "B="};
        QTest::newRow("document update keeps empties") << int(EditorKind::document) << true << "Document.Update" << QStringList{"A=1", "B="};
        QTest::newRow("other document action drops them") << int(EditorKind::document) << true << "Document.Line.Query" << QStringList{"A=1"};
        // The write decides, not the editor that sends it: a kept write goes again the same way.
        QTest::newRow("document update from another editor keeps empties") << int(EditorKind::entity) << true << "Document.Update" << QStringList{"A=1", "B="};
        QTest::newRow("other entity write drops them") << int(EditorKind::entity) << true << "Entity.Price.Update" << QStringList{"A=1"};
        QTest::newRow("catalogue panel write drops them") << int(EditorKind::catalog) << true << "Catalog.Price.Save" << QStringList{"A=1"};
    }

    void lookupAndExecuteRouting()
    {
        QFETCH(int, kind);
        QFETCH(bool, isExecute);
        QFETCH(QString, action);
        QFETCH(QStringList, expectedFields);
        // The reply is set before the callback runs, so each action in the table gets an answer
        // and the test depends only on what was sent.
        replyEmpty(action);
        // The callbacks are asked for directly, without opening an editor, so a row tests the
        // routing alone.
        const WorkspaceEditorCallbacks callbacks = host()->callbacks(editorName(EditorKind(kind)), Row{{QStringLiteral("Documento"), QStringLiteral("7")}}, false);
        const Row fields{{QStringLiteral("A"), QStringLiteral("1")}, {QStringLiteral("B"), QString()}};
        const auto outcome = isExecute ? awaitTask(callbacks.execute(action, QStringLiteral("ana"), fields))
                                       : awaitTask(callbacks.lookup(action, QStringLiteral("ana")));
        QVERIFY2(outcome.ok(), outcome.what().c_str());
        QCOMPARE(m_fx->sent(action), 1);
        const Row sent = editorFieldsOf(m_fx->backend.requestsFor(action).constFirst());
        QStringList extra;
        for (const auto &[key, value] : sent) {
            // The four fields common to these requests are left out, and the rest stay in the
            // order sent, such as "A=1" and then "B=".
            if (key != u"Action" && key != u"Version" && key != u"Query" && key != u"Page") {
                extra << key + QLatin1Char('=') + value;
            }
        }
        QCOMPARE(extra, expectedFields);
        // The text typed by the clerk arrives as Query on both paths, lookup and execute.
        QCOMPARE(sent.value(QStringLiteral("Query")), QStringLiteral("ana"));
    }
};

QTEST_MAIN(TestWorkspaceEditors)
#include "tst_workspace_editors.moc"
