/*
 * Checks the translation of the fiscal texts, in which the Portuguese text itself is the key. One
 * test asks fiscalText for single texts by language code, another reads the JSON tables and
 * compares them with each other, so that a text added to just one language is noticed. The last
 * covers how flags are read.
 */
#include "office/finance/fiscal/fiscal_rows.h"
#include "office/finance/fiscal/fiscal_text.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TestFiscalText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Case and region do not matter, and country codes such as GB work too. Blank or unknown codes
    // give the Portuguese key back, while a known language without a table falls back to English.
    void languageChoosesTheTable_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("registered");
        QTest::newRow("GB") << "GB" << "Search" << "Registered";
        QTest::newRow("en") << "en" << "Search" << "Registered";
        QTest::newRow("EN") << "EN" << "Search" << "Registered";
        QTest::newRow("en-US") << "en-US" << "Search" << "Registered";
        QTest::newRow("BR") << "BR" << "Pesquisar" << "Data Registo";
        QTest::newRow("pt") << "pt" << "Pesquisar" << "Data Registo";
        QTest::newRow("es") << "es" << "Buscar" << "Fecha de registro";
        QTest::newRow("fr") << "fr" << "Rechercher" << "Date d'enregistrement";
        // A catalogue language without a table of its own.
        QTest::newRow("pl") << "pl" << "Search" << "Registered";
        QTest::newRow("blank") << "" << "Pesquisar" << "Data Registo";
        QTest::newRow("unknown") << "zz-QQ" << "Pesquisar" << "Data Registo";
    }
    void languageChoosesTheTable()
    {
        QFETCH(QString, code);
        QFETCH(QString, search);
        QFETCH(QString, registered);
        QCOMPARE(fiscalText(QStringLiteral("Pesquisar"), code), search);
        QCOMPARE(fiscalText(QStringLiteral("Data Registo"), code), registered);
        // A text no table holds stays as given.
        QCOMPARE(fiscalText(QStringLiteral("Outra coisa"), code), QStringLiteral("Outra coisa"));
    }

    // Portuguese needs no table, since its texts are the keys. English serves as the reference for
    // the rest.
    void everyTableHoldsTheSameSixteenTexts()
    {
        QFile file(fiscalTextsPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject tables = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("texts")).toObject();
        const QStringList languages{QStringLiteral("en"), QStringLiteral("es"), QStringLiteral("fr"),
                                    QStringLiteral("it"), QStringLiteral("de"), QStringLiteral("nl"),
                                    QStringLiteral("ca"), QStringLiteral("gl"), QStringLiteral("eu"),
                                    QStringLiteral("ga")};
        // A file that cannot be parsed gives zero tables and fails here. The count also catches a
        // table that is not in the list above.
        QCOMPARE(QStringList(tables.keys()).size(), languages.size());
        const QStringList english = tables.value(QStringLiteral("en")).toObject().keys();
        QCOMPARE(english.size(), 16);
        QVERIFY(english.contains(QStringLiteral("A configuração fiscal deste servidor está incompleta.")));
        for (const QString &language : languages) {
            const QJsonObject table = tables.value(language).toObject();
            // QJsonObject returns its keys sorted, so the order in the file does not matter.
            QCOMPARE(table.keys(), english);
            for (auto text = table.begin(); text != table.end(); ++text) {
                // Names the language and key, which the loop would otherwise hide.
                QVERIFY2(!text.value().toString().trimmed().isEmpty(), qPrintable(language + QLatin1Char(' ') + text.key()));
            }
        }
    }

    // Spaces and capitals are ignored, but "sim" is not a flag here.
    void flags_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("flag");
        QTest::newRow("one") << " 1 " << true;
        QTest::newRow("TRUE") << "TRUE" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("yes") << "sim" << false;
    }
    void flags()
    {
        QFETCH(QString, value);
        QFETCH(bool, flag);
        QCOMPARE(fiscalFlag(value), flag);
    }
};

QTEST_MAIN(TestFiscalText)
#include "tst_fiscal_text.moc"
