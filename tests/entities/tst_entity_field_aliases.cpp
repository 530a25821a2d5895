// A customer read from a reply that uses older field names shows the same values in the office's
// record and at the point of sale, and each keeps its own colour rule.
#include "entities/office/entity_form_record.h"
#include "entities/pos/pos_entity_record.h"

#include <QTest>

class TestEntityFieldAliases : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void olderNamesReadAlike_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own name") << Row{{QStringLiteral("Nome"), QStringLiteral("Ana")}} << "Nome" << "Ana";
        QTest::newRow("first older name") << Row{{QStringLiteral("Descricao"), QStringLiteral("Ana")}} << "Nome" << "Ana";
        QTest::newRow("own name empty, older name") << Row{{QStringLiteral("Nome"), QString()}, {QStringLiteral("Name"), QStringLiteral("Bea")}}
                                                    << "Nome" << "Bea";
        QTest::newRow("the earlier older name wins, even empty")
            << Row{{QStringLiteral("Descricao"), QString()}, {QStringLiteral("Name"), QStringLiteral("Bea")}} << "Nome" << "";
        QTest::newRow("postal code") << Row{{QStringLiteral("CP"), QStringLiteral("1000-001")}} << "Codigo_Postal" << "1000-001";
        QTest::newRow("state registration") << Row{{QStringLiteral("StateRegistration"), QStringLiteral("123")}}
                                            << "Inscricao_Estadual" << "123";
        QTest::newRow("no name at all") << Row{{QStringLiteral("Telefone"), QStringLiteral("210")}} << "Nome" << "";
    }

    void olderNamesReadAlike()
    {
        QFETCH(Row, row);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QCOMPARE(EntityFormRecord::value(row, field), expected);
        QCOMPARE(PosEntityRecord::value(row, field), expected);
    }

    // A record silent on its colour is green in both; the office keeps an empty colour empty.
    void colour()
    {
        QCOMPARE(EntityFormRecord::value(Row{}, QStringLiteral("Cor")), QStringLiteral("Green"));
        QCOMPARE(PosEntityRecord::value(Row{}, QStringLiteral("Cor")), QStringLiteral("Green"));
        const Row older{{QStringLiteral("Color"), QStringLiteral("Red")}};
        QCOMPARE(EntityFormRecord::value(older, QStringLiteral("Cor")), QStringLiteral("Red"));
        QCOMPARE(PosEntityRecord::value(older, QStringLiteral("Cor")), QStringLiteral("Red"));
        QCOMPARE(EntityFormRecord::value(Row{{QStringLiteral("Cor"), QString()}}, QStringLiteral("Cor")), QString());
    }
};

QTEST_MAIN(TestEntityFieldAliases)
#include "tst_entity_field_aliases.moc"
