// The item editor's tables and its widget-free rules: initial texts and flags, the values a
// save sends, the tabs and their buttons, the number filter, the order list, the colour reader
// and the reading of the value lists.
#include "office/catalogue/catalog_colour.h"
#include "office/catalogue/catalog_item_draft.h"
#include "office/catalogue/catalog_item_table.h"
#include "office/catalogue/catalog_number_validator.h"
#include "platform/ui/colour_palette.h"

#include <QSet>
#include <QTest>

namespace {
// The 67 field names in table order. The order is part of the expectation:
// theTablesHoldEveryFieldOnce compares it with the names in CatalogItemTable, and
// theValuesMapFollowsTheServiceFlag builds the expected keys of a save from it. A field that is
// added, renamed or moved in the table has to change here too, together with the counts in those
// two tests.
const QStringList catalogFieldOrder{
    "Referencia", "Descricao", "Categoria", "Categoria_Financeira", "Unidade", "EAN", "Preco_Venda", "Pontos", "Ordem",
    "PDV_Nome", "Imagem", "Grupo_Imposto", "Informacao_Adicional", "Centro_Custo", "Codigo_Iva_Empresa",
    "Preco_Ultima_Compra", "Valor_Tara", "IVA", "Retencao_Fonte", "Origem", "Codigo_NCM", "EAN_Pack", "Excepcao_IPI",
    "Tipo_Produto", "Conteudo", "Area", "Area_Unidade", "Peso_Liquido", "Peso_Bruto", "Peso_Unidade", "Volume_Unidade",
    "Factor_Saida", "Factor_Entrada", "Caixa_Saida", "Caixa_Entrada", "Tara", "Densidade", "Cor", "Marca_Modelo",
    "Pais_Fabricacao", "Fabricante", "Distribuidor", "Prateleira", "CEST", "Preco_Minimo_Venda", "Preco_Maximo_Venda",
    "Existencias", "Maximo_Existencias", "Minimo_Existencias", "Desconto_Maximo", "Margem", "Armazem", "Localizacao",
    "Stock_Minimo", "Stock_Maximo", "Ponto_Encomenda", "Peso", "Volume", "Comprimento", "Largura", "Altura", "Comissao",
    "Percentagem_Comissao", "Conta_Contabil", "Dado_Tributario_Entrada", "Dado_Tributario_Saida", "Observacoes"};

// The 38 fields a save leaves out when the item is a service. They stand in their own order, not
// the table's, so theTablesHoldEveryFieldOnce sorts both sides before comparing. A name that is
// not in catalogFieldOrder would upset the size expected for a service, which is worked out as 67
// - 38 + 8.
const QStringList catalogServiceExclusions{
    "Preco_Ultima_Compra", "Margem", "Desconto_Maximo", "Valor_Tara", "Preco_Minimo_Venda", "Preco_Maximo_Venda",
    "Existencias", "Maximo_Existencias", "Minimo_Existencias", "Stock_Maximo", "Ponto_Encomenda", "Stock_Minimo",
    "Factor_Saida", "Caixa_Saida", "Factor_Entrada", "Caixa_Entrada", "Tara", "Densidade", "Cor", "Marca_Modelo",
    "Conteudo", "Tipo_Produto", "Area", "Area_Unidade", "Altura", "Comprimento", "Largura", "Peso", "Peso_Liquido",
    "Peso_Bruto", "Peso_Unidade", "Volume", "Volume_Unidade", "Pais_Fabricacao", "Fabricante", "Distribuidor",
    "Prateleira", "CEST"};

// Takes the names as fields() gives them, without sorting or dropping repeats, so the comparison
// with catalogFieldOrder catches a moved or doubled field as well as an absent one.
QStringList catalogNames(const CatalogItemTable &table)
{
    QStringList out;
    for (const CatalogFieldSpec &field : table.fields()) {
        out.append(field.name);
    }
    return out;
}
} // namespace

