// A new article or category typed with a code that is already used: the workspace refuses it
// before sending, also against a back end that would take the create as a change of the record
// of that code, so no record is ever replaced by its namesake.
#include "core/errors/quenzor_exception.h"
#include "office/shell/office_code_guard.h"
#include "office/shell/office_module.h"
#include "office/shell/workspace_modules.h"
#include "office/shell/workspace_screen.h"
#include "office/shell/workspace_screen_state.h"

#include "await_task.h"
#include "fake_backend.h"
#include "workspace_fixture.h"

#include <QSqlQuery>
#include <QTest>

namespace {
// The literals carry accents, as in "Já existe", so they are decoded explicitly as UTF-8.
QString codeN(const char *text)
{
    return QString::fromUtf8(text);
}

// A back end without the "empty query means new" rule: every save changes the record of its code
// when there is one, and makes it when there is none.
FakeBackend::Reply saveOverwriting(SampleBackend *sample, FakeBackend::Request request, const QString &codeField)
{
    const QString code = request.field(codeField);
    QSqlQuery there(sample->database());
    // Two kinds of record are known: Referencia is looked up among the articles, and any other
    // field name among the categories. The company is fixed to 'x', the one the test opens.
    there.prepare(codeField == u"Referencia"
                      ? codeN("SELECT COUNT(*) FROM articles WHERE company = 'x' AND reference = ?")
                      : codeN("SELECT COUNT(*) FROM categories WHERE company = 'x' AND code = ?"));
    there.addBindValue(code);
    // A lookup that fails is treated like a code that is not there: the request goes on unchanged
    // and the sample back end creates the record.
    if (!there.exec() || !there.next() || there.value(0).toInt() == 0) {
        return sample->handle(request);
    }
    bool named = false;
    for (SoapNode &child : request.job.children) {
        if (child.name == u"Query") {
            // The code placed in Query is what turns a create into a change. A new article BEB002
            // arrives with its Query empty, leaves here with "BEB002" in it, and so would be laid
            // over the stored one.
            child.text = code;
            named = true;
        }
    }
    if (!named) {
        // A request without any Query node gets one, so that the overwrite happens in that case
        // too. `request` is a copy, so the one recorded by the caller is not altered.
        request.job.children.append(SoapNode{codeN("Query"), {}, code, {}});
    }
    return sample->handle(request);
}
} // namespace

class TestCatalogueNewCode : public QObject
{
    Q_OBJECT

private:
    static QString storedRecord(FakeBackend &backend, const QString &sql)
    {
        QSqlQuery query(backend.useSampleBackend().database());
        return query.exec(sql) && query.next() ? query.value(0).toString() : codeN("<none>");
    }

private Q_SLOTS:
    void initTestCase() { FakeBackend::trustTestCertificateAuthority(); }

