#include "platform/data/ordered_json.h"
#include "platform/data/row.h"

#include <QTest>

class TestRow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsInsertionOrderAndFirstPositionOnReplace()
    {
        Row row;
        row.insert(QStringLiteral("Zeta"), QStringLiteral("1"));
        row.insert(QStringLiteral("Alpha"), QStringLiteral("2"));
        row.insert(QStringLiteral("Mid"), QStringLiteral("3"));
        row.insert(QStringLiteral("Zeta"), QStringLiteral("4"));
        QCOMPARE(row.keys(), (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alpha"), QStringLiteral("Mid")}));
        QCOMPARE(row.value(QStringLiteral("Zeta")), QStringLiteral("4"));
        row.remove(QStringLiteral("Alpha"));
        row.insert(QStringLiteral("Alpha"), QStringLiteral("5"));
        QCOMPARE(row.keys().last(), QStringLiteral("Alpha"));
    }

    void firstNonBlankSkipsBlankValues()
    {
        const Row row{{QStringLiteral("Nome"), QStringLiteral("  ")},
                      {QStringLiteral("Descricao"), QStringLiteral("Loja")}};
        QCOMPARE(row.firstNonBlank({QStringLiteral("Missing"), QStringLiteral("Nome"), QStringLiteral("Descricao")}),
                 QStringLiteral("Loja"));
        QCOMPARE(row.firstNonBlank({QStringLiteral("Missing")}), QString());
    }

    void orderedJsonWritesKeysInInsertionOrder()
    {
        OrderedJson json;
        json["user"] = "ana";
        json["password"] = "p\"w";
        json["a"] = 1;
        QCOMPARE(Json::dump(json), QStringLiteral("{\"user\":\"ana\",\"password\":\"p\\\"w\",\"a\":1}"));
        QVERIFY(!Json::parse(QStringLiteral("{not json")).has_value());
    }
};

QTEST_MAIN(TestRow)
#include "tst_row.moc"
