// The industrialisation panel against the sample back end in-process: reading, number cells,
// the editor's digit limits, duplicates refused before anything is sent, the fixed flag as
// the editor writes it, and a failed read after a good one.
#include "core/client/quenzor_service.h"
#include "office/catalogue/panels/catalog_industry_editor.h"
#include "office/catalogue/panels/catalog_industry_panel.h"
#include "office/catalogue/panels/catalog_industry_rules.h"
#include "office/catalogue/panels/catalog_panel_kit.h"
#include "platform/ui/dialog_room.h"

#include "await_task.h"
#include "fake_backend.h"
#include "model_tester.h"
#include "office_backend_fixture.h"
#include "sample_sign_in.h"
#include "widget_fit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// Holds the back end, the client and a signed-in session for one test. The members are initialised
// in declaration order, and service and session both need client and backend.url(), so they must
// stay below those two.
struct IndustryPanelBackend
{
    FakeBackend backend;
    SampleBackend &sample = backend.useSampleBackend();
    QNetworkAccessManager client;
    QuenzorService service{&client, backend.url()};
    QuenzorSession session = officeSampleSession(&client, backend.url());

    // The callbacks capture this, so the fixture must stay in place and outlive the panel that
    // holds them. The tests keep to this by declaring the fixture before the panel. A blank
    // reference is passed on as it is, which the last test relies on.
    CatalogPanelInputs inputs(const QString &reference)
    {
        CatalogPanelInputs out;
        out.reference = reference;
        out.request = [this](QString action, QString query, Row fields) {
            return service.execute(session, std::move(action), std::move(query), 0, std::move(fields));
        };
        out.articleSearch = [this](QString text) {
            return service.execute(session, QStringLiteral("Catalog.Query"), std::move(text));
        };
        return out;
    }
};

// Takes the place of the editor dialog: whatever line the panel hands over, the answer is the
// result fixed here, so a test drives edit() without opening a window.
CatalogIndustryPanel::EditLine industryEditorGiving(std::optional<Row> result)
{
    // A coroutine lambda reads its captures through the closure object, so that object must live
    // until the body has run. The body never suspends before it returns.
    return [result](QWidget *, std::optional<Row>, CatalogPanelInputs::ArticleSearch) -> QCoro::Task<std::optional<Row>> {
        co_return result;
    };
}

// Reads the displayed text of one column from the model, not from kit->rows(). It therefore sees
// only the lines of the page on show, after the filter, formatted as the user reads them.
QStringList industryColumn(const CatalogPanelKit *kit, int column)
{
    QStringList out;
    for (int row = 0; row < kit->model()->rowCount(); ++row) {
        out.append(kit->model()->index(row, column).data().toString());
    }
    return out;
}

// Returns a panel whose first read has ended, so callers can look at its rows at once. The model
// tester is attached before any data arrives and so watches the first fill too.
std::unique_ptr<CatalogIndustryPanel> industryPanelShowing(IndustryPanelBackend &fixture, const QString &reference)
{
    auto panel = std::make_unique<CatalogIndustryPanel>(4);
    attachModelTester(panel->kit()->model());
    panel->show();
    // The spy is connected before setInputs starts the read. Its wait() runs the event loop for up
    // to five seconds and returns true only if the signal arrives in that time.
    QSignalSpy ended(panel.get(), &CatalogIndustryPanel::operationEnded);
    panel->setInputs(fixture.inputs(reference));
    if (!ended.wait(5000)) {
        // QVERIFY would only return from this helper, and with no value for the caller, so a
        // missing read stops the whole run instead.
        qFatal("no read of %s", qPrintable(reference));
    }
    return panel;
}

// The fields of `wanted` among those a request carried, in the order they were sent.
QStringList industrySent(const Row &fields, const QStringList &wanted)
{
    // Starts from the request's own keys and drops the others. Walking through wanted instead
    // would give back wanted's order and hide fields sent in the wrong one.
    QStringList out = fields.keys();
    out.removeIf([&wanted](const QString &key) { return !wanted.contains(key); });
    return out;
}

// A line as the editor would return it, with numbers as text and a decimal point. It carries no
// Data, so a caller changing an existing line must add that itself.
Row industryLine(const QString &article, const QString &quantity, const QString &cost, const QString &fixed)
{
    return Row{{"Referencia_Industria", article}, {"Quantidade", quantity}, {"Factor", "1"}, {"Largura", "0"},
               {"Altura", "0"},  {"Preco_Custo", cost},  {"Resto", "0"},  {"Fixo", fixed}};
}
} // namespace

class TestCatalogIndustryPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void readsTheLinesAndShowsTheirNumbers()
    {
        IndustryPanelBackend fixture;
        auto panel = industryPanelShowing(fixture, QStringLiteral("CAF009"));
        CatalogPanelKit *kit = panel->kit();
        QCOMPARE(industryColumn(kit, 0), (QStringList{"MER001", "CAF008"}));
        QCOMPARE(industryColumn(kit, 2), (QStringList{"0,250", "1,000"}));  // Qtd.: three decimals
        QCOMPARE(industryColumn(kit, 6), (QStringList{"1,20", "0,40"}));    // Custo: two
        QCOMPARE(industryColumn(kit, 9), (QStringList{"0,30", "0,40"}));    // the back end's subtotal
        QCOMPARE(kit->model()->buttons(), (QStringList{"Alterar", "Eliminar"}));

        // "2" and "12.5" as sent, read back.
        panel->setEditLine(industryEditorGiving(industryLine("BEB001", "2", "12.5", "false")));
        QVERIFY(awaitTask(panel->edit(std::nullopt)).ok());
        QCOMPARE(kit->errorText(), QString());
        QCOMPARE(industryColumn(kit, 2).constLast(), QStringLiteral("2,000"));
        QCOMPARE(industryColumn(kit, 6).constLast(), QStringLiteral("12,50"));
        // 2 × 12.5 with a factor of 1 gives 25,00, so a Largura and Altura of 0 do not bring the
        // subtotal to zero.
        QCOMPARE(industryColumn(kit, 9).constLast(), QStringLiteral("25,00"));
        const Row created = OfficeBackendFixture::requestFields(
            fixture.backend.requestsFor(QStringLiteral("Catalog.Industry.Create")).constLast());
        const QStringList order{"Referencia", "Referencia_Industria", "Quantidade", "Factor", "Largura",
                                "Altura",     "Preco_Custo",          "Resto",      "Fixo",   "Data"};
        // The list of names ends with Data but only the first nine are expected. One comparison
        // thus checks that they are all sent, that their order is kept and that a new line sends
        // no Data.
        QCOMPARE(industrySent(created, order), order.mid(0, 9));
    }

    void aLineSavedAsFixedShowsSim()
    {
        // The editor writes "true"; the table must read it as the editor does.
        IndustryPanelBackend fixture;
        auto panel = industryPanelShowing(fixture, QStringLiteral("CAF001"));
        CatalogIndustryEditor editor(std::nullopt, {});
        // A new line starts out as fixed, before the user touches the box.
        QVERIFY(editor.fixedBox()->isChecked());
        editor.show();
        QVERIFY(editor.width() <= DialogRoom::smallestWindow.width() && editor.height() <= DialogRoom::smallestWindow.height());
        // Retried because the layout may still be settling just after show(). The names of the cut
        // widgets are joined into the failure message.
        QTRY_VERIFY2(cutWidgets(&editor).isEmpty(), qPrintable(cutWidgets(&editor).join(QStringLiteral("; "))));
        panel->setEditLine(industryEditorGiving(industryLine("CAF011", "1", "0.5", "true")));
        QVERIFY(awaitTask(panel->edit(std::nullopt)).ok());
        // The whole column is compared, so the saved line must also be the only one listed for
        // CAF001.
        QCOMPARE(industryColumn(panel->kit(), 8), QStringList{"Sim"});
        // An existing line opens with the box as the table shows it.
        CatalogIndustryEditor changing(panel->kit()->rows().first(), {});
        QVERIFY(changing.fixedBox()->isChecked());
        QVERIFY(!changing.articleButton()->isEnabled());
    }

    void aChangeAndADeletionAreConfirmedByTheListReadBack()
    {
        IndustryPanelBackend fixture;
        auto panel = industryPanelShowing(fixture, QStringLiteral("CAF009"));
        CatalogPanelKit *kit = panel->kit();
        // A copy, because the list is read again after the change while the Data and Descricao of
        // this line are still needed below.
        const Row first = kit->rows().first();
        Row changed = industryLine("MER001", "3", "1.20", "false");
        // industryLine leaves Data out, so the change takes over the value of the line it
        // replaces.
        changed.insert(QStringLiteral("Data"), first.value(QStringLiteral("Data")));
        panel->setEditLine(industryEditorGiving(changed));
        QVERIFY(awaitTask(panel->edit(first)).ok());
        QCOMPARE(kit->errorText(), QString());
        QCOMPARE(industryColumn(kit, 2).first(), QStringLiteral("3,000"));
        QCOMPARE(industryColumn(kit, 8).first(), QStringLiteral("Não"));

        QString asked;
        kit->setConfirm([&asked](QWidget *, QString, QString text) -> QCoro::Task<bool> {
            asked = text;
            co_return true;
        });
        QVERIFY(awaitTask(panel->remove(kit->rows().first())).ok());
        QCOMPARE(asked, QStringLiteral("Eliminar o artigo «") + first.value(QStringLiteral("Descricao"))
                            + QStringLiteral("» desta industrialização?"));
        const Row deleted = OfficeBackendFixture::requestFields(
            fixture.backend.requestsFor(QStringLiteral("Catalog.Industry.Delete")).constLast());
        // Quantidade and Fixo are asked for only to show that they are absent: a deletion carries
        // the two references and Data, in that order.
        QCOMPARE(industrySent(deleted, {"Referencia", "Referencia_Industria", "Quantidade", "Fixo", "Data"}),
                 (QStringList{"Referencia", "Referencia_Industria", "Data"}));
        QCOMPARE(industryColumn(kit, 0), QStringList{"CAF008"});
        QCOMPARE(kit->errorText(), QString());

        // Answered but not stored: the deletion is reported unconfirmed.
        fixture.backend.on(QStringLiteral("JQ"), QStringLiteral("Catalog.Industry.Delete"),
                           [](const FakeBackend::Request &) { return FakeBackend::rows({{{"Erro", "0"}}}); });
        // The fake answer reports no error but leaves the line stored. The panel finds it again in
        // the list it reads back, so an answer without an error is not enough to count as a
        // deletion.
        QVERIFY(awaitTask(panel->remove(kit->rows().first())).ok());
        QCOMPARE(kit->errorText(), QStringLiteral("A eliminação não foi confirmada pelo servidor."));
    }

    void aDuplicateAnywhereInTheListIsRefusedUnsent()
    {
        IndustryPanelBackend fixture;
        auto panel = industryPanelShowing(fixture, QStringLiteral("CAF009"));
        CatalogPanelKit *kit = panel->kit();
        // Ten lines more: the last one stands on the second page.
        const QStringList articles{"BEB001", "BEB002", "BEB003", "BEB004", "BEB005",
                                   "BEB006", "BEB007", "BEB008", "BEB009", "BEB010"};
        for (const QString &article : articles) {
            panel->setEditLine(industryEditorGiving(industryLine(article, "1", "0", "true")));
            QVERIFY(awaitTask(panel->edit(std::nullopt)).ok());
        }
        // The two lines CAF009 starts with and the ten just added. rows() holds the full list,
        // whatever the page.
        QCOMPARE(kit->rows().size(), 12);
        QCOMPARE(kit->pager().shownPage(12), 0);
        QVERIFY(!industryColumn(kit, 0).contains(QStringLiteral("BEB010")));
        // Counted after the ten real creations, so that the comparison at the end shows that
        // neither refused line reached the back end.
        const qsizetype creates = fixture.backend.requestsFor(QStringLiteral("Catalog.Industry.Create")).size();
        panel->setEditLine(industryEditorGiving(industryLine("BEB010", "1", "0", "true")));
        QVERIFY(awaitTask(panel->edit(std::nullopt)).ok());
        QCOMPARE(kit->errorText(), QStringLiteral("O artigo já existe na industrialização."));
        // Hidden by the filter counts too.
        kit->filterField()->setText(QStringLiteral("zzz"));
        panel->setEditLine(industryEditorGiving(industryLine("MER001", "1", "0", "true")));
        QVERIFY(awaitTask(panel->edit(std::nullopt)).ok());
        QCOMPARE(kit->errorText(), QStringLiteral("O artigo já existe na industrialização."));
        QCOMPARE(fixture.backend.requestsFor(QStringLiteral("Catalog.Industry.Create")).size(), creates);
    }

    // Limits differ by field: fifteen digits pass for Preco_Custo but not for Largura, and five
    // decimals pass for Quantidade where Factor refuses three. A comma is accepted and sent as a
    // point, 12,5 becoming 12.5, while text with both separators is refused.
    void theEditorKeepsEachFieldsDigitLimits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent"); // empty: refused
        QTest::newRow("factor with a comma") << "Factor" << "12,5" << "12.5";
        QTest::newRow("factor of five digits") << "Factor" << "12345" << "";
        QTest::newRow("factor of three decimals") << "Factor" << "1.234" << "";
        QTest::newRow("quantity of five decimals") << "Quantidade" << "1,23456" << "1.23456";
        QTest::newRow("negative quantity") << "Quantidade" << "-1" << "";
        QTest::newRow("empty quantity") << "Quantidade" << "" << "";
        QTest::newRow("thousands separator") << "Preco_Custo" << "1.234,5" << "";
        QTest::newRow("cost of fifteen digits") << "Preco_Custo" << "123456789012345.1234" << "123456789012345.1234";
        QTest::newRow("width of fifteen digits") << "Largura" << "123456789012345" << "";
    }
    void theEditorKeepsEachFieldsDigitLimits()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, sent);
        // A line being changed has its article: only the numbers decide.
        auto result = std::make_shared<std::optional<Row>>();
        CatalogIndustryEditor editor(Row{{"Referencia_Industria", "MER001"}, {"Descricao", "Pão"}, {"Data", "D1"}}, {});
        // The editor hands its line over through this shared pointer, so it must be set before
        // save(). The pointer stays empty when the save is refused.
        editor.shareResult(result);
        editor.numberField(field)->setText(text);
        editor.save();
        // The editor is never shown, so isVisible() would be false in every case. isVisibleTo()
        // tells whether the error would appear if the editor were open.
        QCOMPARE(editor.numberError(field)->isVisibleTo(&editor), sent.isEmpty());
        QCOMPARE(result->has_value(), !sent.isEmpty());
        if (!sent.isEmpty()) {
            QCOMPARE((*result)->value(field), sent);
            QCOMPARE((*result)->value(QStringLiteral("Data")), QStringLiteral("D1"));
            // Data is put after the number fields and returned unchanged, so the line keeps the
            // value it was opened with.
            QCOMPARE((*result)->keys().constLast(), QStringLiteral("Data"));
        }
    }

    void aNewLineStartsWithItsDefaultsAndNeedsAnArticle()
    {
        auto result = std::make_shared<std::optional<Row>>();
        CatalogIndustryEditor editor(std::nullopt, {});
        editor.shareResult(result);
        QCOMPARE(editor.windowTitle(), QStringLiteral("Nova industrialização"));
        QCOMPARE(editor.articleButton()->text(), QStringLiteral("Referência indústria · escolher artigo"));
        QStringList starts;
        for (const CatalogIndustryField &field : CatalogIndustryRules::fields()) {
            starts.append(editor.numberField(field.name)->text());
        }
        // The values follow the order of CatalogIndustryRules::fields(), so reordering or adding a
        // field there changes this list.
        QCOMPARE(starts, (QStringList{"1", "1", "0", "0", "0", "0"}));
        editor.save();
        // The default numbers are left untouched, so what holds the save back is the article that
        // was not chosen.
        QVERIFY(!result->has_value());
    }

    void aFailedReadAfterAGoodOneEmptiesTheTable()
    {
        IndustryPanelBackend fixture;
        auto panel = industryPanelShowing(fixture, QStringLiteral("CAF009"));
        CatalogPanelKit *kit = panel->kit();
        QCOMPARE(kit->rows().size(), 2);
        // Replaces the answer only after the good read, so the two lines are already on show when
        // the next query fails.
        fixture.backend.on(QStringLiteral("JQ"), QStringLiteral("Catalog.Industry.Query"),
                           [](const FakeBackend::Request &) { return FakeBackend::fault(QStringLiteral("Servidor ocupado")); });
        // The inner value is what refresh() itself returned: false, although the task ran to its
        // end.
        QVERIFY(!*awaitTask(panel->refresh()).value);
        // Old lines must not stay beside the error, so both the stored rows and the table are
        // emptied. The panel must also stop being busy, or it would look as if it were still
        // reading.
        QVERIFY(kit->rows().isEmpty());
        QCOMPARE(kit->model()->rowCount(), 0);
        QVERIFY(!kit->errorText().isEmpty());
        QVERIFY(kit->errorLabel()->isVisibleTo(kit));
        QVERIFY(!kit->isBusy());
    }

    void aBlankReferenceSendsNothing()
    {
        IndustryPanelBackend fixture;
        // Built directly because industryPanelShowing waits for a read to end, and here none may
        // start.
        CatalogIndustryPanel panel(4);
        panel.setInputs(fixture.inputs(QString()));
        QVERIFY(panel.kit()->isBlank());
        QCOMPARE(panel.kit()->blankLabel()->text(),
                 QStringLiteral("Grave primeiro a ficha do artigo para definir a industrialização."));
        // An explicit refresh is turned down as well, so the blank reference is checked on each
        // read and not only when the inputs are set.
        QVERIFY(!*awaitTask(panel.refresh()).value);
        QVERIFY(fixture.backend.requestsFor(QStringLiteral("Catalog.Industry.Query")).isEmpty());
    }
};

// Creates the application object the widgets need and runs each test slot. The moc file is
// included below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCatalogIndustryPanel)
#include "tst_catalog_industry_panel.moc"
