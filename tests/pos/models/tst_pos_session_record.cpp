/*
 * Checks how a signed-in session becomes the flat GlobalData record, and which pairs of level and
 * flag grant access. The record draws on three sources: the session's own fields, its row of named
 * columns, and the service URL. Some row values can stand under several column names, and the
 * first filled one in a fixed order is used. The access rule takes level and flag as plain text
 * and is tested apart from the record.
 */
#include "pos/host/pos_access_policy.h"
#include "pos/models/global_data.h"

#include <QTest>

class TestPosSessionRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordTakesSessionFieldsAndTheFirstFilledRowAlternative()
    {
        QuenzorSession session;
        session.sessionId = QStringLiteral("6f1c2a9e-0000-4000-8000-000000000001");
        session.company = QStringLiteral("EMP1");
        session.description = QStringLiteral("Café Central");
        session.user = QStringLiteral("ana");
        session.language = QStringLiteral("PT");
        // Blank columns are passed over, even when they hold only spaces. Both spellings of the
        // header column are blank, so Empresa_Cabecalho supplies it, trimmed; POS is empty, so Tpv
        // does for the flag.
        session.row = Row{
            {QStringLiteral("Pais"), QStringLiteral(" PT ")},
            {QStringLiteral("Nivel"), QStringLiteral("2")},
            {QStringLiteral("Cabecalho"), QStringLiteral("   ")},
            {QStringLiteral("Cabeçalho"), QStringLiteral("")},
            {QStringLiteral("Empresa_Cabecalho"), QStringLiteral(" Café Central, Lda ")},
            {QStringLiteral("POS"), QStringLiteral("")},
            {QStringLiteral("Tpv"), QStringLiteral("Sim")},
            {QStringLiteral("Vendeddor"), QStringLiteral("V01")},
        };
        const GlobalData data =
            posDataFromSession(session, QUrl(QStringLiteral("https://loja.example:8443/kivo/service.asmx")));
        // Filled by position, so the values must follow the order of GlobalData's fields. One "PT"
        // is the session's language and the other comes trimmed from the row's Pais.
        const GlobalData expected{
            QStringLiteral("EMP1"),
            QStringLiteral("6f1c2a9e-0000-4000-8000-000000000001"),
            QStringLiteral("PT"),
            QStringLiteral("PT"),
            QStringLiteral("ana"),
            QStringLiteral("2"),
            QStringLiteral("Café Central"),
            QString(), // no "Caminho" in the row
            QStringLiteral("Café Central, Lda"),
            QStringLiteral("Sim"),
            QStringLiteral("V01"),
            QStringLiteral("https://loja.example:8443/kivo/service.asmx"),
        };
        QCOMPARE(data, expected);
    }

    void earlierAlternativeWinsOverLaterOnes()
    {
        QuenzorSession session;
        // Both flags are filled, and "0" is a value like another, not a blank. Pos wins because it
        // ranks before TPV, although the row lists it second.
        session.row = Row{{QStringLiteral("TPV"), QStringLiteral("0")},
                          {QStringLiteral("Pos"), QStringLiteral("1")},
                          {QStringLiteral("Vendedor"), QStringLiteral("A")},
                          {QStringLiteral("Vendeddor"), QStringLiteral("B")}};
        const GlobalData data = posDataFromSession(session, QUrl());
        QCOMPARE(data.pos, QStringLiteral("1"));
        QCOMPARE(data.vendedor, QStringLiteral("A"));
        // An empty URL becomes an empty text.
        QCOMPARE(data.apiUrl, QString());
    }

    // Level 0 or 1 grants access whatever the flag says. With another level, an empty one or one
    // that is no number, the flag must say yes, in one of several spellings and any case.
    void accessPolicy_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("level 1 between spaces, any flag") << " 1 " << "0" << true;
        QTest::newRow("level 0") << "0" << "" << true;
        QTest::newRow("level 2 and Sim in capitals") << "2" << "SIM" << true;
        QTest::newRow("level 2 and flag 0") << "2" << "0" << false;
        QTest::newRow("empty level and yes") << "" << "yes" << true;
        QTest::newRow("empty level and empty flag") << "" << "" << false;
        QTest::newRow("level not a number and s") << "admin" << " s " << true;
        QTest::newRow("level 10 and true") << "10" << "True" << true;
        QTest::newRow("level 10 and no") << "10" << "nao" << false;
        // The level must read as a whole number, so "1.0" is no level at all and the empty flag
        // decides. "01" does read as 1.
        QTest::newRow("level 1.0 is not 1") << "1.0" << "" << false;
        QTest::newRow("level 01 reads as 1") << "01" << "" << true;
    }

    void accessPolicy()
    {
        QFETCH(QString, level);
        QFETCH(QString, flag);
        QFETCH(bool, allowed);
        QCOMPARE(PosAccessPolicy::allows(level, flag), allowed);
    }
};

QTEST_GUILESS_MAIN(TestPosSessionRecord)
#include "tst_pos_session_record.moc"
