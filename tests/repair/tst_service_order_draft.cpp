// The service-order sheet without widgets: the date rules, the fields a save sends, the
// tax-id search's merge and the company name in the conditions.
#include "repair/order/service_order_draft.h"

#include <QTest>

// Checks the rules of the service-order sheet on plain data, with no form and no back end. A row
// is read into a ServiceOrderDraft, which keeps the texts shown apart from the values loaded;
// edits change the texts, and saveFields() turns the draft into the fields to send. Refusals are
// asked for separately from saving. The search merge is fed one customer at a time and read at the
// end, so the order of its add() calls decides which duplicate stays.
class TestServiceOrderDraft : public QObject
{
    Q_OBJECT

private slots:
    // Three stored forms of a date come out as day/month/year, with the time of day dropped. A
    // text that is no date is passed through as it stands, so "amanhã" remains visible to the
    // clerk.
    void displayDate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("date-time") << "2026-03-07T09:30:00" << "07/03/2026";
        QTest::newRow("date and time") << "2026-03-07 10:00" << "07/03/2026";
        QTest::newRow("compact") << "20260307" << "07/03/2026";
        QTest::newRow("no date") << "amanhã" << "amanhã";
        QTest::newRow("empty") << "" << "";
    }
    void displayDate()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(ServiceOrderDraft::displayDate(stored), shown);
    }

    // An empty "sent" has two causes: a text that is wrong, with valid false, and a blank one,
    // which is valid but has nothing to send.
    void diagnosisDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("sent"); // empty: no PrevisaoDiagnostico field
        QTest::newRow("short numbers") << "1/2/2026" << true << "2026-02-01";
        QTest::newRow("padded with blanks") << "  31/12/2026 " << true << "2026-12-31";
        // The form is right but the day does not exist; it has to be refused, not carried over
        // into March.
        QTest::newRow("no such day") << "31/02/2026" << false << "";
        QTest::newRow("iso form") << "2026-12-31" << false << "";
        // The whole text has to be a date, so a correct beginning is not enough.
        QTest::newRow("text after the year") << "31/12/2026x" << false << "";
        QTest::newRow("blank") << "   " << true << "";
    }
    void diagnosisDate()
    {
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(QString, sent);
        ServiceOrderDraft draft;
        draft.setText(QStringLiteral("PrevisaoDiagnostico"), typed);
        QCOMPARE(draft.diagnosisDate().valid, valid);
        const Row fields = draft.saveFields(QStringLiteral("1003"));
        // value() gives an empty text for a missing field as well, so contains() is needed to tell
        // "not sent" from "sent empty".
        QCOMPARE(fields.contains(QStringLiteral("PrevisaoDiagnostico")), !sent.isEmpty());
        QCOMPARE(fields.value(QStringLiteral("PrevisaoDiagnostico")), sent);
    }

    // Follows one record from loading through an edit to the exact set of fields sent.
    void loadedRowFillsTheFieldsAndSavesInOrder()
    {
        const Row row{{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                      {QStringLiteral("DataAbertura"), QStringLiteral("2026-03-07T09:30:00")},
                      {QStringLiteral("PrevisaoDiagnostico"), QStringLiteral("2026-03-10")},
                      {QStringLiteral("IMEI"), QStringLiteral("3569 0000")},
                      {QStringLiteral("PinSIM"), QStringLiteral("1234")},
                      {QStringLiteral("EntradaBalcao"), QStringLiteral("SIM")},
                      {QStringLiteral("EntradaTransportadora"), QStringLiteral("no")},
                      {QStringLiteral("PadraoDesbloqueio"), QStringLiteral("1-5-9")},
                      {QStringLiteral("Marca"), QStringLiteral("Apple")},
                      {QStringLiteral("Acessorios"), QStringLiteral(" carregador ")},
                      {QStringLiteral("Extra"), QStringLiteral("kept")}};
        ServiceOrderDraft draft = ServiceOrderDraft::fromRow(row);
        // Every field of the sheet gets a text, even one the row lacks, such as Nome, which is
        // then empty.
        QCOMPARE(draft.texts.keys(), ServiceOrderDraft::fieldNames());
        QCOMPARE(draft.text(QStringLiteral("DataAbertura")), QStringLiteral("07/03/2026"));
        QCOMPARE(draft.text(QStringLiteral("Nome")), QString());
        // Columns the sheet does not know stay in the loaded values, yet Extra is absent from the
        // fields expected below.
        QCOMPARE(draft.values.value(QStringLiteral("Extra")), QStringLiteral("kept"));

        // The blanks around the PIN must survive the save, whereas the accessories, loaded as "
        // carregador ", are sent trimmed.
        draft.setText(QStringLiteral("PinSIM"), QStringLiteral(" 0000 "));
        // Compared as a whole, so a field too many fails just as a missing one does. The ticks are
        // rewritten on the way: "SIM" is sent as "1" and "no" as "0". Fields without content are
        // sent as empty texts.
        const Row expected{{QStringLiteral("Reparacao"), QStringLiteral("1003")},
                           {QStringLiteral("PrevisaoDiagnostico"), QStringLiteral("2026-03-10")},
                           {QStringLiteral("IMEI"), QStringLiteral("3569 0000")},
                           {QStringLiteral("EntradaBalcao"), QStringLiteral("1")},
                           {QStringLiteral("EntradaTransportadora"), QStringLiteral("0")},
                           {QStringLiteral("PinSIM"), QStringLiteral(" 0000 ")},
                           {QStringLiteral("PadraoDesbloqueio"), QStringLiteral("1-5-9")},
                           {QStringLiteral("CondicoesVersao"), QStringLiteral("ZKPM-2026-01")},
                           // Then the equipment as the sheet shows it, every field it lets one edit.
                           {QStringLiteral("Tipo"), QString()},
                           {QStringLiteral("Marca"), QStringLiteral("Apple")},
                           {QStringLiteral("Modelo"), QString()},
                           {QStringLiteral("NumeroSerie"), QString()},
                           {QStringLiteral("Senha"), QString()},
                           {QStringLiteral("Acessorios"), QStringLiteral("carregador")},
                           {QStringLiteral("EstadoGeral"), QString()},
                           {QStringLiteral("DescricaoCliente"), QString()}};
        QCOMPARE(draft.saveFields(QStringLiteral("1003")), expected);

        // Without a pattern an empty text is sent, never a missing field.
        draft.values.remove(QStringLiteral("PadraoDesbloqueio"));
        // The pattern was taken out of the loaded values, not out of the texts, and the draft is
        // then saved a second time.
        const Row fields = draft.saveFields(QStringLiteral("1003"));
        QVERIFY(fields.contains(QStringLiteral("PadraoDesbloqueio")));
        QCOMPARE(fields.value(QStringLiteral("PadraoDesbloqueio")), QString());
    }

    // A pattern is drawn on the square, so a wrong one can only come with the record: a save of
    // it is refused before anything is sent, named as the sheet labels the square.
    void aPatternNoSquareDrawsIsRefused_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("refused");
        QTest::newRow("ZZZ-999") << QStringLiteral("ZZZ-999") << true;
        // The dots are all real ones, but dot 1 comes back at the end, and that alone is enough
        // for a refusal.
        QTest::newRow("a dot twice") << QStringLiteral("1-5-1") << true;
        QTest::newRow("drawn") << QStringLiteral("1-5-9") << false;
        QTest::newRow("none") << QString() << false;
    }

    // A refusal is a pair of field name and details. The size is compared first, so first() is
    // read only when there is an entry, and the name must lead to the label on the sheet.
    void aPatternNoSquareDrawsIsRefused()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, refused);
        const ServiceOrderDraft draft = ServiceOrderDraft::fromRow(
            {{QStringLiteral("Reparacao"), QStringLiteral("1003")}, {QStringLiteral("PadraoDesbloqueio"), pattern}});
        const auto refusals = draft.refusals();
        QCOMPARE(refusals.size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(refusals.first().first, QStringLiteral("PadraoDesbloqueio"));
            QCOMPARE(refusals.first().second.refusal, QStringLiteral("fieldUnlockPattern"));
            QCOMPARE(ServiceOrderDraft::label(refusals.first().first), QStringLiteral("Padrão de Desbloqueio"));
        }
    }

    // Only "1", "true" and "sim" count as ticked, shown here in several spellings. The English
    // "yes" does not, and neither does " 1", as blanks are not trimmed.
    void ticked_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ticked");
        for (const char *yes : {"1", "true", "True", "SIM", "sim"}) {
            QTest::newRow(yes) << QString::fromLatin1(yes) << true;
        }
        for (const char *no : {"0", "", "yes", " 1"}) {
            // The brackets keep the row names readable for the empty text and for the one with a
            // leading blank.
            QTest::newRow(qPrintable(QStringLiteral("not [%1]").arg(QString::fromLatin1(no)))) << QString::fromLatin1(no) << false;
        }
    }
    void ticked()
    {
        QFETCH(QString, value);
        QFETCH(bool, ticked);
        QCOMPARE(ServiceOrderDraft::ticked(value), ticked);
    }

    // Blanks, dots and hyphens are removed, so a text made up only of these ends empty. nifOf()
    // gives the same clean form from a row.
    void normalizeNif()
    {
        QCOMPARE(ServiceOrderDraft::normalizeNif(QStringLiteral(" 123.456-789 ")), QStringLiteral("123456789"));
        QCOMPARE(ServiceOrderDraft::normalizeNif(QStringLiteral(" . - ")), QString());
        QCOMPARE(ServiceOrderDraft::nifOf(Row{{QStringLiteral("NIF"), QStringLiteral("1 2 3")}}), QStringLiteral("123"));
    }

    // In the batch for C1, 1500 falls out as another company's, 7 as another customer's and the
    // last for want of a number; rows without a company are accepted. The batch for C2 then
    // replaces "early" with "late" for repair 9.
    void searchMergeKeepsTheLaterRowPerRepairHighestFirst()
    {
        const QString company = QStringLiteral("x");
        const auto found = [](const char *repair, const char *entity, const char *name) {
            return Row{{QStringLiteral("Reparacao"), QString::fromLatin1(repair)},
                       {QStringLiteral("Entidade"), QString::fromLatin1(entity)},
                       {QStringLiteral("Nome"), QString::fromLatin1(name)}};
        };
        // The company given here is what a row's Empresa, where present, is compared with.
        ServiceOrderSearchMerge merge(company);
        Row otherCompany = found("1500", "C1", "other company");
        otherCompany.insert(QStringLiteral("Empresa"), QStringLiteral("y"));
        Row ownCompany = found("2", "C1", "own company");
        ownCompany.insert(QStringLiteral("Empresa"), company);
        merge.add(QStringLiteral("C1"), {found("9", "C1", "early"), found("10", "C1", "ten"), otherCompany, ownCompany,
                                         found("7", "C2", "other entity"), found("", "C1", "no key")});
        merge.add(QStringLiteral("C2"), {found("9", "C2", "late"), found("x", "C2", "not a number")});
        QStringList lines;
        for (const Row &row : merge.result()) {
            lines.append(ServiceOrderDraft::repairKey(row) + QLatin1Char(' ') + row.value(QStringLiteral("Nome")));
        }
        // The order is by number, not by text, which would put 9 before 10. A key that is not a
        // number is kept and goes last.
        QCOMPARE(lines, (QStringList{"10 ten", "9 late", "2 own company", "x not a number"}));
    }

    // The number is taken from KIVO and the date from Data_Inicio, as this row has no Reparacao or
    // DataAbertura. The closing " | " stays although nothing follows it, so an empty last part is
    // not cut off.
    void foundLine()
    {
        const Row row{{QStringLiteral("KIVO"), QStringLiteral("1011")},
                      {QStringLiteral("Data_Inicio"), QStringLiteral("2026-03-07 18:10:00")},
                      {QStringLiteral("Nome"), QStringLiteral("Ana Martins")},
                      {QStringLiteral("Marca"), QStringLiteral("Samsung")},
                      {QStringLiteral("Modelo"), QStringLiteral("Galaxy A54")}};
        QCOMPARE(ServiceOrderDraft::foundLine(row), QStringLiteral("#1011  07/03/2026  Ana Martins | Samsung Galaxy A54 | "));
    }

    // The texts are numbered from 1 but indexed from 0, so at(10) is the one beginning "11.". The
    // final check joins all twelve to make sure the general word "empresa" is left in none of
    // them.
    void conditionsCarryTheCompanyName()
    {
        const QStringList conditions = ServiceOrderDraft::conditions(QStringLiteral("Oficina Norte"));
        QCOMPARE(conditions.size(), 12);
        QVERIFY(conditions.at(0).startsWith(QStringLiteral("1. Quaisquer")));
        QVERIFY(conditions.at(0).contains(QStringLiteral("não detectadas pela Oficina Norte ou")));
        QVERIFY(conditions.at(1).startsWith(QStringLiteral("2. A Oficina Norte não se responsabiliza")));
        QVERIFY(conditions.at(10).startsWith(QStringLiteral("11. A Oficina Norte compromete-se")));
        QVERIFY(conditions.at(11).endsWith(QStringLiteral("facturação. ")));
        QVERIFY(!conditions.join(QString()).contains(QStringLiteral("empresa")));
    }
};

QTEST_MAIN(TestServiceOrderDraft)
#include "tst_service_order_draft.moc"
