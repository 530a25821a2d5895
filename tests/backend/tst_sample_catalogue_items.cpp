// The catalogue items of the sample back end: Catalog.Save over the point of sale's articles,
// what the office, the point of sale and a restart then see, the refusals that write nothing,
// and the item editor's value lists.
#include "sample_office_client.h"

#include <QTest>

namespace {
using CatalogueFieldList = SampleFieldList;

// What the item editor sends for CAF001 with a new description and price.
CatalogueFieldList catalogueCoffeeSave(const QString &price)
{
    // The price stays the text that was typed, so its form reaches the back end unchanged. Pontos
    // is sent empty to see whether an empty field comes back, and the code NOR is what the point
    // of sale later shows as a VAT rate of 23.
    return {{"Referencia", "CAF001"}, {"Descricao", "Café expresso duplo"}, {"Categoria", "CAF"},
            {"Unidade", "UN"},        {"EAN", "5600000000017"},             {"Preco_Venda", price},
            {"Codigo_Iva_Empresa", "NOR"}, {"Pontos", ""},                  {"Cor", "rgb(255, 255, 255)"},
            {"Activo", "1"},          {"Servico", "0"},                     {"Estoque", "1"}};
}

// Folds the articles of company x into one text, with their number in front. Comparing it before
// and after a request shows added, removed and changed articles in a single check.
const QString catalogueArticlesState = QStringLiteral(
    "SELECT COUNT(*) || '/' || group_concat(reference || description || category || price_cents || tax_rate || barcode "
    "|| active || service || stock_managed || record, '|') FROM articles WHERE company = 'x'");
} // namespace

// The tests share one SeededSampleFile and otherwise keep no state. Each opens SampleOfficeClient
// on path(), sends office or point-of-sale actions, and reads the rows or asks the database with
// scalar().
class TestSampleCatalogueItems : public QObject
{
    Q_OBJECT

    SeededSampleFile m_file;
    QString path() const { return m_file.path(); }

private Q_SLOTS:
    // Seeding takes a while: each test starts from a copy of one seeded database.
    void initTestCase() { m_file.seed(); }
    // Runs before each data row too, so an article saved by one row is not there for the next.
    void init() { m_file.fresh(); }