// The tests read the shared table or build a draft straight from a Row and look at what comes out,
// so no back end is involved. QTest feeds a slot from the function of the same name ending in
// _data and runs it once per newRow; a new case is usually one more row there.
class TestCatalogItemDraft : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Walks the table once, gathering the excluded names, the names without a place, the number of
    // numeric fields and the occupied spots, and compares the totals after the loop. A wrong total
    // does not say which field caused it; the QVERIFY2 checks inside the loop do.
    void theTablesHoldEveryFieldOnce()
    {
        const CatalogItemTable &table = CatalogItemTable::get();
        QCOMPARE(catalogNames(table), catalogFieldOrder);
        // The set drops repeats, so a size of 67 proves that the expected list names no field
        // twice. With the comparison above, the same holds for the table.
        QCOMPARE(QSet<QString>(catalogFieldOrder.cbegin(), catalogFieldOrder.cend()).size(), 67);

        QStringList excluded;
        QStringList tabless;
        int numeric = 0;
        QSet<QString> places;
        for (const CatalogFieldSpec &field : table.fields()) {
            if (!field.sentForService) {
                excluded.append(field.name);
            }
            // A field without a place is on no tab. It must have no numeric spec, and the loop
            // leaves it here because the checks below read through field.place.
            if (!field.place) {
                tabless.append(field.name);
                QVERIFY2(!field.numeric, qPrintable(field.name));
                continue;
            }
            QVERIFY2(!field.label.isEmpty(), qPrintable(field.name));
            // savesFrom is true for tabs 0, 1 and 6, as tabsAndTheirButtons checks, so a field
            // placed on another tab fails here.
            QVERIFY(CatalogItemTabs::savesFrom(field.place->tab));
            if (field.numeric) {
                ++numeric;
                // Checked in one direction: a field with a numeric spec must be of kind number,
                // but a field of kind number without a spec would pass.
                QCOMPARE(field.kind, CatalogFieldSpec::Kind::number);
            }
            if (field.kind == CatalogFieldSpec::Kind::valueList) {
                // list is an index into lookups(), which holds 14 entries, so 0 to 13 are valid.
                QVERIFY2(field.list >= 0 && field.list < table.lookups().size(), qPrintable(field.name));
            }
            // The slashes keep the numbers apart: without them tab 1, panel 12, row 3 and tab 11,
            // panel 2, row 3 would both read 1123.
            places.insert(QStringLiteral("%1/%2/%3").arg(field.place->tab).arg(field.place->panel).arg(field.place->row));
        }
        for (const CatalogFlagSpec &flag : table.flags()) {
            places.insert(QStringLiteral("%1/%2/%3").arg(flag.place.tab).arg(flag.place.panel).arg(flag.place.row));
        }
        // 67 fields less the 7 without a place leave 60, and the 9 flags go into the same set.
        // Entries sharing a spot would merge and make the set smaller.
        QCOMPARE(places.size(), 60 + 9); // no two entries in one spot
        excluded.sort();
        QStringList expected = catalogServiceExclusions;
        expected.sort();
        QCOMPARE(excluded, expected);
        // Compared unsorted, so these names have to stand in table order.
        QCOMPARE(tabless, (QStringList{"IVA", "Maximo_Existencias", "Minimo_Existencias", "Armazem", "Localizacao", "Peso",
                                       "Conta_Contabil"}));
        QCOMPARE(numeric, 26);
        QCOMPARE(table.flags().size(), 9);
        QCOMPARE(table.lookups().size(), 14);
        // The two box fields differ in their decimals, 4 against 3. numberFilter uses the same
        // pairs: "1,1234" passes with 18 and 4 and is refused with 18 and 3.
        QCOMPARE(table.numericSpec("Caixa_Entrada"), (CatalogNumericSpec{18, 4}));
        QCOMPARE(table.numericSpec("Caixa_Saida"), (CatalogNumericSpec{18, 3}));
        // Comissao is on a tab, as it is not among the tab-less names above, yet it has no numeric
        // spec.
        QVERIFY(!table.numericSpec("Comissao"));
    }

    // The cases cover which key supplies a text, what a blank becomes and how a number is shown. A
    // blank Referencia falls back to Codigo, and to Artigo when the row has no Codigo key at all.
    // The field's own text is trimmed, while the text borrowed from Codigo keeps its blanks.
    void initialTexts_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own value trimmed") << Row{{"Descricao", "  Café  "}} << "Descricao" << "Café";
        QTest::newRow("blank reference takes Codigo untrimmed")
            << Row{{"Referencia", " "}, {"Codigo", " C1 "}, {"Artigo", "A1"}} << "Referencia" << " C1 ";
        QTest::newRow("an empty Codigo key still wins over Artigo")
            << Row{{"Codigo", ""}, {"Artigo", "A1"}} << "Referencia" << "";
        QTest::newRow("Artigo without a Codigo key") << Row{{"Artigo", "A1"}} << "Referencia" << "A1";
        QTest::newRow("Nome for the description") << Row{{"Nome", "Galão"}} << "Descricao" << "Galão";
        QTest::newRow("Preco for the price") << Row{{"Preco", "1,50"}} << "Preco_Venda" << "1,50";
        QTest::newRow("a price with the back end's point shows a comma") << Row{{"Preco_Venda", "1.20"}} << "Preco_Venda" << "1,20";
        QTest::newRow("a negative stock") << Row{{"Existencias", "-3.500"}} << "Existencias" << "-3,500";
        // With two points the text does not read as a number, so it is shown as stored; swapping
        // points blindly would give "1,2,3".
        QTest::newRow("a number text that is no number stays") << Row{{"Preco_Venda", "1.2.3"}} << "Preco_Venda" << "1.2.3";
        QTest::newRow("a code keeps its point") << Row{{"EAN", "56.01"}} << "EAN" << "56.01";
        QTest::newRow("blank colour is white") << Row{{"Cor", " "}} << "Cor" << "rgb(255, 255, 255)";
        // The default text carries the decimals of its field, two for margin and discount and
        // three for stock and reorder point, and is written with the comma a form shows.
        QTest::newRow("blank margin") << Row{} << "Margem" << "0,00";
        QTest::newRow("blank highest discount") << Row{} << "Desconto_Maximo" << "0,00";
        QTest::newRow("blank stock") << Row{} << "Existencias" << "0,000";
        QTest::newRow("blank reorder point") << Row{} << "Ponto_Encomenda" << "0,000";
        QTest::newRow("blank order is 0") << Row{{"Ordem", ""}} << "Ordem" << "0";
        QTest::newRow("stored order kept") << Row{{"Ordem", "150"}} << "Ordem" << "150";
        QTest::newRow("other fields empty") << Row{} << "Unidade" << "";
        QTest::newRow("tab-less field kept") << Row{{"Armazem", "A1"}} << "Armazem" << "A1";
    }
    void initialTexts()
    {
        QFETCH(Row, row);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QCOMPARE(CatalogItemDraft::fromRow(row).text(field), expected);
    }

    // A text that reads as a number is trimmed and gets a point for its comma, so " 3,25 " becomes
    // "3.25". "1,2,3" has two commas and goes through untouched.
    void numbersAreSentWithThePoint_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("comma") << "12,5" << "12.5";
        QTest::newRow("point") << "12.5" << "12.5";
        QTest::newRow("blanks around") << " 3,25 " << "3.25";
        QTest::newRow("whole") << "7" << "7";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("not a number stays as typed") << "1,2,3" << "1,2,3";
    }
    void numbersAreSentWithThePoint()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QCOMPARE(CatalogItemDraft::sentNumber(typed), sent);
        // What a form shows comes back unchanged.
        QCOMPARE(CatalogItemDraft::sentNumber(CatalogItemDraft::shownNumber(sent)), sent);
    }

    // An absent key takes the default of its flag, on for Activo and Vendedor and off for POS. For
    // Activo an empty text counts as absent, and it takes a text such as "0" to switch it off.
    void initialFlags_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Activo absent is on") << Row{} << "Activo" << true;
        QTest::newRow("Activo empty is on") << Row{{"Activo", ""}} << "Activo" << true;
        QTest::newRow("Activo 0 is off") << Row{{"Activo", "0"}} << "Activo" << false;
        QTest::newRow("Vendedor absent is on") << Row{} << "Vendedor" << true;
        QTest::newRow("POS absent is off") << Row{} << "POS" << false;
        QTest::newRow("SIM in any case") << Row{{"POS", "SIM"}} << "POS" << true;
        QTest::newRow("True") << Row{{"Mono", "True"}} << "Mono" << true;
        QTest::newRow("yes is not a flag") << Row{{"Porte", "yes"}} << "Porte" << false;
        // Flags are compared without trimming, unlike the field texts, so the leading blank keeps
        // " 1" from counting as "1".
        QTest::newRow("not trimmed") << Row{{"Servico", " 1"}} << "Servico" << false;
    }
    void initialFlags()
    {
        QFETCH(Row, row);
        QFETCH(QString, flag);
        QFETCH(bool, expected);
        QCOMPARE(CatalogItemDraft::fromRow(row).flag(flag), expected);
    }

    void theValuesMapFollowsTheServiceFlag_data()
    {
        QTest::addColumn<bool>("service");
        QTest::newRow("goods") << false;
        QTest::newRow("service") << true;
    }
    // Both runs use the same row except for Servico, so the differences in keys and size come from
    // that flag alone.
    void theValuesMapFollowsTheServiceFlag()
    {
        QFETCH(bool, service);
        CatalogItemDraft draft = CatalogItemDraft::fromRow(
            Row{{"Referencia", "CAF001"}, {"Descricao", "Café"}, {"Preco_Venda", "0,80"}, {"Servico", service ? "1" : "0"},
                {"Mono", "1"}, {"Estoque", "1"}, {"Activo", "0"}});
        // Goes in through setText and not through the row, so the trimmed text expected below
        // cannot come from fromRow.
        draft.setText("Observacoes", "  duas linhas  ");
        const Row values = draft.values();

        // The keys are compared as a list: the fields in table order, then the flags in a fixed
        // order. For a service, Extenso comes between Servico and Vendedor, and Mono and Estoque
        // drop off the end.
        QStringList expectedKeys;
        for (const QString &name : catalogFieldOrder) {
            if (!service || !catalogServiceExclusions.contains(name)) {
                expectedKeys.append(name);
            }
        }
        expectedKeys << "Activo" << "Servico";
        if (service) {
            expectedKeys << "Extenso";
        }
        expectedKeys << "Vendedor" << "POS" << "Porte" << "Iva_Incluido" << "Iva_Incluido_Fornecedor";
        if (!service) {
            expectedKeys << "Mono" << "Estoque";
        }
        QCOMPARE(values.keys(), expectedKeys);
        // A service sends 67 - 38 = 29 fields and 8 flags, 37 values; goods send 67 fields and 9
        // flags, 76 values.
        QCOMPARE(values.size(), service ? 67 - 38 + 8 : 67 + 9);
        QCOMPARE(values.value("Preco_Venda"), QStringLiteral("0.80")); // typed with a comma, sent with a point
        QCOMPARE(values.value("Observacoes"), QStringLiteral("duas linhas"));
        // The fallback "absent" tells a missing key from an empty value: if Unidade were left out,
        // it would be returned and the comparison would fail.
        QCOMPARE(values.value("Unidade", "absent"), QString()); // empty values stay
        QCOMPARE(values.value("Ordem"), QStringLiteral("0"));
        QCOMPARE(values.value("Activo"), QStringLiteral("0"));
        QCOMPARE(values.value("Vendedor"), QStringLiteral("1"));
        QCOMPARE(values.value("Servico"), service ? QStringLiteral("1") : QStringLiteral("0"));
        if (service) {
            // The row has no Extenso key, yet a service sends it as "0".
            QCOMPARE(values.value("Extenso"), QStringLiteral("0"));
            QVERIFY(!values.contains("Margem") && !values.contains("Cor") && !values.contains("Mono"));
        } else {
            // The row has neither Margem nor Cor. These are the initial texts that fromRow filled
            // in, with the shown "0,00" turned into "0.00" for sending.
            QCOMPARE(values.value("Margem"), QStringLiteral("0.00"));
            QCOMPARE(values.value("Cor"), QStringLiteral("rgb(255, 255, 255)"));
            QCOMPARE(values.value("Mono"), QStringLiteral("1"));
        }
    }

    // Two independent rules: a service has no tab 1 and a new item has no tab 8, so a new service
    // lacks both. The other tabs keep their numbers; the list skips a number and does not
    // renumber.
    void tabsAndTheirButtons_data()
    {
        QTest::addColumn<bool>("service");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QList<int>>("tabs");
        QTest::newRow("stored goods") << false << false << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("stored service") << true << false << QList<int>{0, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("new goods") << false << true << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("new service") << true << true << QList<int>{0, 2, 3, 4, 5, 6, 7};
    }
    void tabsAndTheirButtons()
    {
        QFETCH(bool, service);
        QFETCH(bool, isNew);
        QFETCH(QList<int>, tabs);
        QCOMPARE(CatalogItemTabs::shown(service, isNew), tabs);
        QList<int> saving;
        for (int tab = 0; tab < CatalogItemTabs::count; ++tab) {
            if (CatalogItemTabs::savesFrom(tab)) {
                saving.append(tab);
            }
        }
        QCOMPARE(saving, (QList<int>{0, 1, 6}));
        QCOMPARE(CatalogItemTabs::linksKind(3), QStringLiteral("component"));
        QCOMPARE(CatalogItemTabs::linksKind(5), QStringLiteral("compatible"));
        QVERIFY(CatalogItemTabs::linksKind(4).isEmpty());
    }

    // The scale limits the decimals, and precision less scale limits the whole digits: 19 and 4
    // allow 15 whole digits, 8 and 6 allow 2, 10 and 0 allow 10 and no decimal mark. The minus and
    // the mark do not count as digits.
    void numberFilter_data()
    {
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QValidator::State>("state");
        const auto accepted = QValidator::Acceptable;
        const auto refused = QValidator::Invalid;
        const auto keptToRefuse = QValidator::Intermediate; // stays as typed, refused on saving
        QTest::newRow("price: 15 digits, comma, 4 decimals") << 19 << 4 << "123456789012345,1234" << accepted;
        QTest::newRow("price: minus, point, one decimal") << 19 << 4 << "-.5" << accepted;
        QTest::newRow("price: fifth decimal") << 19 << 4 << "1,12345" << refused;
        QTest::newRow("price: second decimal mark") << 19 << 4 << "1,2.3" << refused;
        QTest::newRow("price: 16 whole digits") << 19 << 4 << "1234567890123456" << refused;
        // QLineEdit keeps a text its validator calls Intermediate and rejects an edit that gives
        // Invalid. Letters therefore stay visible, while surplus digits, a second mark or a minus
        // inside the number cannot be typed.
        QTest::newRow("price: letter") << 19 << 4 << "1a" << keptToRefuse;
        QTest::newRow("price: an exponent") << 19 << 4 << "1e308" << keptToRefuse;
        QTest::newRow("price: nan") << 19 << 4 << "nan" << keptToRefuse;
        QTest::newRow("price: minus inside") << 19 << 4 << "1-2" << refused;
        QTest::newRow("empty") << 19 << 4 << "" << accepted;
        QTest::newRow("minus alone") << 10 << 0 << "-" << accepted;
        QTest::newRow("points: minus and ten digits") << 10 << 0 << "-1234567890" << accepted;
        QTest::newRow("points: eleventh digit") << 10 << 0 << "12345678901" << refused;
        QTest::newRow("points: decimal mark") << 10 << 0 << "1," << refused;
        QTest::newRow("box in: four decimals") << 18 << 4 << "1,1234" << accepted;
        QTest::newRow("box out: four decimals") << 18 << 3 << "1,1234" << refused;
        QTest::newRow("box out: three decimals") << 18 << 3 << "1,123" << accepted;
        QTest::newRow("density: 2 whole digits") << 8 << 6 << "12,123456" << accepted;
        QTest::newRow("density: 3 whole digits") << 8 << 6 << "123" << refused;
        // QChar::isDigit is true for these characters, so a filter relying on it would accept
        // them.
        QTest::newRow("arabic digits are not decimal digits") << 10 << 0 << QString::fromUtf8("١٢") << keptToRefuse;
    }
    void numberFilter()
    {
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(QString, text);
        QFETCH(QValidator::State, state);
        CatalogNumberValidator validator(CatalogNumericSpec{precision, scale});
        // validate takes both the text and the cursor by non-const reference, so it needs local
        // variables. The cursor stands at the end, as after typing.
        int cursor = int(text.size());
        QCOMPARE(validator.validate(text, cursor), state);
    }

    // The list is chosen by index: " 99 " is trimmed and gives 99, while 150, a negative number
    // and a text that is no number fall back to entry 0.
    void orderList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::newRow("12") << "12" << 12;
        QTest::newRow("99") << " 99 " << 99;
        QTest::newRow("150 shows 0") << "150" << 0;
        QTest::newRow("negative") << "-3" << 0;
        QTest::newRow("not a number") << "x" << 0;
    }
    void orderList()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QCOMPARE(CatalogItemLists::orderIndex(text), index);
        // The stored text stays until the operator chooses.
        QCOMPARE(CatalogItemDraft::fromRow(Row{{"Ordem", text}}).values().value("Ordem"), text.trimmed());
    }

    // The reader takes the first three runs of digits and ignores what lies between them. 300
    // wraps to 300 - 256 = 44, while a number too long to read counts as 255; leading zeros do not
    // make a number too long. With fewer than three numbers the result is white.
    void colourReader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("rgb form") << "rgb(244, 67, 54)" << QColor(244, 67, 54);
        QTest::newRow("300 gives 44") << "300,0,0" << QColor(44, 0, 0);
        QTest::newRow("two numbers give white") << "rgb(10, 20)" << QColor(255, 255, 255);
        QTest::newRow("no numbers") << "vermelho" << QColor(255, 255, 255);
        QTest::newRow("too long counts as 255") << "99999999999999999999999 1 2" << QColor(255, 1, 2);
        QTest::newRow("leading zeros") << "0000000000000000000000007 8 9" << QColor(7, 8, 9);
        QTest::newRow("only the first three") << "1 2 3 4" << QColor(1, 2, 3);
        QTest::newRow("minus is not a sign") << "-1 -2 -3" << QColor(1, 2, 3);
    }
    void colourReader()
    {
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        const QColor read = CatalogColour::selected(text);
        QCOMPARE(read, colour);
        QCOMPARE(read.alpha(), 255);
    }

    void thePaletteRedInRgbForm()
    {
        // byName returns an optional, and the QVERIFY below ends the test before *red is read if
        // the palette has no such name.
        const std::optional<QColor> red = ColourPalette::byName(QStringLiteral("red"));
        QVERIFY(red);
        QCOMPARE(CatalogColour::rgbText(*red), QStringLiteral("rgb(244, 67, 54)"));
        QCOMPARE(CatalogColour::rgbText(Qt::white), QStringLiteral("rgb(255, 255, 255)"));
        QCOMPARE(ColourPalette::entries().size(), 20);
        QCOMPARE(CatalogColour::selected(CatalogColour::rgbText(QColor(3, 169, 244))), QColor(3, 169, 244));
    }

    // The keys tried for the code depend on the list: Unidade or Code for list 0, Codigo_Categoria
    // for list 1, PAIS for list 5. An empty description becomes "Sem descrição", and a row with a
    // blank code is dropped.
    void valueListsAreReadByTheirKeys_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<Row>("row");
        QTest::addColumn<QList<LookupValue>>("expected");
        QTest::newRow("unit by Unidade") << 0 << Row{{"Unidade", "UN"}, {"Descricao", "Unidade"}}
                                         << QList<LookupValue>{{"UN", "Unidade"}};
        QTest::newRow("unit by Code and Name") << 0 << Row{{"Code", "KG"}, {"Name", "Kilo"}} << QList<LookupValue>{{"KG", "Kilo"}};
        QTest::newRow("category by Codigo_Categoria") << 1 << Row{{"Codigo_Categoria", "BEB"}, {"Nome", "Bebidas"}}
                                                      << QList<LookupValue>{{"BEB", "Bebidas"}};
        QTest::newRow("country by PAIS") << 5 << Row{{"PAIS", "PT"}, {"Description", "Portugal"}}
                                         << QList<LookupValue>{{"PT", "Portugal"}};
        QTest::newRow("model by Modelo") << 7 << Row{{"Modelo", "M1"}, {"Descricao", ""}} << QList<LookupValue>{{"M1", "Sem descrição"}};
        // List 10 takes its label from the rate, so "23" wins although the row also has the
        // description "Normal".
        QTest::newRow("VAT labelled by its rate") << 10 << Row{{"Codigo_Iva_Empresa", "NOR"}, {"IVA", "23"}, {"Descricao", "Normal"}}
                                                  << QList<LookupValue>{{"NOR", "23"}};
        QTest::newRow("VAT by Iva") << 10 << Row{{"Codigo", "RED"}, {"Iva", "6"}} << QList<LookupValue>{{"RED", "6"}};
        QTest::newRow("no code: left out") << 13 << Row{{"Grupo_Imposto", " "}, {"Descricao", "Nada"}} << QList<LookupValue>{};
    }
    void valueListsAreReadByTheirKeys()
    {
        QFETCH(int, list);
        QFETCH(Row, row);
        QFETCH(QList<LookupValue>, expected);
        // Fourteen empty optionals, of which one gets a row. An unanswered list must still come
        // back as an empty list in its own position, because lists are found by number.
        QList<std::optional<Rows>> answers(14);
        answers[list] = Rows{row};
        const QList<QList<LookupValue>> lists = CatalogItemLists::fromAnswers(answers);
        QCOMPARE(lists.size(), 14);
        QCOMPARE(lists.at(list), expected);
        for (int i = 0; i < 14; ++i) {
            if (i != list) {
                QVERIFY(lists.at(i).isEmpty());
            }
        }
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included below;
// without it the program does not link.
QTEST_MAIN(TestCatalogItemDraft)
#include "tst_catalog_item_draft.moc"
