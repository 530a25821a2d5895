// The office customer editor against the sample back end: a saved customer reaches the
// lists and the point of sale's search, and the sub-record tabs read what is stored.
#include "pos/protocol/pos_service.h"

#include "sample_office_client.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A customer record block as the office editor sends it.
QList<SoapNode> entityRecordWrite(SampleOfficeClient &office, const QString &action, const QString &query,
                                  const QString &record)
{
    // The record goes into the EntidadeFicha element exactly as it was passed, so a caller has to
    // hand over finished markup, with any special character in a value already escaped.
    return replyRows(office.send(QStringLiteral("JQ"), action, query,
                                 QStringLiteral("<EntidadeFicha>") + record + QStringLiteral("</EntidadeFicha>")));
}

// The point of sale's customer search: the reply's text, rows escaped inside it.
QString entityPosSearch(SampleOfficeClient &office, const QString &text)
{
    // The request is handed straight to the back end's handle(), with the office's own session and
    // a new communication id, so both sides are asked about the same stored state. The whole body
    // comes back as one text, which the tests search with contains(), and decoding it as UTF-8
    // keeps names such as Guimarães comparable.
    PosElements elements;
    elements.append({QStringLiteral("Action"), QStringLiteral("ReadEntity")});
    elements.append({QStringLiteral("Version"), QStringLiteral("2.0")});
    elements.append({QStringLiteral("Query"), text});
    const QString envelope = PosService::fullEnvelope(office.session(), office.freshComId(), elements);
    return QString::fromUtf8(office.backend().handle(parsedRequest(envelope.toUtf8())).body);
}

// The first matching row decides. A missing row gives a marker text instead of an empty string, so
// a failed comparison tells a customer who is not listed from one whose field is empty.
QString officeEntityField(const QList<SoapNode> &rows, const QString &key, const QString &value, const QString &field)
{
    for (const SoapNode &row : rows) {
        if (row.field(key) == value) {
            return row.field(field);
        }
    }
    return QStringLiteral("<not listed>");
}

using OfficeWriteFields = QList<std::pair<QString, QString>>;

// The first row of `rows` whose `key` is `value`, its `field`s joined by "|"; "-" when none.
QString officeEntityRowText(const QList<SoapNode> &rows, const QString &key, const QString &value, const QStringList &fields)
{
    for (const SoapNode &row : rows) {
        if (row.field(key) == value) {
            QStringList values;
            for (const QString &field : fields) {
                values << row.field(field);
            }
            return values.join(QLatin1Char('|'));
        }
    }
    // The tests that use this ask for two or three fields, so a row that was found holds at least
    // one "|" even when its fields are empty, and cannot be mistaken for this mark.
    return QStringLiteral("-");
}

} // namespace