    // The first column is the price as typed, the second the form in which lists and the point of
    // sale give it: "1,25" and "1.2500" both become "1.25".
    void aSavedItemIsSeenEverywhereAndAfterARestart_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("posPrice");
        QTest::newRow("decimal comma") << "1,25" << "1.25";
        QTest::newRow("decimal point, zeros past the cent") << "1.2500" << "1.25";
    }
    void aSavedItemIsSeenEverywhereAndAfterARestart()
    {
        QFETCH(QString, price);
        QFETCH(QString, posPrice);
        {
            // The block ends this client before another opens the same file, so what is read
            // afterwards comes from the database and not from memory.
            SampleOfficeClient office(path());
            const QList<SoapNode> reply = office.rows(QStringLiteral("Catalog.Save"), QStringLiteral("CAF001"), catalogueCoffeeSave(price));
            QCOMPARE(reply.value(0).field(QStringLiteral("Erro")), QStringLiteral("0"));
        }
        SampleOfficeClient office(path()); // a new back end on the same file
        const SoapNode read = office.rows(QStringLiteral("Catalog.Query"), {}, {{"Referencia", "CAF001"}}).value(0);
        QCOMPARE(read.field(QStringLiteral("Descricao")), QStringLiteral("Café expresso duplo"));
        // The record read by its reference gives the price back exactly as typed, "1.2500"
        // included. The list and the point of sale below give the two-decimal form instead.
        QCOMPARE(read.field(QStringLiteral("Preco_Venda")), price);
        QCOMPARE(read.field(QStringLiteral("Unidade")), QStringLiteral("UN"));
        QCOMPARE(read.field(QStringLiteral("Estoque")), QStringLiteral("1"));
        // Asks for the presence of the field and not its value: an empty field that was saved must
        // come back empty and not be left out.
        QVERIFY(read.has(QStringLiteral("Pontos")));

        bool listed = false;
        // The word "duplo" is part of the description just saved, so finding the article by it
        // shows that the search reads the new text.
        for (const SoapNode &row : office.rows(QStringLiteral("Catalog.Query"), QStringLiteral("duplo"), {{"Categoria", "CAF"}})) {
            listed = listed || (row.field(QStringLiteral("Referencia")) == u"CAF001" && row.field(QStringLiteral("Preco_Venda")) == posPrice);
        }
        QVERIFY(listed);
        bool inCatalogue = false;
        for (const SoapNode &row : office.posRows(QStringLiteral("POS.Catalog"), {})) {
            if (row.field(QStringLiteral("Referencia")) == u"CAF001") {
                inCatalogue = true;
                QCOMPARE(row.field(QStringLiteral("Descricao")), QStringLiteral("Café expresso duplo"));
                QCOMPARE(row.field(QStringLiteral("Preco_Venda")), posPrice);
                QCOMPARE(row.field(QStringLiteral("Iva")), QStringLiteral("23")); // the VAT code's rate
            }
        }
        // The comparisons inside the loop run only if the article turns up, so the flag is needed
        // to fail the test when it does not.
        QVERIFY(inCatalogue);
        // The barcode sent with the save has to lead the point of sale to exactly one article,
        // with the new price.
        const QList<SoapNode> sold = office.posRows(QStringLiteral("POS.ReadProduct"), QStringLiteral("5600000000017"));
        QCOMPARE(sold.size(), 1);
        QCOMPARE(sold.first().field(QStringLiteral("Preco_Venda")), posPrice);
    }

    void aNewItemAndAServiceItem()
    {
        SampleOfficeClient office(path());
        const CatalogueFieldList created{{"Referencia", "CHA001"}, {"Descricao", "Chá verde"}, {"Categoria", "CAF"},
                                         {"Preco_Venda", "1,10"}, {"Activo", "1"}, {"Servico", "1"}, {"Extenso", "0"}};
        // The empty query makes this save a new article; the saves further down name CHA001 in the
        // query and so change the one that exists.
        QCOMPARE(office.rows(QStringLiteral("Catalog.Save"), QString(), created).value(0).field(QStringLiteral("Erro")),
                 QStringLiteral("0"));
        // Read as price, service, stock and tax rate: "1,10" is kept as 110 cents, Servico 1 gives
        // 1, and the stock flag, which was not sent, is 0. No VAT code was sent either, and the
        // article gets the rate 23.
        QCOMPARE(office.scalar(QStringLiteral("SELECT price_cents || '/' || service || '/' || stock_managed || '/' || tax_rate "
                                              "FROM articles WHERE company = 'x' AND reference = 'CHA001'")),
                 QStringLiteral("110/1/0/23"));
        // Saved again as goods without its stock flag: the flag it had stays, an empty field clears;
        // a blank price is no price and is refused, the one it had kept.
        const CatalogueFieldList blankPrice{{"Referencia", "CHA001"}, {"Descricao", "Chá verde"}, {"Categoria", "CAF"},
                                            {"Preco_Venda", ""}};
        QCOMPARE(office.rows(QStringLiteral("Catalog.Save"), QStringLiteral("CHA001"), blankPrice).value(0).field(QStringLiteral("Erro")),
                 QStringLiteral("1"));
        // Three cases in one save: Preco_Venda is left out and keeps its value, EAN is sent empty
        // and is cleared, and Servico is sent as 0 and is changed.
        const CatalogueFieldList again{{"Referencia", "CHA001"}, {"Descricao", "Chá verde"}, {"Categoria", "CAF"},
                                       {"EAN", ""}, {"Servico", "0"}};
        QCOMPARE(office.rows(QStringLiteral("Catalog.Save"), QStringLiteral("CHA001"), again).value(0).field(QStringLiteral("Erro")),
                 QStringLiteral("0"));
        const SoapNode read = office.rows(QStringLiteral("Catalog.Query"), {}, {{"Referencia", "CHA001"}}).value(0);
        QCOMPARE(read.field(QStringLiteral("Preco_Venda")), QStringLiteral("1,10"));
        QCOMPARE(read.field(QStringLiteral("EAN")), QString());
        QCOMPARE(read.field(QStringLiteral("Servico")), QStringLiteral("0"));
        QCOMPARE(read.field(QStringLiteral("Extenso")), QStringLiteral("0"));
        // The price exists both as the text typed and as cents for the point of sale. The save
        // without a price must leave both as they were, "1,10" and 110.
        QCOMPARE(office.scalar(QStringLiteral("SELECT price_cents FROM articles WHERE company = 'x' AND reference = 'CHA001'")),
                 QStringLiteral("110"));
    }

    // Each row checks a single field of a seeded article that no test has saved, so the values
    // come from the seed data or are worked out from it.
    void sampleArticlesOpenWithTheirFlags_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::newRow("service article") << "DIV013" << "Servico" << "1";
        QTest::newRow("withdrawn article") << "DIV012" << "Activo" << "0";
        QTest::newRow("VAT code from the rate") << "BEB001" << "Codigo_Iva_Empresa" << "RED";
        QTest::newRow("grocery unit") << "MER003" << "Unidade" << "L";
        QTest::newRow("grocery colour") << "MER003" << "Cor" << "rgb(128, 128, 0)";
        QTest::newRow("grocery stock flag") << "MER003" << "Estoque" << "1";
        QTest::newRow("coffee tax group") << "CAF001" << "Grupo_Imposto" << "G2";
    }
    void sampleArticlesOpenWithTheirFlags()
    {
        QFETCH(QString, reference);
        QFETCH(QString, field);
        QFETCH(QString, value);
        SampleOfficeClient office(path());
        const QList<SoapNode> rows = office.rows(QStringLiteral("Catalog.Query"), {}, {{"Referencia", reference}});
        // Exactly one row, so the Referencia field selects one article and does not search for
        // similar codes.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().field(field), value);
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<CatalogueFieldList>("fields");
        QTest::addColumn<QString>("message");
        // The reference is a single space, so blanks count as no code at all.
        QTest::newRow("blank reference") << CatalogueFieldList{{"Referencia", " "}, {"Descricao", "X"}, {"Categoria", "CAF"}}
                                         << "Indique o código do artigo.";
        // CAF001 exists and is sent without a query in this row and in the price rows, yet each
        // expects the message for its own field. The fields must therefore be checked before the
        // back end looks for an article with the same code.
        QTest::newRow("blank description") << CatalogueFieldList{{"Referencia", "CAF001"}, {"Descricao", ""}, {"Categoria", "CAF"}}
                                           << "Indique a descrição do artigo.";
        QTest::newRow("unknown category") << CatalogueFieldList{{"Referencia", "NEW1"}, {"Descricao", "X"}, {"Categoria", "ZZZ"}}
                                          << "A categoria ZZZ não existe.";
        QTest::newRow("price that does not read")
            << CatalogueFieldList{{"Referencia", "CAF001"}, {"Descricao", "X"}, {"Categoria", "CAF"}, {"Preco_Venda", "1,2,3"}}
            << "O preço de venda \"1,2,3\" não é um número válido.";
        QTest::newRow("negative price")
            << CatalogueFieldList{{"Referencia", "CAF001"}, {"Descricao", "X"}, {"Categoria", "CAF"}, {"Preco_Venda", "-1"}}
            << "O preço de venda \"-1\" não é um número válido.";
        // Sent without a query, a save is a new article: it never takes the place of the one of its code.
        QTest::newRow("new article over an existing code")
            << CatalogueFieldList{{"Referencia", "CAF001"}, {"Descricao", "X"}, {"Categoria", "CAF"}, {"Preco_Venda", "9,99"}}
            << "Já existe um artigo com o código CAF001.";
    }
    void refusalsWriteNothing()
    {
        QFETCH(CatalogueFieldList, fields);
        QFETCH(QString, message);
        SampleOfficeClient office(path());
        const QString before = office.scalar(catalogueArticlesState);
        const QList<SoapNode> reply = office.rows(QStringLiteral("Catalog.Save"), QString(), fields);
        QCOMPARE(reply.size(), 1);
        // Any value but 0 counts as a refusal here. Which refusal it was is told by the exact text
        // on the next line.
        QVERIFY(reply.first().field(QStringLiteral("Erro")) != u"0");
        QCOMPARE(reply.first().field(QStringLiteral("Erro_Texto")), message);
        QCOMPARE(office.scalar(catalogueArticlesState), before);
    }

    // The lists name their code field differently, so codeKey says where to look for the expected
    // code. For units the query narrows the list to one kind, such as Area or Peso.
    void theEditorsValueLists_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("codeKey");
        QTest::addColumn<QString>("code");
        QTest::newRow("units") << "Lookup.Unit" << "" << "Unidade" << "UN";
        QTest::newRow("area units") << "Lookup.Unit" << "Area" << "Unidade" << "M2";
        QTest::newRow("weight units") << "Lookup.Unit" << "Peso" << "Unidade" << "KG";
        QTest::newRow("volume units") << "Lookup.Unit" << "Volume" << "Unidade" << "L";
        QTest::newRow("product types") << "Lookup.ProductType" << "" << "Tipo_Produto" << "M";
        QTest::newRow("cost centres") << "Lookup.CostCenter" << "" << "Centro_Custo" << "BAR";
        QTest::newRow("financial categories") << "Lookup.FinancialCategory" << "" << "Categoria" << "VND";
        QTest::newRow("tax data in") << "Lookup.TaxData" << "Entrada" << "Dado_Tributario" << "E01";
        QTest::newRow("tax data out") << "Lookup.TaxData" << "Saida" << "Dado_Tributario" << "S01";
        QTest::newRow("tax groups") << "Lookup.TaxGroup" << "" << "Grupo_Imposto" << "G2";
    }
    void theEditorsValueLists()
    {
        QFETCH(QString, action);
        QFETCH(QString, query);
        QFETCH(QString, codeKey);
        QFETCH(QString, code);
        SampleOfficeClient office(path());
        bool found = false;
        // Every row needs a description, but only one has to carry the expected code, so entries
        // may be added to a list without changing this test.
        for (const SoapNode &row : office.rows(action, query)) {
            QVERIFY(!row.field(QStringLiteral("Descricao")).isEmpty());
            found = found || row.field(codeKey) == code;
        }
        QVERIFY(found);
    }

    // An article's stock movements name each supplier and customer as their own record names
    // them, in both companies: the C/C tab and the supplier list say the same.
    void stockMovementsNameEachEntityAsItsRecordDoes()
    {
        SampleOfficeClient office(path());
        for (const char *company : {"x", "LOJA2"}) {
            // Counts the movements whose own copy of the name differs from the entity's record.
            // The join is on company as well as code, because the same code may stand for
            // different entities in two companies. Movements without a matching entity are not
            // counted.
            const QString mismatched = office.scalar(
                QStringLiteral("SELECT COUNT(*) FROM article_movements m JOIN entities e ON e.company = m.company "
                               "AND e.code = m.entity WHERE m.company = '%1' AND m.name <> e.name")
                    .arg(QString::fromLatin1(company)));
            QCOMPARE(mismatched, QStringLiteral("0"));
        }
        // Counts the rows that were checked. Without it the loop would pass on an empty reply or
        // one that never mentions F0001.
        int suppliers = 0;
        for (const SoapNode &row : office.rows(QStringLiteral("Catalog.CurrentAccount.Query"), QStringLiteral("CAF001"),
                                               {{QStringLiteral("Movimento"), QStringLiteral("todos")}})) {
            if (row.field(QStringLiteral("Entidade")) == u"F0001") {
                ++suppliers;
                QCOMPARE(row.field(QStringLiteral("Nome")), QStringLiteral("Bebidas do Norte, Lda."));
            }
        }
        QVERIFY(suppliers > 0);
        // Ties the two sides together: the name shown in the movements is also the one in the
        // supplier's own record.
        QCOMPARE(office.scalar(QStringLiteral("SELECT name FROM entities WHERE company = 'x' AND code = 'F0001'")),
                 QStringLiteral("Bebidas do Norte, Lda."));
    }
};

QTEST_MAIN(TestSampleCatalogueItems)
#include "tst_sample_catalogue_items.moc"
