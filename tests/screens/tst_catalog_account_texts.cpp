// The stock-movements tab's own text table and its date check: which languages hold which
// texts, every column title translated to English (but "Lote"), and exactly yyyy-MM-dd.
#include "screens/catalogue/catalog_account_rules.h"

#include <QTest>

namespace {
// Messages that every language in the table except English is checked to hold. The list is built
// on the first call and then shared. Its order matters, because the smaller languages' keys are
// compared with it as whole lists: the date message has to come first.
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
    // Pins the size of each language's share, so a text added to or removed from the table fails
    // here until the counts below follow.
    void eachLanguageHoldsItsShareOfTheTable()
    {
        // Order counts in this comparison. Portuguese is absent because the keys are themselves
        // the Portuguese texts.
        QCOMPARE(CatalogAccountRules::textLanguages(),
                 (QStringList{"ca", "de", "en", "es", "eu", "fr", "ga", "gl", "it", "nl"}));
        const QStringList english = CatalogAccountRules::textKeys(QStringLiteral("en"));
        QCOMPARE(english.size(), 48);
        const QStringList french = CatalogAccountRules::textKeys(QStringLiteral("fr"));
        QCOMPARE(french.size(), 18);
        // Spanish must have the same keys as French in the same order, so the two checks that
        // follow on the French keys hold for Spanish too.
        QCOMPARE(CatalogAccountRules::textKeys(QStringLiteral("es")), french);
        for (const QString &key : french) {
            QVERIFY2(english.contains(key), qPrintable(key));
        }
        for (const QString &message : accountTextMessages()) {
            QVERIFY(french.contains(message));
        }
        // Comparing whole lists means a third key in one of these languages fails just as a
        // missing one does.
        for (const char *language : {"de", "it", "nl", "ca", "gl", "eu", "ga"}) {
            QCOMPARE(CatalogAccountRules::textKeys(QString::fromLatin1(language)), accountTextMessages());
        }
        // No entry left empty.
        for (const QString &language : CatalogAccountRules::textLanguages()) {
            for (const QString &key : CatalogAccountRules::textKeys(language)) {
                // Trimming makes a text of blanks count as empty. The failure message joins
                // language and key to point at the entry.
                QVERIFY2(!CatalogAccountRules::text(language, key).trimmed().isEmpty(), qPrintable(language + key));
            }
        }
    }

    void everyColumnTitleHasItsEnglish()
    {
        // A set, so a field listed by several kinds is checked once.
        QSet<QString> fields;
        for (const CatalogAccountKind &kind : CatalogAccountRules::kinds()) {
            for (const QString &field : kind.columns) {
                fields.insert(field);
            }
        }
        // Added by hand so that their titles are checked whether or not a kind lists them.
        fields << QStringLiteral("Serie") << QStringLiteral("Observacoes");
        for (const QString &field : fields) {
            const QString title = CatalogAccountRules::title(field);
            // Goes from field to Portuguese title to English key, so a title reworded without its
            // table entry fails and names the field.
            QVERIFY2(CatalogAccountRules::textKeys(QStringLiteral("en")).contains(title), qPrintable(field));
        }
        QCOMPARE(CatalogAccountRules::text(QStringLiteral("en"), CatalogAccountRules::title(QStringLiteral("Lote"))),
                 QStringLiteral("Lote"));
        // The underscore becomes a space and no accent is added.
        QCOMPARE(CatalogAccountRules::title(QStringLiteral("Numero_Serie")), QStringLiteral("Numero Serie"));
        // Column titles stay English in French, and the kinds are French.
        QCOMPARE(CatalogAccountRules::text(QStringLiteral("fr"), QStringLiteral("Preço Un.")), QStringLiteral("Unit price"));
        QCOMPARE(CatalogAccountRules::text(QStringLiteral("fr"), QStringLiteral("Final mês")), QStringLiteral("Fin du mois"));
        // An unknown language falls back to English, while "pt" below gets the key itself back.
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
        // Starts with "Data" yet is no date, so a plain prefix match would be wrong here.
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
        // The blanks are ignored, and 29 February exists because 2024 is a leap year.
        QTest::newRow("blanks around") << " 2024-02-29 " << true;
        QTest::newRow("no such day") << "2025-02-30" << false;
        QTest::newRow("no such month") << "2025-13-01" << false;
        // A lenient parser would read this as 3 February; the check wants two digits for month and
        // day.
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

    // Traces the column order. The first eight names are in neither row, so they come from the
    // kind. Then the first row adds Ano and Lote, and the second adds Observacoes without
    // repeating Lote. Empresa, Sistema and Apresenta are left out.
    void columnsFollowTheKindThenTheReply()
    {
        const Rows rows{Row{{"Empresa", "x"}, {"Ano", "2025"}, {"Lote", "L1"}, {"Sistema", "S"}},
                        Row{{"Observacoes", "n"}, {"Lote", "L2"}, {"Apresenta", "1"}}};
        QCOMPARE(CatalogAccountRules::columns(QStringLiteral("tarnix"), rows),
                 (QStringList{"Referencia", "Unidade", "Quantidade", "Data", "Utilizador", "Diferenca", "Processado",
                              "Eliminado", "Ano", "Lote", "Observacoes"}));
        // An unknown code yields the "conta" kind instead of an empty one.
        QCOMPARE(CatalogAccountRules::kind(QStringLiteral("nenhum")).code, QStringLiteral("conta"));
    }
};

QTEST_MAIN(TestCatalogAccountTexts)
#include "tst_catalog_account_texts.moc"