// Each test sends office actions through a SampleOfficeClient and compares the rows that come back
// with values of the sample data, so a change to that data has to be followed here. All tests use
// one database path: they pass true to the client they begin with, and false where a second client
// has to find what the first one stored. The tests with a _data function run once for each of its
// rows.
class TestSampleOfficeEntities : public QObject
{
    Q_OBJECT

private:
    // The folder lives as long as the test object and is removed with it, so a file written by one
    // client is still there for the next.
    QTemporaryDir m_folder;
    QString path() const { return m_folder.filePath(QStringLiteral("entities.sqlite")); }

private Q_SLOTS:
    // The record block as the office editor sends it: Morada1, not Morada.
    void savedCustomerIsListedAndFoundByThePointOfSale()
    {
        // Declared outside the block because the code is given by the back end in the first half
        // and needed again after the file is reopened.
        QString code;
        {
            // The block ends this client before the second one opens the same file, so what the
            // second one reads must come from the database and not from the first client's memory.
            SampleOfficeClient office(path(), true);
            const QList<SoapNode> created = entityRecordWrite(
                office, QStringLiteral("Entity.Create"), QStringLiteral("0"),
                QStringLiteral("<Nome>Rita Lopes Jardins</Nome><Contribuinte>256789010</Contribuinte><Pais>PT</Pais>"
                               "<Morada1>Rua Nova 5</Morada1><Localidade>Braga</Localidade>"
                               "<Codigo_Postal>4700-001</Codigo_Postal><E_Mail>rita@example.pt</E_Mail>"
                               "<Telefone>253000111</Telefone><Type>C</Type><Tipo_Entidade>C</Tipo_Entidade>"));
            // On an empty reply value(0) gives a default node, so a refused create shows up as an
            // empty code in the next check and not as an access out of range.
            code = created.value(0).field(QStringLiteral("Entidade"));
            QVERIFY(!code.isEmpty());
            const QList<SoapNode> listed = office.rows(QStringLiteral("Entity.Query"), QStringLiteral("Rita"));
            QCOMPARE(officeEntityField(listed, QStringLiteral("Entidade"), code, QStringLiteral("Localidade")),
                     QStringLiteral("Braga"));
            // The search text is only a part of the stored name. Code and locality are looked for
            // in the raw reply because its rows are escaped and cannot be read as nodes here.
            const QString found = entityPosSearch(office, QStringLiteral("Rita Lopes"));
            QVERIFY2(found.contains(code) && found.contains(QStringLiteral("Braga")), qPrintable(found));

            // The query now carries the customer's code, where the create sent 0. Only name,
            // address and locality are sent: postal code and telephone stay out on purpose, for
            // the checks at the end of the test.
            entityRecordWrite(office, QStringLiteral("Entity.Update"), code,
                              QStringLiteral("<Nome>Rita Lopes Jardins</Nome><Morada1>Avenida Central 9</Morada1>"
                                             "<Localidade>Guimarães</Localidade>"));
        }
        SampleOfficeClient reopened(path(), false);
        const QList<SoapNode> listed = reopened.rows(QStringLiteral("Entity.Query"), QStringLiteral("Rita"));
        QCOMPARE(officeEntityField(listed, QStringLiteral("Entidade"), code, QStringLiteral("Localidade")),
                 QStringLiteral("Guimarães"));
        const QString found = entityPosSearch(reopened, QStringLiteral("Rita Lopes"));
        QVERIFY2(found.contains(code) && found.contains(QStringLiteral("Guimarães")), qPrintable(found));
        // Entity.Read takes the exact code and answers the record's own fields, such as Morada1,
        // while Entity.Query above is given a piece of the name.
        const SoapNode read = reopened.rows(QStringLiteral("Entity.Read"), code).value(0);
        QCOMPARE(read.field(QStringLiteral("Morada1")), QStringLiteral("Avenida Central 9"));
        // What the update left out keeps its value.
        QCOMPARE(read.field(QStringLiteral("Codigo_Postal")), QStringLiteral("4700-001"));
        QCOMPARE(read.field(QStringLiteral("Telefone")), QStringLiteral("253000111"));
    }

    void tabReadsAnswerTheStoredRows_data()
    {
        // The names in fields and the parts of firstValues must stand in the same order, since the
        // test joins the fields of the first row with "|". For the access row, User, Nivel and
        // Activo give "ana.martins|8|1".
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("firstValues");
        // Marca is answered as code and model description together, "LUSA : Máquina de café Lusa
        // Pro 2", and not as the bare brand code that the write tests send.
        QTest::newRow("brand and model") << "Entity.BrandModel.Query"
                                         << QStringList{"Marca_Modelo", "Marca", "Codigo_MM"}
                                         << "Máquina de café Lusa Pro 2|LUSA : Máquina de café Lusa Pro 2|LP2";
        QTest::newRow("related") << "Entity.Related.Query" << QStringList{"Entidade_Relacionado", "Nome", "Data"}
                                 << "C0004|Hotel Mar Azul S.A.|2025-04-08";
        QTest::newRow("variables") << "Entity.Variable.Query" << QStringList{"Variavel", "Descricao", "Valor"}
                                   << "CANAL|Canal de venda|Revenda";
        QTest::newRow("files") << "Entity.File.Query" << QStringList{"Ficheiro", "Nome", "Nome_Ficheiro", "Sistema"}
                               << "1|Contrato de manutenção|contrato_manutencao.pdf|0";
        QTest::newRow("access") << "Entity.Access.Query" << QStringList{"User", "Nivel", "Activo"}
                                << "ana.martins|8|1";
        // Values are compared as text, so the form counts as well: 0.90 must keep its last zero.
        QTest::newRow("prices") << "Entity.Price.Query"
                                << QStringList{"Referencia", "Inicio", "Fim", "Valor", "Desconto", "Tipo_Documento"}
                                << "BEB010|10|99|0.90|0|FT";
    }

