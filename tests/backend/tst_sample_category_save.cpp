// Category.Save of the sample back end: the whole category written, read back by the office
// list and the point of sale's layout and after a restart; refusals write nothing.
#include "sample_office_client.h"

#include <QTest>

namespace {
using CategoryFieldList = SampleFieldList;

// All category rows are joined into one text, taken before and after a request, so a row added,
// removed or changed makes the two texts differ. It is only compared, not parsed.
const QString categoryState = QStringLiteral(
    "SELECT group_concat(code || description || parent || position || active || pos, '|') FROM categories");
} // namespace

// QtTest calls initTestCase() once and init() before each test function and again before each data
// row, so fresh() runs ahead of every case. Each test then opens its own client on path().
class TestSampleCategorySave : public QObject
{
    Q_OBJECT

    SeededSampleFile m_file;
    QString path() const { return m_file.path(); }

private Q_SLOTS:
    void initTestCase() { m_file.seed(); }
    void init() { m_file.fresh(); }

    void aSavedCategoryIsListedShownAndKept()
    {
        {
            // This client lives in an inner block, so it is destroyed before the second one opens
            // the same path. What the second lists must therefore come from the file and not from
            // memory.
            SampleOfficeClient office(path());
            const CategoryFieldList fields{{"Categoria", "CHA"}, {"Descricao", "Chás"}, {"Pai", "BEB"},
                                           {"Ordem", "12"},      {"Activo", "1"},       {"POS", "1"}};
            QCOMPARE(office.rows(QStringLiteral("Category.Save"), QString(), fields).value(0).field(QStringLiteral("Erro")),
                     QStringLiteral("0"));
            const QString layout = QString::fromUtf8(office.send(QStringLiteral("Mob"), QStringLiteral("POS.XML"), {}).body);
            // The layout is searched as plain text, so the attribute is accepted with its quotes
            // escaped as well as bare.
            QVERIFY(layout.contains(QStringLiteral("Codigo=&quot;CHA&quot;")) || layout.contains(QStringLiteral("Codigo=\"CHA\"")));
        }
        SampleOfficeClient office(path()); // a new back end on the same file
        const QList<SoapNode> listed = office.rows(QStringLiteral("Category.Query"), QStringLiteral("CHA"));
        // A failed QCOMPARE leaves the function, so first() below is reached only with exactly one
        // row.
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().field(QStringLiteral("Descricao")), QStringLiteral("Chás"));
        QCOMPARE(listed.first().field(QStringLiteral("Pai")), QStringLiteral("BEB"));
        QCOMPARE(listed.first().field(QStringLiteral("Ordem")), QStringLiteral("12"));
        QCOMPARE(listed.first().field(QStringLiteral("POS")), QStringLiteral("1"));

        // The whole record: left out, the parent and the flags are stored empty.
        const CategoryFieldList again{{"Categoria", "CHA"}, {"Descricao", "Chás e infusões"}, {"Ordem", "3"}};
        // The query now names CHA, which makes this an edit. With an empty query the same fields
        // would be a create over a code in use, which is refused.
        QCOMPARE(office.rows(QStringLiteral("Category.Save"), QStringLiteral("CHA"), again).value(0).field(QStringLiteral("Erro")),
                 QStringLiteral("0"));
        const SoapNode changed = office.rows(QStringLiteral("Category.Query"), QStringLiteral("CHA")).value(0);
        QCOMPARE(changed.field(QStringLiteral("Pai")), QString());
        QCOMPARE(changed.field(QStringLiteral("Activo")), QStringLiteral("0"));
        const QString layout = QString::fromUtf8(office.send(QStringLiteral("Mob"), QStringLiteral("POS.XML"), {}).body);
        // POS was left out, so the category must be gone from the layout. The text looked for is
        // an ASCII piece of the new description, absent from the old one.
        QVERIFY(!layout.contains(QStringLiteral("infus")));
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<CategoryFieldList>("fields");
        QTest::addColumn<QString>("message");
        // QtTest reads a plain literal streamed into a QString column as UTF-8, so the accented
        // messages compare exactly.
        QTest::newRow("blank code") << CategoryFieldList{{"Categoria", " "}, {"Descricao", "X"}} << "Indique o código da categoria.";
        QTest::newRow("blank description") << CategoryFieldList{{"Categoria", "BEB"}, {"Descricao", ""}}
                                           << "Indique a descrição da categoria.";
        QTest::newRow("unknown parent") << CategoryFieldList{{"Categoria", "NEW"}, {"Descricao", "X"}, {"Pai", "ZZZ"}}
                                        << "A categoria-mãe ZZZ não existe.";
        QTest::newRow("its own parent") << CategoryFieldList{{"Categoria", "BEB"}, {"Descricao", "X"}, {"Pai", "BEB"}}
                                        << "Uma categoria não pode ser a sua própria categoria-mãe.";
        // A create (no category named in the query) over a code in use would replace that category.
        QTest::newRow("a create over an existing code")
            << CategoryFieldList{{"Categoria", "BEB"}, {"Descricao", "Bebidas novas"}}
            << "Já existe uma categoria com o código BEB.";
    }
    // The query is empty, so each row is sent as a create. Two rows use the existing BEB and still
    // expect the description or parent message, so those checks must come before the one for a
    // code in use.
    void refusalsWriteNothing()
    {
        QFETCH(CategoryFieldList, fields);
        QFETCH(QString, message);
        SampleOfficeClient office(path());
        const QString before = office.scalar(categoryState);
        const QList<SoapNode> reply = office.rows(QStringLiteral("Category.Save"), QString(), fields);
        QCOMPARE(reply.size(), 1);
        QVERIFY(reply.first().field(QStringLiteral("Erro")) != u"0");
        QCOMPARE(reply.first().field(QStringLiteral("Erro_Texto")), message);
        QCOMPARE(office.scalar(categoryState), before);
    }
};

QTEST_MAIN(TestSampleCategorySave)
#include "tst_sample_category_save.moc"
