/*
 * Checks the plain rules behind the document module: which document types are offered, how list
 * rows are filtered and described, which entities can be picked, and how a new document's dates,
 * series, address and fields are made. Test rows are written as flat key and value lists, turned
 * into a Row by one helper, and handed to the static functions of DocumentModuleRules, whose
 * results are compared with literals. Nothing is kept between tests, so they can run alone or in
 * any order; the only shared data is a constant type list. Much of the checking is about
 * precedence: which of several alternative keys is read first, and what a blank value does.
 */
#include "office/documents/document_module_rules.h"

#include <QTest>

namespace {
// Reads the list as key, value, key, value and inserts in that order. The order matters, because
// later tests compare keys() with a list that is not alphabetical.
Row dmrRow(const QStringList &pairs)
{
    Row row;
    // Steps by two and needs a full pair, so an empty list gives an empty row and a last key
    // without a value is dropped. The index is signed like size(), which keeps the comparison free
    // of mixed signs.
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        row.insert(pairs.at(i), pairs.at(i + 1));
    }
    return row;
}

const QList<LookupValue> dmrTypes{{QStringLiteral("<Todos>"), QStringLiteral("<Todos>")},
                                  {QStringLiteral("FT"), QStringLiteral("Fatura")},
                                  {QStringLiteral("NC"), QStringLiteral("Nota de crédito")}};
} // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data function runs once
// per newRow. The pair is tied by name only, so renaming one of them without the other leaves
// QFETCH with no data.
class TestDocumentModuleRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every row is judged for the company " x " passed by the test below. A flag that is missing
    // or blank never rules a type out; only a readable value that contradicts what the module asks
    // does.
    void aTypeRowIsOfferedByItsFourFlags_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<bool>("offered");
        QTest::newRow("no flags at all") << QStringList{"Tipo_Documento", "FT"} << true;
        QTest::newRow("blank flags") << QStringList{"Tipo_Documento", "FT", "Cliente", " ", "Activo", "", "Recibo", " ", "Empresa", ""}
                                     << true;
        QTest::newRow("flags as the module asks") << QStringList{"Cliente", "1", "Activo", "1", "Recibo", "0", "Empresa", "x"} << true;
        QTest::newRow("receipt") << QStringList{"Recibo", "1"} << false;
        // The flags are also read under English keys and as words, so "yes" under Receipt excludes
        // the type just as "1" under Recibo does.
        QTest::newRow("receipt in words") << QStringList{"Receipt", "yes"} << false;
        QTest::newRow("not for customers") << QStringList{"Cliente", "0"} << false;
        QTest::newRow("customer in words") << QStringList{"Customer", " SIM "} << true;
        QTest::newRow("inactive by its Portuguese key") << QStringList{"Ativo", "false"} << false;
        QTest::newRow("active as s") << QStringList{"Active", "S"} << true;
        QTest::newRow("no receipt as não") << QStringList{"Recibo", "Não"} << true;
        QTest::newRow("another company") << QStringList{"Empresa", "LOJA2"} << false;
        // Both sides are trimmed and compared without case: " X " in the row and " x " from the
        // caller meet as the same company, while LOJA2 above does not.
        QTest::newRow("this company, other case, other key") << QStringList{"Codigo_Empresa", " X "} << true;
        // The first non-blank key decides: a blank Cliente leaves Customer to say no.
        QTest::newRow("alias after a blank key") << QStringList{"Cliente", "", "Customer", "no"} << false;
    }

    void aTypeRowIsOfferedByItsFourFlags()
    {
        QFETCH(QStringList, row);
        QFETCH(bool, offered);
        QCOMPARE(DocumentModuleRules::documentTypeOffered(dmrRow(row), QStringLiteral(" x ")), offered);
    }

    void theTypeListStartsWithAllAndKeepsReplyOrder()
    {
        // The FT row has two descriptions and the more specific Descricao_Tipo_Documento wins. The
        // third row goes because its code is blank, the RC row because it is a receipt, and GR
        // stays with the text used for a missing description.
        const Rows reply{dmrRow({"Tipo_Documento", "NC", "Descricao", "Nota de crédito"}),
                         dmrRow({"Codigo", "FT", "Descricao_Tipo_Documento", "Fatura", "Descricao", "ignored"}),
                         dmrRow({"Tipo", " ", "Descricao", "no code"}),
                         dmrRow({"Tipo", "RC", "Recibo", "1"}),
                         dmrRow({"Code", "GR"})};
        const QList<LookupValue> expected{{QStringLiteral("<Todos>"), QStringLiteral("<Todos>")},
                                          {QStringLiteral("NC"), QStringLiteral("Nota de crédito")},
                                          {QStringLiteral("FT"), QStringLiteral("Fatura")},
                                          {QStringLiteral("GR"), QStringLiteral("Sem descrição")}};
        QCOMPARE(DocumentModuleRules::documentTypeItems(reply, QStringLiteral("x")), expected);
    }

    void typeCodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("all") << " <Todos> " << "";
        // Both spellings of the word, in any case shown here, give the one code Fac. Other text is
        // only trimmed, so " Ft " keeps its case and is not turned into the FT of the type list.
        QTest::newRow("Fatura") << "Fatura" << "Fac";
        QTest::newRow("FACTURA") << " FACTURA " << "Fac";
        QTest::newRow("other text kept as typed") << " Ft " << "Ft";
    }

    void typeCodes()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(DocumentModuleRules::documentTypeCode(text), code);
    }

    // The filter is compared with the row's type, without regard to case. The word Fatura stands
    // for its two spellings and not for the code FT, so choosing the word does not bring in FT
    // rows.
    void listRowsMatchTheChosenType_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<bool>("matches");
        QTest::newRow("all matches anything") << "<Todos>" << QStringList{"Tipo_Documento", "NC"} << true;
        QTest::newRow("no type chosen") << "" << QStringList{} << true;
        QTest::newRow("same code other case") << "ft" << QStringList{"Tipo_Documento", "FT"} << true;
        QTest::newRow("other code") << "FT" << QStringList{"Tipo_Documento", "NC"} << false;
        QTest::newRow("Fatura keeps fatura rows") << "Fatura" << QStringList{"Tipo", "fatura"} << true;
        QTest::newRow("FACTURA keeps Factura rows") << "FACTURA" << QStringList{"Codigo_Tipo_Documento", "Factura"} << true;
        QTest::newRow("Fatura does not keep FT") << "Fatura" << QStringList{"Tipo_Documento", "FT"} << false;
        // The blank Tipo_Documento is passed over, Tipo gives NC, and the FT under Codigo is never
        // reached. Were Codigo read first, this row would be lost from the list.
        QTest::newRow("first non-blank key") << "NC" << QStringList{"Tipo_Documento", " ", "Tipo", "NC", "Codigo", "FT"} << true;
        QTest::newRow("a row without type") << "FT" << QStringList{"Descricao", "x"} << false;
    }

    void listRowsMatchTheChosenType()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, row);
        QFETCH(bool, matches);
        QCOMPARE(DocumentModuleRules::documentRowMatchesType(dmrRow(row), filter), matches);
    }

    // The order tried is the row's own description, then the one listed for its type, then the
    // type code itself. A plain Descricao is not read here, although documentTypeItems does accept
    // it for rows of the type list.
    void typeDescriptions_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("description");
        QTest::newRow("its own") << QStringList{"Tipo", "FT", "Descricao_Documento", " Fatura A4 "} << "Fatura A4";
        QTest::newRow("from the type list, any case") << QStringList{"Tipo_Documento", "nc"} << "Nota de crédito";
        QTest::newRow("the type when unlisted") << QStringList{"Codigo_Tipo_Documento", "GR"} << "GR";
        QTest::newRow("nothing") << QStringList{"Descricao", "not a type description"} << "";
    }

    void typeDescriptions()
    {
        QFETCH(QStringList, row);
        QFETCH(QString, description);
        QCOMPARE(DocumentModuleRules::documentTypeDescription(dmrRow(row), dmrTypes), description);
    }

    // A new customer's document never names a supplier, nor a supplier's document a customer;
    // a row without a type, or of both kinds, stays on either side.
    void theNewDocumentPickerOffersTheEntitiesOfItsSide_data()
    {
        QTest::addColumn<bool>("supplierSide");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("customer's document") << false << QStringList{"C0301", "A0001", "X0001", "c0302"};
        QTest::newRow("supplier's document") << true << QStringList{"F0002", "A0001", "X0001", "f0003"};
    }

    void theNewDocumentPickerOffersTheEntitiesOfItsSide()
    {
        QFETCH(bool, supplierSide);
        QFETCH(QStringList, kept);
        // The six rows cover each case for both sides: C and S belong to one side, A to both, and
        // X0001 has no type. The padded " c " and the small "s" show that the kind is trimmed and
        // compared without case.
        const Rows reply{dmrRow({"Entidade", "C0301", "Tipo_Entidade", "C"}), dmrRow({"Entidade", "F0002", "Tipo_Entidade", "S"}),
                         dmrRow({"Entidade", "A0001", "Tipo_Entidade", "A"}), dmrRow({"Entidade", "X0001"}),
                         dmrRow({"Entidade", "c0302", "Tipo_Entidade", " c "}), dmrRow({"Entidade", "f0003", "Tipo_Entidade", "s"})};
        QStringList shown;
        for (const Row &row : DocumentModuleRules::entitiesOfSide(reply, supplierSide)) {
            shown << row.value(QStringLiteral("Entidade"));
        }
        QCOMPARE(shown, kept);
    }

    void theListKeepsTheChosenTypesRowsWithTheirDescription()
    {
        const Rows reply{dmrRow({"Documento", "1", "Tipo_Documento", "fatura", "Total", "99"}),
                         dmrRow({"Documento", "2", "Tipo_Documento", "FT"}),
                         dmrRow({"Documento", "3", "Tipo_Documento", "FACTURA", "Descricao_Tipo_Documento", "Antiga"})};
        const Rows kept = DocumentModuleRules::keptDocumentRows(reply, QStringLiteral("Fatura"), dmrTypes);
        QCOMPARE(kept.size(), 2);
        // The description is added after the row's existing fields, and unrelated ones such as
        // Total pass through untouched.
        QCOMPARE(kept.at(0).keys(), (QStringList{"Documento", "Tipo_Documento", "Total", "Descricao_Tipo_Documento"}));
        // The type list is searched by code, and "fatura" is a description there, not a code. With
        // no match the row's own text is used, in its own case. Document 2 below is typed FT,
        // which is a code, so it gets Fatura.
        QCOMPARE(kept.at(0).value(QStringLiteral("Descricao_Tipo_Documento")), QStringLiteral("fatura"));
        QCOMPARE(kept.at(1).value(QStringLiteral("Documento")), QStringLiteral("3"));
        QCOMPARE(kept.at(1).value(QStringLiteral("Descricao_Tipo_Documento")), QStringLiteral("Antiga"));
        const Rows every = DocumentModuleRules::keptDocumentRows(reply, QStringLiteral("<Todos>"), dmrTypes);
        QCOMPARE(every.size(), 3);
        QCOMPARE(every.at(1).value(QStringLiteral("Descricao_Tipo_Documento")), QStringLiteral("Fatura"));
    }

    void aReloadKeepsTheFilterOnlyWhileOffered_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("kept");
        QTest::newRow("offered, other case") << " nc " << "nc";
        QTest::newRow("gone from the list") << "GR" << "<Todos>";
        QTest::newRow("all stays all") << "<Todos>" << "<Todos>";
        QTest::newRow("empty becomes all") << "" << "<Todos>";
    }

    void aReloadKeepsTheFilterOnlyWhileOffered()
    {
        QFETCH(QString, filter);
        QFETCH(QString, kept);
        QCOMPARE(DocumentModuleRules::keptTypeFilter(filter, dmrTypes), kept);
    }

    void theChosenCustomerStaysInTheList()
    {
        const Rows reply{dmrRow({"Nome", "no code", "Contribuinte", "999999990"}),
                         dmrRow({"Entidade", "C0001", "Nome", "Ana Martins", "Contribuinte", " 501234567 "}),
                         dmrRow({"Codigo", "C0002"})};
        // The chosen C0002 is already in the reply, so it is not added twice and the name "x"
        // passed with it is not used. The row without a code is left out, since it could not be
        // picked.
        const QList<LookupValue> listed = DocumentModuleRules::documentEntityItems(reply, QStringLiteral(" C0002 "), QStringLiteral("x"));
        QCOMPARE(listed, (QList<LookupValue>{{QStringLiteral("C0001"), QStringLiteral("Ana Martins"), QStringLiteral("501234567")},
                                             {QStringLiteral("C0002"), QStringLiteral("Sem descrição")}}));
        const QList<LookupValue> withChosen =
            DocumentModuleRules::documentEntityItems(reply, QStringLiteral("E1004"), QStringLiteral(" Marta Correia "));
        // The reply gives two items and the chosen E1004 is not among them, so it is put first,
        // with its name trimmed. Without this the customer already chosen would vanish from the
        // list.
        QCOMPARE(withChosen.size(), 3);
        QCOMPARE(withChosen.constFirst(), (LookupValue{QStringLiteral("E1004"), QStringLiteral("Marta Correia")}));
        // A chosen code with a blank name is shown by its code. With a blank code, as in the last
        // check, nothing is added.
        QCOMPARE(DocumentModuleRules::documentEntityItems({}, QStringLiteral("E1002"), QStringLiteral(" ")),
                 (QList<LookupValue>{{QStringLiteral("E1002"), QStringLiteral("E1002")}}));
        QVERIFY(DocumentModuleRules::documentEntityItems({}, QStringLiteral(" "), QStringLiteral("<Todos>")).isEmpty());
    }

    void aPickedRowGivesCodeAndName_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("Codigo and Nome") << QStringList{"Entidade", "E", "Codigo", "C0001", "Nome", "Ana"} << "C0001" << "Ana";
        // Here a key that is present decides even when its value is blank, unlike the type rules
        // above: Codigo " " wins over Entidade C0001, and the name, having no key of its own,
        // repeats that blank code.
        QTest::newRow("blank Codigo counts") << QStringList{"Codigo", " ", "Entidade", "C0001"} << " " << " ";
        QTest::newRow("Entidade and Descricao") << QStringList{"Entidade", "F0001", "Descricao", "Bebidas"} << "F0001" << "Bebidas";
        QTest::newRow("no name") << QStringList{"Entidade", "F0002"} << "F0002" << "F0002";
    }

    void aPickedRowGivesCodeAndName()
    {
        QFETCH(QStringList, row);
        QFETCH(QString, code);
        QFETCH(QString, name);
        const auto picked = DocumentModuleRules::pickedEntity(dmrRow(row));
        QCOMPARE(picked.first, code);
        QCOMPARE(picked.second, name);
    }

    // The keys are tried in turn until one gives a usable number. A blank, unreadable or negative
    // value passes on to the next key, and zero is the answer when none is left. Fractions are
    // cut, not rounded: "30,5" gives 30 and "7.9" gives 7.
    void paymentDays_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<int>("days");
        QTest::newRow("decimal comma") << QStringList{"Dias", "30,5"} << 30;
        QTest::newRow("negative goes on") << QStringList{"Dias", "-5", "Prazo_Dias", "15"} << 15;
        QTest::newRow("none of the keys") << QStringList{"Prazo_Pagamento", "60"} << 0;
        QTest::newRow("blank goes on") << QStringList{"Dias", " ", "Dias_Vencimento", " 45 "} << 45;
        QTest::newRow("not a number goes on") << QStringList{"Dias", "trinta", "Prazo_Pagamento_Dias", "7.9"} << 7;
        QTest::newRow("nothing readable") << QStringList{"Dias", ",5", "Prazo_Dias", "-1"} << 0;
    }

    void paymentDays()
    {
        QFETCH(QStringList, row);
        QFETCH(int, days);
        QCOMPARE(DocumentModuleRules::entityPaymentDays(dmrRow(row)), days);
    }

    void dueDates_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("due");
        // January 31 plus 28 days is February 28, so 30 days reach March 2. In 2024 February has
        // 29 days and the same count ends on March 1. The term is counted in days, not as one
        // month.
        QTest::newRow("end of January, common year") << "2023-01-31" << 30 << "2023-03-02";
        QTest::newRow("end of January, leap year") << "2024-01-31" << 30 << "2024-03-01";
        // Adding calendar days keeps these right; adding 24 hours at a time in local time could
        // land on the wrong day when the clock changes.
        QTest::newRow("across the spring change") << "2024-03-30" << 1 << "2024-03-31";
        QTest::newRow("across the autumn change") << "2024-10-26" << 2 << "2024-10-28";
        QTest::newRow("zero days") << "2024-05-31" << 0 << "2024-05-31";
        // The date is not in the year-month-day form, so counting starts from the fallback, May 31
        // 2024, and one day more gives June 1.
        QTest::newRow("unreadable date gives the fallback") << "31/05/2024" << 1 << "2024-06-01";
        // The largest 32-bit int would run far past a four-digit year, so the result stops at the
        // last day of 9999.
        QTest::newRow("far too many days") << "2024-05-31" << 2147483647 << "9999-12-31";
    }

    void dueDates()
    {
        QFETCH(QString, date);
        QFETCH(int, days);
        QFETCH(QString, due);
        QCOMPARE(DocumentModuleRules::addDays(date, days, QDate(2024, 5, 31)), due);
    }

    // Only the first row is read. In the second check its Serie is blank and Descricao gives C; in
    // the third it has nothing usable, so the default B is returned although the next row says A.
    void theDefaultSeries()
    {
        QCOMPARE(DocumentModuleRules::seriesFromReply({}), QStringLiteral("B"));
        QCOMPARE(DocumentModuleRules::seriesFromReply({dmrRow({"Serie", " ", "Codigo", "", "Descricao", "C"}), dmrRow({"Serie", "A"})}),
                 QStringLiteral("C"));
        QCOMPARE(DocumentModuleRules::seriesFromReply({dmrRow({"Serie", " "}), dmrRow({"Serie", "A"})}), QStringLiteral("B"));
    }

    void theNewDocumentsAddressAndName()
    {
        const Row customer = dmrRow({"Nome", "Ana Martins", "Morada", "Rua A", "Codigo_Morada_Default", "9"});
        QCOMPARE(DocumentModuleRules::newDocumentAddress(customer, {}), QStringLiteral("Rua A"));
        // The first address row wins over the customer's own Morada, and since its Codigo_Morada
        // is blank its Codigo, 2, is taken. The customer's Codigo_Morada_Default of 9 is used in
        // neither check.
        QCOMPARE(DocumentModuleRules::newDocumentAddress(customer, {dmrRow({"Codigo_Morada", " ", "Codigo", "2"}), dmrRow({"Codigo_Morada", "1"})}),
                 QStringLiteral("2"));
        QCOMPARE(DocumentModuleRules::newDocumentName(QStringLiteral("<Todos>"), customer), QStringLiteral("Ana Martins"));
        QCOMPARE(DocumentModuleRules::newDocumentName(QStringLiteral(" Ana M. "), customer), QStringLiteral("Ana M."));
    }

    void theNewDocumentRowHasItsSixteenFieldsInOrder()
    {
        DocumentModuleRules::NewDocumentInput input;
        input.entityCode = QStringLiteral("C0001");
        input.name = QStringLiteral("Ana Martins");
        input.customer = dmrRow({"NIF", " 123456789 ", "VatNumber", "PT1"});
        input.address = QStringLiteral("1");
        input.type = QStringLiteral("FT");
        input.series = QStringLiteral("A");
        input.today = QStringLiteral("2024-05-31");
        input.dueDate = QStringLiteral("2024-06-30");
        const Row row = DocumentModuleRules::newDocumentRow(input);
        // Comparing the whole key list catches a field that is missing, added or moved. Several
        // values go out under two keys, such as Tipo with Tipo_Documento, and both must stay.
        QCOMPARE(row.keys(), (QStringList{"Estado", "Entidade", "Nome", "Cliente", "Contribuinte", "Morada", "Codigo_Morada",
                                          "Tipo", "Tipo_Documento", "Serie", "Moeda", "DescontoGeral1", "DescontoGeral2",
                                          "Data", "Data_Documento", "Data_Vencimento"}));
        QCOMPARE(row.value(QStringLiteral("Estado")), QStringLiteral("Novo"));
        QCOMPARE(row.value(QStringLiteral("Cliente")), QStringLiteral("Ana Martins"));
        // NIF is read ahead of VatNumber and trimmed, so PT1 does not appear.
        QCOMPARE(row.value(QStringLiteral("Contribuinte")), QStringLiteral("123456789"));
        QCOMPARE(row.value(QStringLiteral("Codigo_Morada")), QStringLiteral("1"));
        QCOMPARE(row.value(QStringLiteral("Tipo")), QStringLiteral("FT"));
        QCOMPARE(row.value(QStringLiteral("Moeda")), QStringLiteral("EUR"));
        QCOMPARE(row.value(QStringLiteral("DescontoGeral2")), QStringLiteral("0.00"));
        QCOMPARE(row.value(QStringLiteral("Data_Documento")), QStringLiteral("2024-05-31"));
        QCOMPARE(row.value(QStringLiteral("Data_Vencimento")), QStringLiteral("2024-06-30"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it; without that include the meta-object code is not compiled in and the test does not link.
QTEST_MAIN(TestDocumentModuleRules)
#include "tst_document_module_rules.moc"
