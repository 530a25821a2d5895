// The stock-movements tab's own text table and its date check: every language holds every
// text, every column title is translated and told apart, and dates are exactly yyyy-MM-dd.
#include "office/catalogue/panels/catalog_account_rules.h"

#include <QTest>

namespace {
const QStringList &accountTextMessages()
{
    static const QStringList messages{QStringLiteral("Indique uma data válida (aaaa-mm-dd)."),
                                      QStringLiteral("Referência não indicada.")};
    return messages;
}
} // namespace

class TestCatalogAccountTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyLanguageHoldsTheWholeTable()
    {
        QCOMPARE(CatalogAccountRules::textLanguages(),
                 (QStringList{"ca", "de", "en", "es", "eu", "fr", "ga", "gl", "it", "nl"}));
        const QStringList english = CatalogAccountRules::textKeys(QStringLiteral("en"));
        for (const QString &message : accountTextMessages()) {
            QVERIFY(english.contains(message));
        }
        for (const QString &language : CatalogAccountRules::textLanguages()) {
            QCOMPARE(CatalogAccountRules::textKeys(language), english);
            for (const QString &key : english) {
                QVERIFY2(!CatalogAccountRules::text(language, key).trimmed().isEmpty(), qPrintable(language + key));
            }
        }
    }

    void everyColumnTitleIsTranslatedAndNoTwoAlike()
    {
        QSet<QString> fields;
        for (const CatalogAccountKind &kind : CatalogAccountRules::kinds()) {
            QStringList titles;
            for (const QString &field : kind.columns) {
                fields.insert(field);
                titles.append(CatalogAccountRules::title(field));
            }
            // A clerk tells every column of one kind apart by its title.
            QCOMPARE(QSet<QString>(titles.cbegin(), titles.cend()).size(), titles.size());
        }
        fields << QStringLiteral("Serie") << QStringLiteral("Observacoes") << QStringLiteral("Lote");
        for (const QString &field : fields) {
            const QString title = CatalogAccountRules::title(field);
            QVERIFY2(!title.contains(QLatin1Char('_')), qPrintable(field));
            for (const QString &language : CatalogAccountRules::textLanguages()) {
                QVERIFY2(CatalogAccountRules::textKeys(language).contains(title), qPrintable(language + u' ' + field));
            }
        }
        QCOMPARE(CatalogAccountRules::title(QStringLiteral("Servico")), QStringLiteral("Serviço"));
        QCOMPARE(CatalogAccountRules::title(QStringLiteral("Numero_Serie")), QStringLiteral("Numero Serie"));
        QCOMPARE(CatalogAccountRules::text(QStringLiteral("fr"), QStringLiteral("Preço Un.")), QStringLiteral("Prix unit."));
        QCOMPARE(CatalogAccountRules::text(QStringLiteral("it"), QStringLiteral("Nome")), QStringLiteral("Nome"));
        QCOMPARE(CatalogAccountRules::text(QStringLiteral("it"), QStringLiteral("Entidade")),
                 QStringLiteral("Cliente/Fornitore"));
        // A language without a table reads English; Portuguese reads the titles as they are.
        QCOMPARE(CatalogAccountRules::text(QStringLiteral("zz"), QStringLiteral("Sem movimentos")), QStringLiteral("No movements"));
        QCOMPARE(CatalogAccountRules::text(QStringLiteral("pt"), QStringLiteral("Sem movimentos")), QStringLiteral("Sem movimentos"));
    }

    void fieldsAreNumericDatedOrHidden_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("input") << "Entrada_Caixa" << true << false << false;
        QTest::newRow("lower-case price") << "preco_linha" << true << false << false;
        QTest::newRow("stock") << "Existencias" << true << false << false;
        QTest::newRow("document date") << "Data_Documento" << false << true << false;
        QTest::newRow("bare date") << "Data" << false << true << false;
        QTest::newRow("a word holding Data") << "Database" << false << false << false;
        QTest::newRow("English date") << "UpdateDate" << false << true << false;
        QTest::newRow("line number, capital I") << "Numero_LInha_Documento" << false << false << true;
        QTest::newRow("system") << "Sistema" << false << false << true;
        QTest::newRow("lot") << "Lote" << false << false << false;
    }
    void fieldsAreNumericDatedOrHidden()
    {
        QFETCH(QString, field);
        QFETCH(bool, numeric);
        QFETCH(bool, date);
        QFETCH(bool, hidden);
        QCOMPARE(CatalogAccountRules::isNumeric(field), numeric);
        QCOMPARE(CatalogAccountRules::isDate(field), date);
        QCOMPARE(CatalogAccountRules::isHidden(field), hidden);
    }

    void datesAreExactlyYearMonthDay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("a day") << "2025-02-28" << true;
        QTest::newRow("blanks around") << " 2024-02-29 " << true;
        QTest::newRow("no such day") << "2025-02-30" << false;
        QTest::newRow("no such month") << "2025-13-01" << false;
        QTest::newRow("one-digit month and day") << "2025-2-3" << false;
        QTest::newRow("something after") << "2025-02-03x" << false;
        QTest::newRow("empty") << "" << false;
    }
    void datesAreExactlyYearMonthDay()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(CatalogAccountRules::dateValid(text), valid);
    }

    void columnsFollowTheKindThenTheReply()
    {
        const Rows rows{Row{{"Empresa", "x"}, {"Ano", "2025"}, {"Lote", "L1"}, {"Sistema", "S"}},
                        Row{{"Observacoes", "n"}, {"Lote", "L2"}, {"Apresenta", "1"}}};
        QCOMPARE(CatalogAccountRules::columns(QStringLiteral("tarnix"), rows),
                 (QStringList{"Referencia", "Unidade", "Quantidade", "Data", "Utilizador", "Diferenca", "Processado",
                              "Eliminado", "Ano", "Lote", "Observacoes"}));
        QCOMPARE(CatalogAccountRules::kind(QStringLiteral("nenhum")).code, QStringLiteral("conta"));
    }
};

QTEST_MAIN(TestCatalogAccountTexts)
#include "tst_catalog_account_texts.moc"
