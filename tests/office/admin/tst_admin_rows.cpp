/*
 * Checks the pure functions that turn admin rows into text and form fields, with no window,
 * service or back end involved. A test builds a Row by hand, passes it with a Language to a
 * function of AdminRows, and compares the card, question or form it gets back. Tables in the _data
 * slots feed the slot of the same name one row at a time. Nothing is shared between tests, so they
 * can run in whatever order.
 */
#include "office/admin/admin_rows.h"

#include <QTest>

class TestAdminRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every way a session names Portuguese gives Portuguese; any other language, English.
    void languageFollowsTheSessionCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("portuguese");
        // Case, separator, region and a leading space make no difference here: "pt_BR" and " PT"
        // count as much as "PT".
        for (const char *code : {"PT", "BR", "pt-pt", "pt-br", "pt-PT", "pt", "pt_BR", " PT"}) {
            QTest::newRow(code) << QString::fromLatin1(code) << true;
        }
        // "port" and "es-PT" rule out a loose match: neither sharing letters with "pt" nor having
        // PT as the region is enough. An empty code falls to English.
        for (const char *code : {"GB", "", "DE", "port", "es-PT"}) {
            QTest::newRow(code) << QString::fromLatin1(code) << false;
        }
    }

    void languageFollowsTheSessionCode()
    {
        QFETCH(QString, code);
        QFETCH(bool, portuguese);
        const AdminRows::Language language(code);
        QCOMPARE(language.t(QStringLiteral("Sem séries."), QStringLiteral("No series.")),
                 portuguese ? QStringLiteral("Sem séries.") : QStringLiteral("No series."));
        // The same Language object must also steer longer sentences, where the word order differs
        // and not just the words.
        const Row series{{QStringLiteral("Serie"), QStringLiteral("A")}, {QStringLiteral("Activo"), QStringLiteral("1")}};
        QCOMPARE(AdminRows::sendQuestion(series, QStringLiteral("FT"), language),
                 portuguese ? QStringLiteral("Comunicar A do documento FT à AT?")
                            : QStringLiteral("Send series A of FT to the tax authority (AT)?"));
    }

    void flagsAreExactlyOneOrTrue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("set");
        QTest::newRow("1") << QStringLiteral("1") << true;
        QTest::newRow("TRUE") << QStringLiteral("TRUE") << true;
        QTest::newRow("True") << QStringLiteral("True") << true;
        // Flags are not trimmed, unlike language codes: " 1" is off although " PT" is Portuguese.
        QTest::newRow(" 1") << QStringLiteral(" 1") << false;
        QTest::newRow("sim") << QStringLiteral("sim") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void flagsAreExactlyOneOrTrue()
    {
        QFETCH(QString, value);
        QFETCH(bool, set);
        QCOMPARE(AdminRows::flag(value), set);
        // Fiscal stays at 1, so canSend can change only with the value under test.
        const Row series{{QStringLiteral("Serie"), QStringLiteral("A")}, {QStringLiteral("Activo"), value},
                         {QStringLiteral("Fiscal"), QStringLiteral("1")}};
        QCOMPARE(AdminRows::seriesCard(series, AdminRows::Language(QStringLiteral("PT"))).canSend, set);
    }

    void seriesCardNeedsFiscalAndActive()
    {
        const AdminRows::Language pt(QStringLiteral("PT"));
        // The reverse case: the series is active, so Fiscal at 0 alone must block sending.
        const Row notFiscal{{QStringLiteral("Serie"), QStringLiteral("A")}, {QStringLiteral("Activo"), QStringLiteral("1")},
                            {QStringLiteral("Fiscal"), QStringLiteral("0")}, {QStringLiteral("Proximo_Numero"), QStringLiteral("7")}};
        const AdminRows::SeriesCard card = AdminRows::seriesCard(notFiscal, pt);
        QVERIFY(!card.canSend);
        QCOMPARE(card.title, QStringLiteral("A · Ativa"));
        QCOMPARE(card.next, QStringLiteral("Próximo número: 7"));
        // The row has neither code nor state for the AT line, so both gaps stay as two spaces;
        // with both present it reads like "AT: JXFTA7Q Comunicada".
        QCOMPARE(card.at, QStringLiteral("AT:  "));
    }

    void editFormsStartFromTheRowOrTheDefaults()
    {
        const AdminRows::Language en(QStringLiteral("GB"));
        const AdminRows::EditForm created = AdminRows::editForm(Row(), true, true, en);
        QCOMPARE(created.title, QStringLiteral("Create series"));
        QStringList values;
        QList<bool> numeric;
        for (const AdminRows::EditField &f : created.fields) {
            values.append(f.value);
            numeric.append(f.numeric);
            QVERIFY(f.editable);
        }
        // An empty row when creating gives four fields: a blank code, then first number 1, last
        // number 999999 and next number 1.
        QCOMPARE(values, (QStringList{QString(), QStringLiteral("1"), QStringLiteral("999999"), QStringLiteral("1")}));
        QCOMPARE(numeric, (QList<bool>{false, true, true, true}));
        QVERIFY(created.active);
        QVERIFY(created.seriesNote);

        const Row stored{{QStringLiteral("Serie"), QStringLiteral("B")}, {QStringLiteral("Activo"), QStringLiteral("0")},
                         {QStringLiteral("Data"), QStringLiteral("2026-01-01 10:00:00")}};
        const AdminRows::EditForm existing = AdminRows::editForm(stored, true, false, en);
        // For a stored series the code is the only field left, and it is locked because it
        // identifies the series being changed.
        QCOMPARE(existing.fields.size(), 1);
        QCOMPARE(existing.fields.first().value, QStringLiteral("B"));
        QVERIFY(!existing.fields.first().editable);
        QVERIFY(!existing.active);
        // The result holds just the fields and the switch. Data from the row is not carried
        // through, so whoever sends the update has to add that stamp.
        QCOMPARE(AdminRows::editResult(existing.fields, existing.active),
                 (Row{{QStringLiteral("Serie"), QStringLiteral("B")}, {QStringLiteral("Activo"), QStringLiteral("0")}}));

        // With the second argument false the row is read as a document type: its code becomes the
        // title, not a field.
        const Row type{{QStringLiteral("Tipo_Documento"), QStringLiteral("FT")}, {QStringLiteral("Activo"), QStringLiteral("1")},
                       {QStringLiteral("Observacoes"), QStringLiteral("nota")}};
        const AdminRows::EditForm typeForm = AdminRows::editForm(type, false, false, en);
        QCOMPARE(typeForm.title, QStringLiteral("FT"));
        QCOMPARE(typeForm.fields.at(0).value, QStringLiteral("1")); // Ordem missing
        QVERIFY(typeForm.fields.at(0).numeric);
        QCOMPARE(typeForm.fields.at(1).value, QStringLiteral("nota"));
        QCOMPARE(typeForm.fields.at(1).lines, 3);
        QCOMPARE(typeForm.fields.at(2).label, QStringLiteral("Email text"));
        QVERIFY(!typeForm.seriesNote);
    }
};

QTEST_MAIN(TestAdminRows)
#include "tst_admin_rows.moc"
