// The service-module forms without widgets: reading contracts, the values a form starts
// with, the checks and the fields a save sends; and the contracts file the application ships.
#include "platform/data/row.h"
#include "repair/records/kivo_contract.h"
#include "repair/records/kivo_contract_form.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTest>


namespace {
// Parses one bare contract object, bypassing the map of operations that readKivoContracts reads.
// Malformed JSON gives a null document and so an empty object, not an error here, which is why
// callers check usable before they trust a result.
KivoContract contractOf(const char *json)
{
    return KivoContract::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
}

// Builds a field directly, without JSON. The label repeats the name and no default is set, so a
// check depends only on the name, the type and the required flag. An empty type stands for a
// contract that declares none.
KivoContractField field(const QString &name, const QString &type = {}, bool required = false)
{
    KivoContractField out;
    out.name = name;
    out.label = name;
    out.type = type;
    out.required = required;
    return out;
}
} // namespace

// Qt Test runs the private slots by itself, and a slot ending in _data supplies the table for the
// slot of the same name without that ending. The two must keep matching names and column types, or
// QFETCH fails at run time. The class has no data members, so no test depends on what another left
// behind.
class TestKivoContractForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsContracts()
    {
        // One usable operation next to two broken ones. The read still yields a map, so a bad
        // operation is marked unusable by itself and doesn't make the others fail.
        const std::optional<KivoContracts> contracts = readKivoContracts(R"({
            "Create": {"fields": [
                {"name": "Entidade", "label": "Cliente", "type": "nvarchar", "required": true},
                {"name": "Preco", "label": "Preço", "type": "money", "required": "true", "default": 12.5},
                {"name": "Urgente", "label": "Urgente", "default": false},
                {"name": "Nota", "label": "Nota", "default": null}]},
            "Move": {"other": []},
            "Transfer": {"fields": [{"name": "Tecnico"}]}})");
        // A failed QVERIFY returns from the slot, so the dereferences below are reached only with
        // a value present.
        QVERIFY(contracts);
        const KivoContract create = contracts->value(QStringLiteral("Create"));
        QVERIFY(create.usable);
        QCOMPARE(create.fields.size(), 4);
        QVERIFY(create.fields.at(0).required);
        QVERIFY(!create.fields.at(1).required); // only the JSON value true
        // Defaults are held as text whatever their JSON type: the number 12.5 becomes "12.5" and
        // the boolean false becomes "false". A JSON null leaves the optional empty, which is
        // different from a default of "false" or of empty text.
        QCOMPARE(create.fields.at(1).defaultText, std::optional<QString>(QStringLiteral("12.5")));
        QCOMPARE(create.fields.at(2).defaultText, std::optional<QString>(QStringLiteral("false")));
        QCOMPARE(create.fields.at(3).defaultText, std::nullopt);
        QVERIFY(!contracts->value(QStringLiteral("Move")).usable);     // no "fields"
        QVERIFY(!contracts->value(QStringLiteral("Transfer")).usable); // a field without label
        // value() returns a default-constructed contract for an unknown key, so a new KivoContract
        // has to start out as not usable.
        QVERIFY(!contracts->value(QStringLiteral("Absent")).usable);

        // Valid JSON of the wrong shape, truncated JSON and empty input all give no map at all,
        // rather than an empty one.
        QVERIFY(!readKivoContracts("[1, 2]"));
        QVERIFY(!readKivoContracts("{\"Create\": "));
        QVERIFY(!readKivoContracts(""));
    }

    // Each row holds a bare JSON array of fields, the values known beforehand and the complete
    // starting row. Expected rows also list fields that end up empty, because the form starts with
    // an entry for every field of the contract.
    void initialValues_data()
    {
        QTest::addColumn<QString>("contract");
        QTest::addColumn<Row>("values");
        QTest::addColumn<Row>("expected");
        // Presence decides, not content: Estado is given as "" and stays "" despite its default
        // "ENT", while SLA is absent from the values and takes "72H".
        QTest::newRow("given value, even empty, wins over default")
            << R"([{"name": "Estado", "label": "E", "default": "ENT"}, {"name": "SLA", "label": "S", "default": "72H"}])"
            << Row{{"Estado", ""}} << Row{{"Estado", ""}, {"SLA", "72H"}};
        // The value is looked up under "Codigo.MM" as well, but the result is stored under the
        // contract's own name, "Codigo_MM".
        QTest::newRow("underscore read with a dot")
            << R"([{"name": "Codigo_MM", "label": "M"}])" << Row{{"Codigo.MM", "APL-IP13"}} << Row{{"Codigo_MM", "APL-IP13"}};
        // Only Condicao falls back to the name with _Equipamento added. Outra has a similar entry
        // in the values and still starts empty, so the fallback must not become a general suffix
        // rule.
        QTest::newRow("condition of the equipment")
            << R"([{"name": "Condicao", "label": "C"}, {"name": "Outra", "label": "O"}])"
            << Row{{"Condicao_Equipamento", "RIS"}, {"Outra_Equipamento", "x"}} << Row{{"Condicao", "RIS"}, {"Outra", ""}};
        QTest::newRow("default text forms")
            << R"([{"name": "Qtd", "label": "Q", "default": 1}, {"name": "Taxa", "label": "T", "default": 0.25},
                  {"name": "Nome", "label": "N", "default": "Ana"}])"
            << Row{} << Row{{"Qtd", "1"}, {"Taxa", "0.25"}, {"Nome", "Ana"}};
        // "2026-12-15 09:05:00" is cut to its first ten characters for Data_Inicio. Data keeps its
        // time although its name begins the same way, and a value that is already a plain day
        // passes unchanged.
        QTest::newRow("date stamp cut to the day, not for Data")
            << R"([{"name": "Data_Inicio", "label": "I"}, {"name": "Data", "label": "D"}, {"name": "DataFim", "label": "F"}])"
            << Row{{"Data_Inicio", "2026-12-15 09:05:00"}, {"Data", "2026-12-15 09:05:00"}, {"DataFim", "2026-12-20"}}
            << Row{{"Data_Inicio", "2026-12-15"}, {"Data", "2026-12-15 09:05:00"}, {"DataFim", "2026-12-20"}};
        // Check boxes are normalised to exactly "true" or "false". "1" and "TRUE" count as
        // checked, while "sim" and "0" do not. Fecha has no given value, so its default true
        // applies.
        QTest::newRow("check boxes")
            << R"([{"name": "Garantia", "label": "G"}, {"name": "Urgente", "label": "U"}, {"name": "Activo", "label": "A"},
                  {"name": "Fecha", "label": "F", "default": true}, {"name": "Visivel", "label": "V"}])"
            << Row{{"Garantia", "1"}, {"Urgente", "TRUE"}, {"Activo", "sim"}, {"Visivel", "0"}}
            << Row{{"Garantia", "true"}, {"Urgente", "true"}, {"Activo", "false"}, {"Fecha", "true"}, {"Visivel", "false"}};
        QTest::newRow("a repeated name keeps its first place and last value")
            << R"([{"name": "A", "label": "1", "default": "x"}, {"name": "B", "label": "2"}, {"name": "A", "label": "3", "default": "y"}])"
            << Row{} << Row{{"A", "y"}, {"B", ""}};
    }

    void initialValues()
    {
        QFETCH(QString, contract);
        QFETCH(Row, values);
        QFETCH(Row, expected);
        // The row's array is wrapped into an object with "fields" here. The temporary byte array
        // lives until the end of the full expression, so the pointer stays valid while contractOf
        // copies from it.
        const KivoContract parsed = contractOf(("{\"fields\": " + contract + "}").toUtf8().constData());
        // Separates a mistake in a row's JSON from a wrong starting value.
        QVERIFY(parsed.usable);
        QCOMPARE(KivoContractForm::initialValues(parsed, values), expected);
    }

    void requestFields_data()
    {
        QTest::addColumn<QString>("contract");
        QTest::addColumn<Row>("values");
        QTest::addColumn<Row>("expected");
        // The contract decides what is sent: Z is dropped because no field has that name, and B
        // because it is empty. C holds a single space, which isn't trimmed and therefore counts as
        // content.
        QTest::newRow("contract order, empty left out, space sent")
            << R"([{"name": "B", "label": "b"}, {"name": "A", "label": "a"}, {"name": "C", "label": "c"}])"
            << Row{{"A", "1"}, {"C", " "}, {"B", ""}, {"Z", "not in contract"}} << Row{{"A", "1"}, {"C", " "}};
        // "12,50" becomes "12.50" for money, and numeric and decimal behave alike. The int value
        // "2,5" is left as typed, and so is "a,b" in a field without a type, where the comma is
        // ordinary text.
        QTest::newRow("comma to point for decimal types only")
            << R"([{"name": "Preco", "label": "p", "type": "money"}, {"name": "Taxa", "label": "t", "type": "numeric"},
                  {"name": "Peso", "label": "w", "type": "decimal"}, {"name": "Qtd", "label": "q", "type": "int"},
                  {"name": "Nota", "label": "n"}])"
            << Row{{"Preco", "12,50"}, {"Taxa", "1,5"}, {"Peso", "0,25"}, {"Qtd", "2,5"}, {"Nota", "a,b"}}
            << Row{{"Preco", "12.50"}, {"Taxa", "1.5"}, {"Peso", "0.25"}, {"Qtd", "2,5"}, {"Nota", "a,b"}};
        // An unchecked box is sent as "false" instead of being left out like an empty field.
        QTest::newRow("check boxes always sent")
            << R"([{"name": "Garantia", "label": "g"}, {"name": "Urgente", "label": "u"}])"
            << Row{{"Garantia", "true"}, {"Urgente", "false"}} << Row{{"Garantia", "true"}, {"Urgente", "false"}};
    }

    void requestFields()
    {
        QFETCH(QString, contract);
        QFETCH(Row, values);
        QFETCH(Row, expected);
        const KivoContract parsed = contractOf(("{\"fields\": " + contract + "}").toUtf8().constData());
        // Through the initial values, as a form does.
        const Row start = KivoContractForm::initialValues(parsed, values);
        // The expectation covers both steps together. When a row fails here, look at the
        // initialValues tests first, since a wrong starting value shows up in this result too.
        QCOMPARE(KivoContractForm::requestFields(parsed, start), expected);
    }

    // An empty message means the value is accepted. The texts are compared word for word, so
    // changing a message shown to the user means changing it here as well. The codes are the
    // choices of a look-up; other fields pass an empty list.
    void checks_data()
    {
        QTest::addColumn<KivoContractField>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("message");
        QTest::newRow("required empty") << field("Descricao", {}, true) << "" << QStringList{} << "Obrigatório";
        // The required rule tests for emptiness without trimming, in line with requestFields,
        // which sends a lone space.
        QTest::newRow("required space") << field("Descricao", {}, true) << " " << QStringList{} << "";
        // An empty optional value is accepted before its type matters; otherwise a blank number
        // would be refused as not a number.
        QTest::newRow("optional empty number") << field("Qtd", "int") << "" << QStringList{} << "";
        QTest::newRow("int with a decimal") << field("Qtd", "int") << "2,5" << QStringList{}
                                            << "Escreva um número inteiro.";
        // The comma is accepted as typed, because requestFields turns it into a point later.
        QTest::newRow("money with comma") << field("Preco", "money") << "12,50" << QStringList{} << "";
        QTest::newRow("not a number") << field("Preco", "money") << "doze" << QStringList{}
                                      << "Escreva um número, por exemplo 12,50.";
        QTest::newRow("text type takes words") << field("Nota", "nvarchar") << "doze" << QStringList{} << "";
        // A required look-up must hold one of the listed codes. "XYZ" is neither "ENT" nor "DIA",
        // so it gets the same message as a field left blank.
        QTest::newRow("required look-up outside the codes")
            << field("Estado", {}, true) << "XYZ" << QStringList{"ENT", "DIA"} << "Obrigatório";
        // With no codes loaded, even a plausible "ENT" can't be confirmed, so a required look-up
        // blocks the save. An optional one accepts a code outside its list, as a later row shows.
        QTest::newRow("required look-up, list failed") << field("Estado", {}, true) << "ENT" << QStringList{}
                                                       << "Obrigatório";
        QTest::newRow("required look-up chosen") << field("Estado", {}, true) << "DIA" << QStringList{"ENT", "DIA"}
                                                 << "";
        QTest::newRow("optional look-up outside") << field("SLA") << "X" << QStringList{"24H"} << "";
        // "false" is a complete answer for a check box, so the required flag has no effect on it.
        QTest::newRow("check box never required") << field("Garantia", {}, true) << "false" << QStringList{} << "";
        // The input rules: each wrong value is refused at its field with its reason.
        QTest::newRow("discount 150 %") << field("Desconto", "decimal") << "150" << QStringList{}
                                        << "A percentagem vai de 0 a 100.";
        QTest::newRow("discount 100 %") << field("Desconto", "decimal") << "100" << QStringList{} << "";
        QTest::newRow("negative discount") << field("Desconto", "decimal") << "-1" << QStringList{}
                                           << "A percentagem vai de 0 a 100.";
        QTest::newRow("negative budget") << field("Orcamento", "money") << "-50" << QStringList{}
                                         << "O valor não pode ser negativo.";
        QTest::newRow("negative price") << field("Preco", "money") << "-10" << QStringList{}
                                        << "O valor não pode ser negativo.";
        // Zero is refused for a quantity, so its limit is stricter than the one for amounts, whose
        // message only rules out negative values.
        QTest::newRow("zero quantity") << field("Quantidade", "numeric") << "0" << QStringList{}
                                       << "A quantidade tem de ser maior que zero.";
        // Two different refusals apply to dates. "2026-13-45" has the right shape but names no
        // real day, whereas "28/02/2026" further down is a real day written in the wrong order and
        // gets the format message.
        QTest::newRow("month 13") << field("Data_Fim", "datetime") << "2026-13-45" << QStringList{}
                                  << "Esta data não existe.";
        QTest::newRow("30 February") << field("Data_Inicio", "datetime") << "2026-02-30" << QStringList{}
                                     << "Esta data não existe.";
        // A time after the day is accepted, so a full stamp doesn't have to be cut before it is
        // checked.
        QTest::newRow("a day and a time") << field("Data_Inicio", "datetime") << "2026-02-28 10:15:00" << QStringList{}
                                          << "";
        QTest::newRow("day first") << field("Data_Inicio", "datetime") << "28/02/2026" << QStringList{}
                                   << "Escreva a data como aaaa-mm-dd.";
        QTest::newRow("not an address") << field("Email", "nvarchar") << "nao-e-um-email" << QStringList{}
                                        << "Escreva um endereço de e-mail como nome@dominio.pt.";
        QTest::newRow("an address") << field("Email", "nvarchar") << "ana.martins@example.pt" << QStringList{} << "";
    }

    void aDeliveryDayNeverComesBeforeTheEntryDay_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("refused");
        QTest::newRow("before") << "2026-12-10" << "2026-12-01" << true;
        QTest::newRow("same day") << "2026-12-10" << "2026-12-10" << false;
        QTest::newRow("after") << "2026-12-10" << "2026-12-13" << false;
        // Without an entry day there is nothing to compare with, so the delivery day passes.
        QTest::newRow("no entry day") << "" << "2026-12-01" << false;
    }

    void aDeliveryDayNeverComesBeforeTheEntryDay()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, refused);
        const Row values{{QStringLiteral("Data_Inicio"), start}, {QStringLiteral("Data_Fim"), end}};
        // Only whether there is a message is compared, so its wording may change freely. The same
        // day is allowed: 2026-12-10 against 2026-12-10 gives no message.
        QCOMPARE(!KivoContractForm::checkAgainstOthers(QStringLiteral("Data_Fim"), values).isEmpty(), refused);
        // The objection belongs to the delivery day alone. Data_Inicio stays without a message
        // even in the row where the order is wrong, so one mistake is reported at one field.
        QVERIFY(KivoContractForm::checkAgainstOthers(QStringLiteral("Data_Inicio"), values).isEmpty());
    }

    void checks()
    {
        // This local variable hides the helper function field() inside the slot; the helper is
        // used only when the rows are built.
        QFETCH(KivoContractField, field);
        QFETCH(QString, value);
        QFETCH(QStringList, codes);
        QFETCH(QString, message);
        QCOMPARE(KivoContractForm::check(field, value, codes), message);
    }

    void inputs()
    {
        const QSet<QString> hidden{QStringLiteral("Reparacao")};
        using Input = KivoContractForm::Input;
        // Reparacao is hidden here through the set the caller passes, while Data and Atendente are
        // hidden with an empty set, by their names alone.
        QCOMPARE(KivoContractForm::inputFor(field("Reparacao"), hidden), Input::hidden);
        QCOMPARE(KivoContractForm::inputFor(field("Data"), {}), Input::hidden);
        QCOMPARE(KivoContractForm::inputFor(field("Atendente"), {}), Input::hidden);
        QCOMPARE(KivoContractForm::inputFor(field("Garantia"), {}), Input::checkBox);
        QCOMPARE(KivoContractForm::inputFor(field("Entidade"), {}), Input::lookup);
        QCOMPARE(KivoContractForm::inputFor(field("Data_Fim"), {}), Input::text);
        QCOMPARE(KivoContractForm::inputFor(field("garantia"), {}), Input::text); // names compare exactly
    }

    // The file the application ships: ten operations, each a usable form whose names can be
    // sent as element names and appear once.
    void shippedContractsFile()
    {
        // The path is a Qt resource, so the contracts file must be compiled into the test program
        // or the open fails.
        QFile file(QStringLiteral(":/assets/kivo-contracts.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<KivoContracts> contracts = readKivoContracts(file.readAll());
        QVERIFY(contracts);
        const QStringList operations{"Create",          "Update", "Credential.Create", "Line.Create", "Variable.Create",
                                     "Action.Save",     "Document.Create", "Move",      "Transfer",    "Email.Send"};
        // Comparing sets makes a missing operation and an extra one both fail, whatever their
        // order in the file. Adding an operation to the file means adding it to this list.
        QCOMPARE(QSet<QString>(contracts->keyBegin(), contracts->keyEnd()),
                 QSet<QString>(operations.cbegin(), operations.cend()));
        // A letter comes first, then letters, digits or underscores. "Codigo_MM" matches but
        // "Codigo.MM" doesn't, which is where reading an underscore name from a dotted one is
        // needed.
        static const QRegularExpression elementName(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
        // The kinds and the flags below gather over all operations, not per operation. They show
        // that the shipped names and types really reach each rule; renaming a field could
        // otherwise leave a rule matching nothing without notice.
        QSet<int> kinds;
        bool secret = false, longText = false, date = false, numeric = false, decimal = false;
        for (const QString &operation : operations) {
            const KivoContract contract = contracts->value(operation);
            QVERIFY2(contract.usable && !contract.fields.isEmpty(), qPrintable(operation));
            // Starts afresh for each operation: the same name may occur in several operations but
            // not twice in one, where initialValues would merge the two into a single entry.
            QSet<QString> names;
            for (const KivoContractField &f : contract.fields) {
                QVERIFY2(elementName.match(f.name).hasMatch(), qPrintable(operation + u' ' + f.name));
                QVERIFY2(!f.label.trimmed().isEmpty(), qPrintable(operation + u' ' + f.name));
                QVERIFY2(!names.contains(f.name), qPrintable(operation + u' ' + f.name));
                names.insert(f.name);
                // The hidden set is empty, so the hidden kind can only come from fields that are
                // hidden by their own name.
                kinds.insert(int(KivoContractForm::inputFor(f, {})));
                secret = secret || KivoContractForm::isSecret(f.name);
                longText = longText || KivoContractForm::isLongText(f.name);
                date = date || KivoContractForm::isDate(f.name);
                numeric = numeric || KivoContractForm::isNumericType(f.type);
                decimal = decimal || KivoContractForm::isDecimalType(f.type);
            }
            // Every operation but Create must carry both of these fields.
            if (operation != u"Create") {
                QVERIFY2(names.contains(QStringLiteral("Reparacao")) && names.contains(QStringLiteral("KIVO")),
                         qPrintable(operation));
            }
        }
        QCOMPARE(kinds.size(), 4); // hidden, check box, look-up, text
        QVERIFY(secret && longText && date && numeric && decimal);
    }
};

// Supplies main() for the test program. The .moc include after it is needed because the Q_OBJECT
// class is defined in a source file; without it the meta-object code would be missing at link
// time.
QTEST_MAIN(TestKivoContractForm)
#include "tst_kivo_contract_form.moc"