    void listedCodesAreFoundWhateverTheirCase_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("listed");
        QTest::newRow("same") << codeN("BEB002") << true;
        QTest::newRow("other case, blanks") << codeN(" beb002 ") << true;
        // The code has to match whole: "BEB00" begins both listed codes and still is not one of
        // them.
        QTest::newRow("a prefix of a code") << codeN("BEB00") << false;
        QTest::newRow("blank") << codeN("  ") << false;
    }
    void listedCodesAreFoundWhateverTheirCase()
    {
        QFETCH(QString, code);
        QFETCH(bool, listed);
        // Each row keeps its code under a different field, so BEB002 is found only if every given
        // field name is tried and not just the first.
        const Rows rows{Row{{codeN("Referencia"), codeN("BEB001")}}, Row{{codeN("Codigo"), codeN("BEB002")}}};
        QCOMPARE(OfficeCodeGuard::listed(rows, {codeN("Referencia"), codeN("Codigo")}, code), listed);
    }

    // "BEB002" (Água com gás, 1,50) and the category "BEB" exist; each created again is refused
    // unsent, and the stored record is untouched. A code not used yet goes through.
    void aNewRecordOverAnExistingCodeIsRefusedUnsent_data()
    {
        QTest::addColumn<int>("module");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("codeField");
        QTest::addColumn<Row>("values");
        QTest::addColumn<QString>("stored"); // the record of that code, as SQL
        QTest::addColumn<QString>("refusal");
        // Description and price both differ from those of BEB002, so an overwrite would show in
        // the stored text: "Artigo novo com codigo repetido 999" in place of the old description
        // and 150.
        const Row article{{codeN("Descricao"), codeN("Artigo novo com codigo repetido")},
                          {codeN("Categoria"), codeN("BEB")},
                          {codeN("Preco_Venda"), codeN("9.99")},
                          {codeN("Activo"), codeN("1")}};
        const Row category{{codeN("Descricao"), codeN("Outra")}, {codeN("Activo"), codeN("1")}};
        // Takes the row by value, so each test row gets its own code while `article` and
        // `category` stay without one.
        const auto with = [](Row row, const char *field, const char *code) {
            row.insert(codeN(field), codeN(code));
            return row;
        };
        QTest::newRow("article BEB002") << int(WorkspaceModules::catalog) << codeN("Catalog.Save") << codeN("Referencia")
                                        << with(article, "Referencia", "BEB002")
                                        << codeN("SELECT description || ' ' || price_cents FROM articles WHERE company = 'x' "
                                                 "AND reference = 'BEB002'")
                                        << codeN("Já existe um artigo com o código BEB002.");
        // Typed in lower case, the code still clashes with BEB002. The refusal repeats it as
        // typed, while the SQL reads the record under its stored spelling.
        QTest::newRow("article beb002") << int(WorkspaceModules::catalog) << codeN("Catalog.Save") << codeN("Referencia")
                                        << with(article, "Referencia", "beb002")
                                        << codeN("SELECT description || ' ' || price_cents FROM articles WHERE company = 'x' "
                                                 "AND reference = 'BEB002'")
                                        << codeN("Já existe um artigo com o código beb002.");
        QTest::newRow("category BEB") << int(WorkspaceModules::categories) << codeN("Category.Save") << codeN("Categoria")
                                      << with(category, "Categoria", "BEB")
                                      << codeN("SELECT description FROM categories WHERE company = 'x' AND code = 'BEB'")
                                      << codeN("Já existe uma categoria com o código BEB.");
        // An empty refusal marks a row whose save has to go through; the test branches on it.
        QTest::newRow("new article") << int(WorkspaceModules::catalog) << codeN("Catalog.Save") << codeN("Referencia")
                                     << with(article, "Referencia", "BEB099")
                                     << codeN("SELECT description || ' ' || price_cents FROM articles WHERE company = 'x' "
                                              "AND reference = 'BEB099'")
                                     << QString();
        QTest::newRow("new category") << int(WorkspaceModules::categories) << codeN("Category.Save") << codeN("Categoria")
                                      << with(category, "Categoria", "NOV")
                                      << codeN("SELECT description FROM categories WHERE company = 'x' AND code = 'NOV'")
                                      << QString();
    }
    void aNewRecordOverAnExistingCodeIsRefusedUnsent()
    {
        QFETCH(int, module);
        QFETCH(QString, action);
        QFETCH(QString, codeField);
        QFETCH(Row, values);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        WorkspaceFixture fx;
        fx.openSample(codeN("x"));
        WorkspaceScreen *ws = fx.workspace();
        QTRY_VERIFY(ws && !ws->state()->loading);
        ws->select(module);
        // Selecting a module starts a load of its own, so there is a second wait before anything
        // is saved.
        QTRY_VERIFY(!ws->state()->loading);
        SampleBackend *sample = &fx.backend.useSampleBackend();
        // Only the save action is replaced; the lists are still read from the sample back end. If
        // the workspace let a repeated code through, this handler would really overwrite the
        // record and the last check would show it.
        fx.backend.on(codeN("JQ"), action, [sample, codeField](const FakeBackend::Request &request) {
            return saveOverwriting(sample, request, codeField);
        });
        const QString before = storedRecord(fx.backend, stored);
        const auto saved = awaitTask(ws->module(module)->save(values, true));
        if (refusal.isEmpty()) {
            QVERIFY2(saved.ok(), saved.what().c_str());
            QCOMPARE(fx.sent(action), 1);
            // Compared by its beginning because the SQL for articles adds the price after the
            // description; for categories it returns the description alone.
            QVERIFY(storedRecord(fx.backend, stored).startsWith(values.value(codeN("Descricao"))));
            return;
        }
        QVERIFY(!saved.ok());
        const std::optional<QuenzorException> refused = saved.errorAs<QuenzorException>();
        // Checked before it is used below: the optional is empty when the save failed with some
        // other kind of error.
        QVERIFY(refused);
        QCOMPARE(refused->rawMessage, refusal);
        // Nothing sent and nothing changed are checked apart: an equal record alone could also
        // mean that the back end had turned the save down.
        QCOMPARE(fx.sent(action), 0);
        QCOMPARE(storedRecord(fx.backend, stored), before);
    }
};

QTEST_MAIN(TestCatalogueNewCode)
#include "tst_catalogue_new_code.moc"