    void tabReadsAnswerTheStoredRows()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, fields);
        QFETCH(QString, firstValues);
        // Each data row begins with a client of its own, so the order of the rows does not matter.
        SampleOfficeClient office(path(), true);
        const QList<SoapNode> rows = office.rows(action, QStringLiteral("C0001"));
        // Checked before rows.first() below, which must not be called on an empty list.
        QVERIFY(!rows.isEmpty());
        QStringList values;
        for (const QString &field : fields) {
            values.append(rows.first().field(field));
        }
        QCOMPARE(values.join(QLatin1Char('|')), firstValues);
        // The same action for a customer without such rows must answer nothing, which shows that
        // the rows above were chosen by customer and not merely the first of the table.
        QVERIFY(office.rows(action, QStringLiteral("C0002")).isEmpty());
        // An access row never carries its password.
        for (const SoapNode &row : rows) {
            // The names of the fields are checked, not their values, and without regard to case,
            // so Password, password or a hash column would each fail, and the message shows which
            // field it was. The check runs for each tab, not just for access.
            for (const SoapNode &child : row.children) {
                QVERIFY2(!child.name.contains(QStringLiteral("Pass"), Qt::CaseInsensitive)
                             && !child.name.contains(QStringLiteral("hash"), Qt::CaseInsensitive),
                         qPrintable(child.name));
            }
        }
    }

    // Create, change and delete through the office names; each step read back, also after
    // the database is opened again.
    void rowWritesAreStored_data()
    {
        // The section builds the action names, and key and value find the row again in the query's
        // answer. The fields in shown, joined with "|", must then equal created after the create
        // and updated after the change.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<OfficeWriteFields>("create");
        QTest::addColumn<QString>("created");
        QTest::addColumn<OfficeWriteFields>("update");
        QTest::addColumn<QString>("updated");
        // The row is found by name, but the update addresses it by number. The 3 is the number the
        // create is expected to give on C0001, so one more contact in the sample data would shift
        // it.
        QTest::newRow("contact") << "Contact" << "Nome" << "Rita Sousa" << QStringList{"Nome", "Observacoes"}
                                 << OfficeWriteFields{{"Nome", "Rita Sousa"}, {"Observacoes", "Compras"}}
                                 << "Rita Sousa|Compras"
                                 << OfficeWriteFields{{"Contacto", "3"}, {"Nome", "Rita Sousa"}, {"Observacoes", "Faturas"}}
                                 << "Rita Sousa|Faturas";
        // The create sends the brand as NORD and reads it back with the model's description added.
        // The update sends the model code as Codigo_MM and as Original_Codigo_MM; both are N900
        // here, so the row keeps its key and only the remark changes.
        QTest::newRow("brand and model") << "BrandModel" << "Codigo_MM" << "N900" << QStringList{"Marca", "Observacoes"}
                                         << OfficeWriteFields{{"Marca", "NORD"}, {"Codigo_MM", "N900"}, {"Observacoes", "Cozinha"}}
                                         << "NORD : Frigorífico Nordfrio 900|Cozinha"
                                         << OfficeWriteFields{{"Marca", "NORD"}, {"Codigo_MM", "N900"},
                                                              {"Original_Codigo_MM", "N900"}, {"Observacoes", "Bar"}}
                                         << "NORD : Frigorífico Nordfrio 900|Bar";
        // The other customer is written as Relacionado but read back as Entidade_Relacionado. The
        // name Carla Sousa is not sent at all, so the back end has to supply it from the code
        // C0003.
        QTest::newRow("related") << "Related" << "Entidade_Relacionado" << "C0003" << QStringList{"Nome", "Observacoes"}
                                 << OfficeWriteFields{{"Relacionado", "C0003"}, {"Observacoes", "Irmã"}}
                                 << "Carla Sousa|Irmã"
                                 << OfficeWriteFields{{"Relacionado", "C0003"}, {"Original_Relacionado", "C0003"},
                                                      {"Observacoes", "Sócia"}}
                                 << "Carla Sousa|Sócia";
        // Only the variable and its value are sent; the description "Dia de visita" is filled in
        // by the back end.
        QTest::newRow("variable") << "Variable" << "Variavel" << "VISITA" << QStringList{"Descricao", "Valor"}
                                  << OfficeWriteFields{{"Variavel", "VISITA"}, {"Valor", "Segunda"}} << "Dia de visita|Segunda"
                                  << OfficeWriteFields{{"Variavel", "VISITA"}, {"Valor", "Sexta"}} << "Dia de visita|Sexta";
        // The update leaves Inicio and Fim out and must still reach the row of PRA001, changing
        // 7.90 to 7.50 and the discount from 0 to 2. The description Bitoque is again supplied by
        // the back end.
        QTest::newRow("price") << "Price" << "Referencia" << "PRA001" << QStringList{"Descricao", "Valor", "Desconto"}
                               << OfficeWriteFields{{"Referencia", "PRA001"}, {"Inicio", "1"}, {"Fim", "99"},
                                                    {"Valor", "7.90"}, {"Desconto", "0"}}
                               << "Bitoque|7.90|0"
                               << OfficeWriteFields{{"Referencia", "PRA001"}, {"Valor", "7.50"}, {"Desconto", "2"}}
                               << "Bitoque|7.50|2";
    }

    void rowWritesAreStored()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QStringList, shown);
        QFETCH(OfficeWriteFields, create);
        QFETCH(QString, created);
        QFETCH(OfficeWriteFields, update);
        QFETCH(QString, updated);
        const QString entity = QStringLiteral("C0001");
        // For the section Contact this gives "Entity.Contact.", to which Create, Query, Update and
        // Delete are added below.
        const QString prefix = QStringLiteral("Entity.") + section + QLatin1Char('.');
        // The create of a contact is expected to answer with Confirmado empty, while the other
        // sections answer 1.
        const bool confirmed = section != u"Contact";
        {
            SampleOfficeClient office(path(), true);
            const SoapNode reply = office.rows(prefix + QStringLiteral("Create"), entity, create).value(0);
            QCOMPARE(reply.field(QStringLiteral("Confirmado")), confirmed ? QStringLiteral("1") : QString());
            QCOMPARE(officeEntityRowText(office.rows(prefix + QStringLiteral("Query"), entity), key, value, shown), created);
            // The reply is not looked at here: whether the change was stored is decided by the
            // query after the file has been opened again.
            office.rows(prefix + QStringLiteral("Update"), entity, update);
        }
        SampleOfficeClient reopened(path(), false);
        QCOMPARE(officeEntityRowText(reopened.rows(prefix + QStringLiteral("Query"), entity), key, value, shown), updated);
        // The delete is sent with the fields of the update because they hold the row's key as it
        // now stands. For the contact that matters: its number 3 is in the update's fields but not
        // in the create's.
        OfficeWriteFields opened = update;
        const SoapNode removed = reopened.rows(prefix + QStringLiteral("Delete"), entity, opened).value(0);
        QCOMPARE(removed.field(QStringLiteral("Erro")), QStringLiteral("0"));
        // The "-" says that no row with this key is left, so a delete that merely answered without
        // an error would not be enough.
        QCOMPARE(officeEntityRowText(reopened.rows(prefix + QStringLiteral("Query"), entity), key, value, shown),
                 QStringLiteral("-"));
    }

    void refusedWritesSayWhy_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<OfficeWriteFields>("fields");
        QTest::addColumn<QString>("message");
        // VISITA is a variable the back end knows, and the same fields succeed in
        // rowWritesAreStored after a create. Here C0001 has no row for it yet, so there is nothing
        // to update.
        QTest::newRow("unknown row") << "Entity.Variable.Update" << OfficeWriteFields{{"Variavel", "VISITA"}, {"Valor", "x"}}
                                     << "A variável VISITA não existe.";
        // One message covers both a file that does not exist and one that belongs to the system,
        // so the reply does not tell which of the two it was.
        QTest::newRow("system file") << "Entity.File.Delete" << OfficeWriteFields{{"Ficheiro", "9"}}
                                     << "O ficheiro 9 não existe ou é do sistema.";
        QTest::newRow("system contact") << "Entity.Contact.Delete" << OfficeWriteFields{{"Contacto", "1"}}
                                        << "O contacto 1 não existe ou é do sistema.";
        // C0001 already has the user ana.martins, so the name is compared without regard to case,
        // while the message repeats the spelling that was sent.
        QTest::newRow("second access user") << "Entity.Access.Create"
                                            << OfficeWriteFields{{"User", "Ana.Martins"}, {"Password", "x1"}, {"Nivel", "8"}}
                                            << "O utilizador Ana.Martins já existe.";
        QTest::newRow("unknown article") << "Entity.Price.Create" << OfficeWriteFields{{"Referencia", "NADA"}, {"Valor", "1"}}
                                         << "O artigo NADA não existe.";
        // N600 exists, as the list of every model in valueListsOfTheRowDialog_data shows, but LUSA
        // has only LP2 and LP3. The refusal is about the pair, not about the model alone.
        QTest::newRow("model of another brand") << "Entity.BrandModel.Create"
                                                << OfficeWriteFields{{"Marca", "LUSA"}, {"Codigo_MM", "N600"}}
                                                << "O modelo N600 não existe na marca LUSA.";
    }

    void refusedWritesSayWhy()
    {
        QFETCH(QString, action);
        QFETCH(OfficeWriteFields, fields);
        QFETCH(QString, message);
        SampleOfficeClient office(path(), true);
        const QList<SoapNode> reply = office.rows(action, QStringLiteral("C0001"), fields);
        // The texts of all fields in all rows are gathered, so the test does not depend on which
        // field carries the message, and a failure prints the whole reply.
        QString text;
        for (const SoapNode &row : reply) {
            for (const SoapNode &child : row.children) {
                text += child.text + QLatin1Char('|');
            }
        }
        QVERIFY2(text.contains(message), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Confirmado")));
    }

    // The password is kept as a salted digest and never answered.
    void accessPasswordsAreDigests()
    {
        // C0002 is used because it has no access rows at the start, as tabReadsAnswerTheStoredRows
        // checks; the one row found below is therefore the one created here.
        SampleOfficeClient office(path(), true);
        const SoapNode created = office.rows(QStringLiteral("Entity.Access.Create"), QStringLiteral("C0002"),
                                              {{QStringLiteral("User"), QStringLiteral("bruno")},
                                               {QStringLiteral("Password"), QStringLiteral("Segredo 1 ")},
                                               {QStringLiteral("Nivel"), QStringLiteral("7")}})
                                         .value(0);
        QCOMPARE(created.field(QStringLiteral("Confirmado")), QStringLiteral("1"));
        // The digest is read with SQL on the back end's own connection, since the office's answers
        // do not carry it.
        QSqlQuery stored(office.backend().database());
        // The query stands before its first record after exec(), so next() must succeed before
        // value(0) can be read.
        QVERIFY(stored.exec(QStringLiteral("SELECT hash FROM entity_access WHERE entity = 'C0002'")) && stored.next());
        QVERIFY(!stored.value(0).toByteArray().contains("Segredo"));
        // The password sent has 10 characters, counting its blanks, while the stored value has 32
        // bytes.
        QCOMPARE(stored.value(0).toByteArray().size(), 32);
        const QString text = office.rows(QStringLiteral("Entity.Access.Query"), QStringLiteral("C0002"))
                                 .value(0)
                                 .field(QStringLiteral("User"));
        QCOMPARE(text, QStringLiteral("bruno"));
    }

    void valueListsOfTheRowDialog_data()
    {
        // The codes are given in the order in which the rows must arrive, joined with "|".
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("codeField");
        QTest::addColumn<QString>("codes");
        QTest::newRow("brands") << "Lookup.Brand" << "" << "Marca" << "KAFE|LUSA|NORD";
        // The query narrows the models to one brand: LUSA gives two, and the empty query in the
        // next row gives all five.
        QTest::newRow("models of a brand") << "Lookup.Model" << "LUSA" << "Codigo_MM" << "LP2|LP3";
        QTest::newRow("every model") << "Lookup.Model" << "" << "Codigo_MM" << "K1|LP2|LP3|N600|N900";
        // This order is not alphabetical, so sorting the answer on either side would break the
        // comparison.
        QTest::newRow("variables") << "Lookup.Variable" << "C0001" << "Variavel" << "CANAL|VISITA|HORARIO";
        QTest::newRow("values of a variable") << "Lookup.EntityVariableValue" << "VISITA" << "Valor" << "Segunda|Quarta|Sexta";
    }

    void valueListsOfTheRowDialog()
    {
        QFETCH(QString, action);
        QFETCH(QString, query);
        QFETCH(QString, codeField);
        QFETCH(QString, codes);
        SampleOfficeClient office(path(), true);
        // Comparing the joined text makes a missing code, an extra one and a changed order fail
        // alike, and shows both lists in full.
        QStringList got;
        for (const SoapNode &row : office.rows(action, query)) {
            got << row.field(codeField);
        }
        QCOMPARE(got.join(QLatin1Char('|')), codes);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it, or the test would not link.
QTEST_MAIN(TestSampleOfficeEntities)
#include "tst_sample_office_entities.moc"
