// How a back-end document becomes the editor's values, lines and totals, and the maps that
// go back.
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_form_values.h"

#include <QFile>
#include <QTest>

namespace {
// A fixed day stands in for the clock, so the defaults that depend on today come out the same on
// every run. The tables below spell it out as 2026-12-15, so changing it here means changing those
// expectations too.
const QDate kToday(2026, 12, 15);

// Decodes the literal as UTF-8, which matters for texts with accents such as "Sem código"; the
// plain names would survive any ASCII-compatible decoding.
QString valuesN(const char *text)
{
    return QString::fromUtf8(text);
}

// A bare braced list cannot stand to the right of <<, so the data tables wrap their lines in this
// call. Naming Row as the element type also settles how the nested braces are read.
Rows lineRows(std::initializer_list<Row> lines)
{
    return Rows(lines);
}

// Starts from an opened, empty document so that every field has its default, then puts the lines
// in directly. They do not pass through extractLines or normaliseServerLine, so the totals see
// exactly the names and texts a table gives.
DocumentFormValues withLines(Rows lines)
{
    DocumentFormValues values = DocumentForm::openValues({}, false, kToday);
    values.lines = std::move(lines);
    return values;
}

// Flattens each line to text such as "Linha=1;Referencia=A". Entries are joined in the row's own
// order, so a comparison fails on a changed order of columns as well as on a changed value.
QStringList lineTexts(const Rows &lines)
{
    QStringList out;
    for (const Row &line : lines) {
        QStringList fields;
        for (const Row::Entry &entry : line) {
            fields << entry.first + u'=' + entry.second;
        }
        out << fields.join(u';');
    }
    return out;
}
} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data partner once for each row of
// that table. The tests follow a document through the editor: opening a back-end row, reading
// lookups and lines, working out totals, merging a later answer from the server, and building the
// maps that are sent back. Each test builds its own values, so none relies on another having run
// first.
class TestDocumentFormValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startValue_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // Several names can feed one field, and their order decides: with both present,
        // Tipo_Documento gives FT and the FR under Tipo is passed over.
        QTest::newRow("type name wins") << Row{{valuesN("Tipo_Documento"), valuesN("FT")}, {valuesN("Tipo"), valuesN("FR")}} << false << valuesN("Tipo") << valuesN("FT");
        QTest::newRow("type alone") << Row{{valuesN("Tipo"), valuesN("FR")}} << false << valuesN("Tipo") << valuesN("FR");
        QTest::newRow("no currency") << Row{} << false << valuesN("Moeda") << valuesN("EUR");
        // The EUR default is for a row that has no currency at all. A blank that the row does hold
        // is kept as it came, untrimmed, so the two cases must stay apart.
        QTest::newRow("blank currency is held") << Row{{valuesN("Moeda"), valuesN(" ")}} << false << valuesN("Moeda") << valuesN(" ");
        QTest::newRow("opened without state") << Row{} << false << valuesN("Estado") << QString();
        // Only a new document gets a state by default. The same empty row opened as an existing
        // document leaves Estado empty, as the case above shows.
        QTest::newRow("new without state") << Row{} << true << valuesN("Estado") << valuesN("Aberto");
        QTest::newRow("new row's state") << Row{{valuesN("Estado"), valuesN("Novo")}} << true << valuesN("Estado") << valuesN("Novo");
        // Today's date is likewise a default for new documents only; an existing document without
        // a date must not appear to be dated today.
        QTest::newRow("new without date") << Row{} << true << valuesN("Data") << valuesN("2026-12-15");
        QTest::newRow("opened without date") << Row{} << false << valuesN("Data") << QString();
        QTest::newRow("due date by other name") << Row{{valuesN("Data_Limite_Pagamento"), valuesN("2027-01-10")}} << false
                                                << valuesN("Data_Vencimento") << valuesN("2027-01-10");
        // Unlike the currency, a blank number does not count as present: the empty Documento is
        // skipped and Numero supplies 12.
        QTest::newRow("number from Numero") << Row{{valuesN("Documento"), valuesN("")}, {valuesN("Numero"), valuesN("12")}} << false
                                            << valuesN("Documento") << valuesN("12");
        QTest::newRow("number from Codigo") << Row{{valuesN("Codigo"), valuesN("7")}} << false << valuesN("Documento") << valuesN("7");
        QTest::newRow("name of a supplier") << Row{{valuesN("Fornecedor"), valuesN("Fornecedor Lda")}} << false << valuesN("Nome")
                                            << valuesN("Fornecedor Lda");
        QTest::newRow("total from Valor") << Row{{valuesN("Valor"), valuesN("12.30")}} << false << valuesN("Total") << valuesN("12.30");
        // Valor_Total is tried before the field's own name, so 9.00 beats 1. The blanks around it
        // go, but the decimal point stays: opening does not rewrite the total in the comma form.
        QTest::newRow("trimmed, alternatives first") << Row{{valuesN("Valor_Total"), valuesN(" 9.00 ")}, {valuesN("Total"), valuesN("1")}}
                                                     << false << valuesN("Total") << valuesN("9.00");
        QTest::newRow("duplicate count") << Row{} << false << valuesN("Duplicata_Quantidade") << valuesN("2");
        QTest::newRow("duplicate spacing") << Row{} << false << valuesN("Duplicata_Espacamento") << valuesN("15");
        // The payment date defaults to today even for an existing document, unlike Data, which
        // stays empty there.
        QTest::newRow("payment date") << Row{} << false << valuesN("Pagamento_Data") << valuesN("2026-12-15");
        QTest::newRow("load address by other name") << Row{{valuesN("Morada_Saida"), valuesN("ARM1")}} << false
                                                    << valuesN("Codigo_Morada_Carga") << valuesN("ARM1");
        // General discounts are rewritten on opening, from 12.50 to 12,50, besides being found
        // under their other spelling. Total above keeps its point, so this formatting belongs to
        // particular fields.
        QTest::newRow("general discount with the clerk's comma") << Row{{valuesN("Desconto_Geral1"), valuesN("12.50")}} << true
                                                                  << valuesN("DescontoGeral1") << valuesN("12,50");
        // A zero discount is still shown as a number, 0,00, and is not turned into a blank.
        QTest::newRow("no general discount") << Row{{valuesN("DescontoGeral2"), valuesN("0.00")}} << true
                                             << valuesN("DescontoGeral2") << valuesN("0,00");
    }
    void startValue()
    {
        QFETCH(Row, row);
        QFETCH(bool, isNew);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QCOMPARE(DocumentForm::openValues(row, isNew, kToday).field(field), expected);
    }

    void openingFillsDuplicateStartAndValue()
    {
        // Neither duplicate field is in this row. The start is taken from the document's date and
        // the value from its total, which is reformatted on the way: 150.00 becomes 150,00.
        const DocumentFormValues values = DocumentForm::openValues(
            {{valuesN("Data_Documento"), valuesN("2026-11-02")}, {valuesN("Valor_Total"), valuesN("150.00")}}, false, kToday);
        // Compares the whole list of keys, so opening must create every known field, in the order
        // of fieldNames, even when the row supplies only two of them.
        QCOMPARE(values.fields.keys(), DocumentForm::fieldNames());
        QCOMPARE(values.field(valuesN("Duplicata_Inicio")), valuesN("2026-11-02"));
        QCOMPARE(values.field(valuesN("Duplicata_Valor")), valuesN("150,00"));
        // When the row brings its own start of duplicates, that one wins over the document's date.
        const DocumentFormValues kept = DocumentForm::openValues(
            {{valuesN("Data"), valuesN("2026-11-02")}, {valuesN("Duplicata_Inicio"), valuesN("2026-12-01")}}, false, kToday);
        QCOMPARE(kept.field(valuesN("Duplicata_Inicio")), valuesN("2026-12-01"));
    }

    // Setting Total through setField also rewrites Duplicata_Valor. Code that changed the field
    // map directly would have to keep the two in step itself.
    void duplicateValueFollowsTotal()
    {
        DocumentFormValues values = DocumentForm::openValues({}, false, kToday);
        values.setField(valuesN("Total"), valuesN("150,00"));
        QCOMPARE(values.field(valuesN("Duplicata_Valor")), valuesN("150,00"));
        // The copy is parsed and formatted again, not duplicated as text: the blank between the
        // thousands goes and a second decimal is added, so "1 234,5" gives 1234,50.
        values.setField(valuesN("Total"), valuesN("1 234,5"));
        QCOMPARE(values.field(valuesN("Duplicata_Valor")), valuesN("1234,50"));
        // A blank total empties the duplicate's value; it does not become 0,00.
        values.setField(valuesN("Total"), valuesN(" "));
        QCOMPARE(values.field(valuesN("Duplicata_Valor")), QString());
    }

    void parseLookup_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QList<LookupValue>>("expected");
        // Two codes that differ only in case count as one, and the first row met provides both the
        // spelling and the label.
        const Rows twoCases{{{valuesN("Codigo"), valuesN("A")}, {valuesN("Descricao"), valuesN("Primeiro")}},
                            {{valuesN("Codigo"), valuesN("a")}, {valuesN("Descricao"), valuesN("Segundo")}}};
        QTest::newRow("codes differing in case") << twoCases << QString() << QList<LookupValue>{{valuesN("A"), valuesN("Primeiro")}};
        // A row without a code is dropped, since there would be nothing to select by. A row
        // without a label stays, with its code trimmed and a fixed text as its label.
        QTest::newRow("no code, no label") << Rows{{{valuesN("Descricao"), valuesN("Sem código")}}, {{valuesN("Codigo"), valuesN(" B ")}}}
                                           << QString() << QList<LookupValue>{{valuesN("B"), valuesN("Sem descrição")}};
        // A document may hold a code that the list lacks. It is trimmed and added at the end with
        // the fixed label, so the editor can still show the value.
        QTest::newRow("current missing") << twoCases << valuesN(" z ")
                                         << QList<LookupValue>{{valuesN("A"), valuesN("Primeiro")}, {valuesN("z"), valuesN("Sem descrição")}};
        // The search for the current code ignores case too: "a" is found as A, so no second entry
        // is added.
        QTest::newRow("current held in other case") << twoCases << valuesN("a") << QList<LookupValue>{{valuesN("A"), valuesN("Primeiro")}};
    }
    void parseLookup()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, current);
        QFETCH(QList<LookupValue>, expected);
        const QList<LookupValue> parsed =
            DocumentFormLookups::parseLookup(rows, {valuesN("Codigo")}, {valuesN("Descricao"), valuesN("Nome")});
        // Checks two steps in one: parseLookup builds the list from the rows, then withCurrent
        // makes room for the document's own code. An empty current code adds nothing.
        QCOMPARE(DocumentFormDialogState::withCurrent(parsed, current), expected);
    }

    void extractLines_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("numbered names") << Row{{valuesN("Referencia_2"), valuesN("B")}, {valuesN("Quantidade.2"), valuesN("3")},
                                               {valuesN("Referencia_1"), valuesN("A")}, {valuesN("Linha_0"), valuesN("x")}, {valuesN("Preco_x"), valuesN("9")}}
                                        << QStringList{valuesN("Linha=1;Referencia=A"), valuesN("Linha=2;Referencia=B;Quantidade=3")};
        // The suffix only groups here: the row states Linha_3 itself, so the line carries 30 and
        // not 3.
        QTest::newRow("own line number") << Row{{valuesN("Descricao_3"), valuesN("C")}, {valuesN("Linha_3"), valuesN("30")}}
                                         << QStringList{valuesN("Linha=30;Descricao=C")};
        QTest::newRow("case matters") << Row{{valuesN("referencia_1"), valuesN("A")}} << QStringList{};
        // Without numbered names, a row that has a line number is itself the single line. The
        // reference is trimmed to P1, and the blank Lote is left out altogether.
        QTest::newRow("row as one line") << Row{{valuesN("Linha"), valuesN("1")}, {valuesN("Referencia"), valuesN(" P1 ")}, {valuesN("Preco"), valuesN("2")}, {valuesN("Lote"), valuesN(" ")}}
                                         << QStringList{valuesN("Linha=1;Referencia=P1;Preco=2")};
        // A reference without a line number is the document's external reference, a header field.
        QTest::newRow("external reference is no line") << Row{{valuesN("Referencia"), valuesN(" P1 ")}, {valuesN("Preco"), valuesN("2")}}
                                                       << QStringList{};
        // A line number alone is enough to make a line, even without a reference. Its text is kept
        // as it came, blanks included.
        QTest::newRow("row with its own line") << Row{{valuesN("Linha"), valuesN(" 4 ")}, {valuesN("Descricao"), valuesN("D")}}
                                               << QStringList{valuesN("Linha= 4 ;Descricao=D")};
        QTest::newRow("no line") << Row{{valuesN("Referencia"), valuesN(" ")}, {valuesN("Descricao"), valuesN("D")}} << QStringList{};
    }
    void extractLines()
    {
        QFETCH(Row, row);
        QFETCH(QStringList, expected);
        QCOMPARE(lineTexts(DocumentForm::extractLines(row)), expected);
    }

    void normaliseServerLine()
    {
        // A name the row holds counts even when blank; values are kept as they came.
        const Row line = DocumentForm::normaliseServerLine({{valuesN("Linha"), valuesN("")},
                                                            {valuesN("Numero_Linha"), valuesN("5")},
                                                            {valuesN("Tipo_Linha"), valuesN("A")},
                                                            {valuesN("Desconto1"), valuesN(" 2 ")},
                                                            {valuesN("Codigo_IVA_Empresa"), valuesN("NOR")},
                                                            {valuesN("Iva"), valuesN("23")},
                                                            {valuesN("Valor_Total_Linha"), valuesN("12.30")},
                                                            {valuesN("Valor_Total"), valuesN("10.00")}});
        // The normalised line has the same 18 columns in this order whatever the server sent, so
        // columns without a source, such as Armazem here, must still be present.
        QCOMPARE(line.keys(), QStringList({valuesN("Linha"), valuesN("Numero_Linha_Documento"), valuesN("Tipo"), valuesN("Servico"),
                                           valuesN("Referencia"), valuesN("Descricao"), valuesN("Quantidade"), valuesN("Unidade"), valuesN("Preco"),
                                           valuesN("Desconto"), valuesN("IVA"), valuesN("Taxa_IVA"), valuesN("Armazem"), valuesN("Lote"),
                                           valuesN("Observacoes"), valuesN("Total_Linha"), valuesN("Valor_Total"), valuesN("Valor_Impostos")}));
        // The blank Linha is held by the row, so the 5 under Numero_Linha does not replace it.
        QCOMPARE(line.value(valuesN("Linha")), QString());
        QCOMPARE(line.value(valuesN("Tipo")), valuesN("A"));
        QCOMPARE(line.value(valuesN("Desconto")), valuesN(" 2 "));
        // The VAT code and the VAT rate are separate columns: NOR comes from Codigo_IVA_Empresa,
        // while the row's Iva of 23 goes to Taxa_IVA.
        QCOMPARE(line.value(valuesN("IVA")), valuesN("NOR"));
        QCOMPARE(line.value(valuesN("Taxa_IVA")), valuesN("23"));
        // The total with VAT comes from Valor_Total_Linha; taking the similarly named Valor_Total
        // would give 10.00.
        QCOMPARE(line.value(valuesN("Total_Linha")), valuesN("12.30"));
    }

    void totals_data()
    {
        QTest::addColumn<Rows>("lines");
        QTest::addColumn<QStringList>("lineTotals");
        QTest::addColumn<QStringList>("header"); // Sub_Total, IVA_Total, Total
        // Three of these lines add up to 0,012, which would show as 0,01 if rounding were left to
        // the end. Rounded line by line, each is 0,00 and so is the sum.
        const Row tiny{{valuesN("Quantidade"), valuesN("1")}, {valuesN("Preco"), valuesN("0,004")}};
        // 2 x 10,5 is 21,00, less 10 % is 18,90. VAT at 23 % is 4,347, rounded to 4,35, and the
        // line comes to 23,25.
        QTest::newRow("discount and rate")
            << lineRows({{{valuesN("Quantidade"), valuesN("2")}, {valuesN("Preco"), valuesN("10,5")}, {valuesN("Desconto"), valuesN("10")}, {valuesN("Taxa_IVA"), valuesN("23")}}})
            << QStringList{valuesN("23,25")} << QStringList{valuesN("18,90"), valuesN("4,35"), valuesN("23,25")};
        // Each line's net counts to the cent, as the back end keeps it, so the document shows
        // the total it will have once saved.
        QTest::newRow("each line to the cent") << lineRows({tiny, tiny, tiny}) << QStringList{valuesN("0,00"), valuesN("0,00"), valuesN("0,00")}
                                               << QStringList{valuesN("0,00"), valuesN("0,00"), valuesN("0,00")};
        // A missing quantity counts as zero, not as one, so a price alone adds nothing to the
        // document.
        QTest::newRow("no quantity") << lineRows({{{valuesN("Preco"), valuesN("5")}, {valuesN("Taxa_IVA"), valuesN("23")}}}) << QStringList{valuesN("0,00")}
                                     << QStringList{valuesN("0,00"), valuesN("0,00"), valuesN("0,00")};
        // The rate is taken from the first name the line holds, even when blank. The blank
        // Taxa_IVA therefore means no VAT, and the 23 under IVA is not consulted.
        QTest::newRow("blank rate beats IVA")
            << lineRows({{{valuesN("Quantidade"), valuesN("1")}, {valuesN("Preco"), valuesN("10")}, {valuesN("Taxa_IVA"), valuesN(" ")}, {valuesN("IVA"), valuesN("23")}}})
            << QStringList{valuesN("10,00")} << QStringList{valuesN("10,00"), valuesN("0,00"), valuesN("10,00")};
        QTest::newRow("Iva before IVA")
            << lineRows({{{valuesN("Quantidade"), valuesN("1")}, {valuesN("Preco"), valuesN("10")}, {valuesN("Iva"), valuesN("6")}, {valuesN("IVA"), valuesN("23")}}})
            << QStringList{valuesN("10,60")} << QStringList{valuesN("10,00"), valuesN("0,60"), valuesN("10,60")};
        // A point for thousands together with a decimal comma is not accepted as a number, so the
        // price counts as zero. Blanks between the digits are accepted, as the next case shows.
        QTest::newRow("unreadable price") << lineRows({{{valuesN("Quantidade"), valuesN("1")}, {valuesN("Preco"), valuesN("1.234,50")}}})
                                          << QStringList{valuesN("0,00")} << QStringList{valuesN("0,00"), valuesN("0,00"), valuesN("0,00")};
        QTest::newRow("blanks inside a number") << lineRows({{{valuesN("Quantidade"), valuesN("1")}, {valuesN("Preco"), valuesN("1 234,50")}}})
                                                << QStringList{valuesN("1234,50")}
                                                << QStringList{valuesN("1234,50"), valuesN("0,00"), valuesN("1234,50")};
        // A negative quantity carries its sign through net, VAT and total: -2,00 and -0,46 make
        // -2,46.
        QTest::newRow("credit line") << lineRows({{{valuesN("Quantidade"), valuesN("-2")}, {valuesN("Preco"), valuesN("1")}, {valuesN("Taxa_IVA"), valuesN("23")}}})
                                     << QStringList{valuesN("-2,46")} << QStringList{valuesN("-2,00"), valuesN("-0,46"), valuesN("-2,46")};
    }
    void totals()
    {
        QFETCH(Rows, lines);
        QFETCH(QStringList, lineTotals);
        QFETCH(QStringList, header);
        DocumentFormValues values = withLines(lines);
        // A marker text that is no number: it comes through only if recalculating leaves the
        // credit total alone.
        values.setField(valuesN("Credito_Total"), valuesN("untouched"));
        DocumentForm::recalculateTotals(values);
        QStringList written;
        // Recalculating also writes Total_Linha into each line, so the lines are read back from
        // the values and not from the table's copy.
        for (const Row &line : values.lines) {
            written << line.value(valuesN("Total_Linha"));
        }
        QCOMPARE(written, lineTotals);
        QCOMPARE(QStringList({values.field(valuesN("Sub_Total")), values.field(valuesN("IVA_Total")), values.field(valuesN("Total"))}), header);
        QCOMPARE(values.field(valuesN("Credito_Total")), valuesN("untouched"));
        // The duplicate's value must follow a recalculated total just as it follows one set by
        // hand.
        QCOMPARE(values.field(valuesN("Duplicata_Valor")), header.last());
    }

    // General discounts apply in turn to the net of each rate; each rate's base and VAT are
    // rounded once, as the back end works them out.
    void totalsWithGeneralDiscounts_data()
    {
        QTest::addColumn<Rows>("lines");
        QTest::addColumn<QString>("discount1");
        QTest::addColumn<QString>("discount2");
        QTest::addColumn<QStringList>("header"); // Sub_Total, IVA_Total, Total
        const Row normal{{valuesN("Quantidade"), valuesN("1")}, {valuesN("Preco"), valuesN("22,50")}, {valuesN("Taxa_IVA"), valuesN("23")}};
        const Row reduced{{valuesN("Quantidade"), valuesN("2")}, {valuesN("Preco"), valuesN("5")}, {valuesN("Taxa_IVA"), valuesN("6")}};
        // After 10 % off, the bases are 20,25 and 9,00, together 29,25. Their VAT is 4,6575,
        // rounded to 4,66, plus 0,54, which makes 5,20.
        QTest::newRow("10 % over two rates") << lineRows({normal, reduced}) << valuesN("10") << valuesN("")
                                             << QStringList{valuesN("29,25"), valuesN("5,20"), valuesN("34,45")};
        // The second discount works on what the first left: 100 becomes 90, then 85,50. Adding the
        // percentages would give 85,00. VAT of 11,115 rounds up to 11,12.
        QTest::newRow("two discounts in turn")
            << lineRows({{{valuesN("Quantidade"), valuesN("1")}, {valuesN("Preco"), valuesN("100")}, {valuesN("Taxa_IVA"), valuesN("13")}}})
            << valuesN("10") << valuesN("5,0") << QStringList{valuesN("85,50"), valuesN("11,12"), valuesN("96,62")};
        // Two lines of one rate: one rounding of their VAT (0,046 is 0,05), not one per line (0,02 + 0,02).
        const Row small{{valuesN("Quantidade"), valuesN("1")}, {valuesN("Preco"), valuesN("0,10")}, {valuesN("Taxa_IVA"), valuesN("23")}};
        QTest::newRow("one rounding per rate") << lineRows({small, small}) << valuesN("0") << valuesN("0")
                                               << QStringList{valuesN("0,20"), valuesN("0,05"), valuesN("0,25")};
    }
    void totalsWithGeneralDiscounts()
    {
        QFETCH(Rows, lines);
        QFETCH(QString, discount1);
        QFETCH(QString, discount2);
        QFETCH(QStringList, header);
        DocumentFormValues values = withLines(lines);
        // The discounts are read from the values themselves, so they have to be set before the
        // recalculation.
        values.setField(valuesN("DescontoGeral1"), discount1);
        values.setField(valuesN("DescontoGeral2"), discount2);
        DocumentForm::recalculateTotals(values);
        QCOMPARE(QStringList({values.field(valuesN("Sub_Total")), values.field(valuesN("IVA_Total")), values.field(valuesN("Total"))}), header);
    }

    void applyServerValues_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QStringList>("expected"); // Sub_Total, Credito_Total, IVA_Total, Total, Estado
        const Rows lines{{{valuesN("Total_Linha"), valuesN("61.50")}, {valuesN("Valor_Total"), valuesN("50.00")}, {valuesN("Valor_Impostos"), valuesN("11.50")}},
                         {{valuesN("Total_Linha"), valuesN("38,50")}, {valuesN("Valor_Total"), valuesN("31.30")}, {valuesN("Valor_Impostos"), valuesN("7.20")}}};
        // A total of zero from the server is not believed while the lines have amounts: the header
        // is rebuilt by adding up the lines.
        QTest::newRow("rebuilt from the lines") << Row{{valuesN("Valor_Total"), valuesN("0")}, {valuesN("Estado"), valuesN("Aberto")}}
                                                << QStringList{valuesN("81,30"), valuesN("0,00"), valuesN("18,70"), valuesN("100,00"), valuesN("Aberto")};
        // A closed document is left alone: its total stays the "0" that was sent, although the
        // lines add up to 100. The flag also sets the state, and "True" counts as set.
        QTest::newRow("closed keeps its totals") << Row{{valuesN("Valor_Total"), valuesN("0")}, {valuesN("Fechado"), valuesN("True")}}
                                                 << QStringList{valuesN(""), valuesN(""), valuesN(""), valuesN("0"), valuesN("Fechado")};
        // Debito of exactly "0" marks a credit, so the net goes to Credito_Total and Sub_Total is
        // 0,00. VAT and total are unchanged.
        QTest::newRow("credit note") << Row{{valuesN("Valor_Total"), valuesN("0.00")}, {valuesN("Debito"), valuesN("0")}}
                                     << QStringList{valuesN("0,00"), valuesN("81,30"), valuesN("18,70"), valuesN("100,00"), valuesN("")};
        // Written as 0.00, Debito is an amount and not the flag, so the net stays in Sub_Total.
        // The row has no total at all, which leads to rebuilding just as a zero does.
        QTest::newRow("debit amount is no credit flag") << Row{{valuesN("Debito"), valuesN("0.00")}}
                                                        << QStringList{valuesN("81,30"), valuesN("0,00"), valuesN("18,70"), valuesN("100,00"), valuesN("")};
        // A total other than zero stops the rebuilding. The server's texts are kept unformatted,
        // and Sub_Total stays empty because the row does not give it.
        QTest::newRow("server totals stay") << Row{{valuesN("Valor_Total"), valuesN("99.00")}, {valuesN("Valor_Impostos"), valuesN("9")}}
                                            << QStringList{valuesN(""), valuesN(""), valuesN("9"), valuesN("99.00"), valuesN("")};
        // With both flags set, annulled decides the state.
        QTest::newRow("annulled before closed") << Row{{valuesN("Valor_Total"), valuesN("5")}, {valuesN("Anulado"), valuesN("1")}, {valuesN("Fechado"), valuesN("1")}}
                                                << QStringList{valuesN(""), valuesN(""), valuesN(""), valuesN("5"), valuesN("Anulado")};
    }
    void applyServerValues()
    {
        QFETCH(Row, row);
        QFETCH(QStringList, expected);
        // The lines add up to 50,00 + 31,30 = 81,30 net, 11,50 + 7,20 = 18,70 VAT and 61,50 +
        // 38,50 = 100,00 in all. One amount uses a comma, so both decimal signs have to be
        // understood.
        const Rows lines{{{valuesN("Total_Linha"), valuesN("61.50")}, {valuesN("Valor_Total"), valuesN("50.00")}, {valuesN("Valor_Impostos"), valuesN("11.50")}},
                         {{valuesN("Total_Linha"), valuesN("38,50")}, {valuesN("Valor_Total"), valuesN("31.30")}, {valuesN("Valor_Impostos"), valuesN("7.20")}}};
        DocumentFormValues values = DocumentForm::openValues({}, false, kToday);
        DocumentForm::applyServerValues(values, row, lines, false);
        QCOMPARE(QStringList({values.field(valuesN("Sub_Total")), values.field(valuesN("Credito_Total")), values.field(valuesN("IVA_Total")),
                              values.field(valuesN("Total")), values.field(valuesN("Estado"))}),
                 expected);
        QCOMPARE(values.lines.size(), 2);
        // The line's own text keeps its point: rebuilding the header does not reformat the lines.
        QCOMPARE(values.lines.first().value(valuesN("Total_Linha")), valuesN("61.50"));
    }

    void applyServerValuesKeepsWhatTheRowLacks()
    {
        DocumentFormValues values = DocumentForm::openValues(
            {{valuesN("Documento"), valuesN("41")}, {valuesN("Data"), valuesN("2026-01-01")}, {valuesN("Observacoes"), valuesN("nota")}}, false, kToday);
        QCOMPARE(values.field(valuesN("Duplicata_Inicio")), valuesN("2026-01-01"));
        // The blank Documento holds back Numero here, so 41 stays and 12 is ignored. On opening,
        // by contrast, a blank Documento gives way to Numero.
        DocumentForm::applyServerValues(values,
                                        {{valuesN("Documento"), valuesN("")}, {valuesN("Numero"), valuesN("12")}, {valuesN("Data_Documento"), valuesN("2026-02-01")},
                                         {valuesN("Referencia_1"), valuesN("A")}},
                                        {}, false);
        QCOMPARE(values.field(valuesN("Documento")), valuesN("41"));
        QCOMPARE(values.field(valuesN("Observacoes")), valuesN("nota"));
        QCOMPARE(values.field(valuesN("Data")), valuesN("2026-02-01"));
        // The start was equal to the old date, so it moves along with the new one.
        QCOMPARE(values.field(valuesN("Duplicata_Inicio")), valuesN("2026-02-01"));
        // No lines were passed separately, so they are taken from the numbered names in the row.
        QCOMPARE(lineTexts(values.lines), QStringList{valuesN("Linha=1;Referencia=A")});

        // A start of duplicates of its own stays when the date moves, unless the row gives one.
        values.setField(valuesN("Duplicata_Inicio"), valuesN("2026-03-01"));
        DocumentForm::applyServerValues(values, {{valuesN("Data"), valuesN("2026-04-01")}, {valuesN("Numero"), valuesN(" 13 ")}}, {}, false);
        QCOMPARE(values.field(valuesN("Duplicata_Inicio")), valuesN("2026-03-01"));
        // This time the row has no Documento at all, so Numero is used, trimmed to 13.
        QCOMPARE(values.field(valuesN("Documento")), valuesN("13"));
        // Lines are replaced, not merged: with none passed and none in the row, the earlier line
        // is gone.
        QVERIFY(values.lines.isEmpty());
    }

    void newDocumentRecalculatesWithoutServerTotals()
    {
        DocumentFormValues values = DocumentForm::openValues({{valuesN("Estado"), valuesN("Novo")}}, true, kToday);
        QCOMPARE(values.field(valuesN("Total")), valuesN("0,00"));
        const Row row{{valuesN("Quantidade_1"), valuesN("2")}, {valuesN("Preco_1"), valuesN("10")}, {valuesN("Taxa_IVA_1"), valuesN("23")}};
        // The last argument is true here, and the row has amounts but no totals. They are worked
        // out from the line: 2 x 10 is 20,00, plus 4,60 VAT, which gives 24,60 for both the header
        // and the line.
        DocumentForm::applyServerValues(values, row, {}, true);
        QCOMPARE(values.field(valuesN("Total")), valuesN("24,60"));
        QCOMPARE(values.lines.first().value(valuesN("Total_Linha")), valuesN("24,60"));
    }

    void valuesAndSaveMapGolden()
    {
        DocumentFormValues values = DocumentForm::openValues(
            {{valuesN("Documento"), valuesN("77")}, {valuesN("Tipo_Documento"), valuesN("FT")}, {valuesN("Serie"), valuesN("E")},
             {valuesN("Data_Documento"), valuesN("2026-12-01")}, {valuesN("Vencimento"), valuesN("2026-12-31")}, {valuesN("Entidade"), valuesN("C0001")},
             {valuesN("Nome"), valuesN(" Ana Martins ")}, {valuesN("Codigo_Morada"), valuesN("1")}, {valuesN("Referencia_Externa"), valuesN("PO-9")},
             {valuesN("DescontoGeral1"), valuesN("5,5")}, {valuesN("Desconto_Geral2"), valuesN("0,25")}, {valuesN("Peso_Liquido"), valuesN("1,5")},
             {valuesN("Peso_Bruto"), valuesN("1,25")}, {valuesN("Volumes"), valuesN("2")}, {valuesN("Valor_Total"), valuesN("24.60")}},
            false, kToday);
        values.lines = {{{valuesN("Linha"), valuesN("1")}, {valuesN("Referencia"), valuesN(" A ")}, {valuesN("Quantidade"), valuesN("2")}},
                        {{valuesN("Linha"), valuesN("2")}, {valuesN("Referencia"), valuesN("B")}, {valuesN("Preco"), valuesN("1,5")}}};
        QStringList written;
        // Entries are written one per line in map order, so the golden file fixes the names, the
        // values and their sequence. A deliberate change to the save map needs the same change in
        // that file.
        for (const Row::Entry &entry : DocumentForm::saveMap(values)) {
            written << entry.first + u'=' + entry.second;
        }
        QFile golden(QFINDTESTDATA(QStringLiteral("office/documents/golden/document_save_map.txt")));
        QVERIFY(golden.open(QIODevice::ReadOnly | QIODevice::Text));
        // Skipping empty parts keeps the newline at the end of the file from counting as an extra
        // entry.
        QCOMPARE(written, QString::fromUtf8(golden.readAll()).split(u'\n', Qt::SkipEmptyParts));

        const Row header = DocumentForm::values(values);
        // 107 fields plus six repeated under a second name. The aliases come after the fields, so
        // a new field changes this count and both offsets below.
        QCOMPARE(header.size(), 113);
        QCOMPARE(header.keys().mid(0, 107), DocumentForm::fieldNames());
        QCOMPARE(header.keys().mid(107), QStringList({valuesN("Tipo_Documento"), valuesN("Data_Documento"), valuesN("Codigo_Morada"),
                                                      valuesN("Referencia_Externa"), valuesN("Desconto_Geral1"), valuesN("Desconto_Geral2")}));

        // Even without lines the save map states their number, as "0". That entry is the one
        // beyond the 113 of the header.
        const Row empty = DocumentForm::saveMap(DocumentForm::openValues({}, false, kToday));
        QCOMPARE(empty.value(valuesN("Total_Linhas")), valuesN("0"));
        QCOMPARE(empty.size(), 114);
    }

    void documentActionMap()
    {
        DocumentFormValues values = DocumentForm::openValues({{valuesN("Documento"), valuesN("5")}, {valuesN("Motivo"), valuesN("x")}}, false, kToday);
        values.lines = {{{valuesN("Linha"), valuesN("1")}}};
        const Row cancel = DocumentForm::documentActionMap(values, valuesN("5"), valuesN("Engano"));
        // The action map is as large as the header alone: the document's line is not sent with a
        // cancellation.
        QCOMPARE(cancel.size(), 113);
        QCOMPARE(cancel.value(valuesN("Motivo")), valuesN("Engano"));
        QVERIFY(!cancel.contains(valuesN("Linha_1")));
        // Without a reason argument the document's own Motivo stays; a given reason replaces it,
        // as "Engano" did above.
        QCOMPARE(DocumentForm::documentActionMap(values, valuesN("6")).value(valuesN("Motivo")), valuesN("x"));
        // The number passed in goes into the map in place of the one the values hold, here 6 over
        // 5.
        QCOMPARE(DocumentForm::documentActionMap(values, valuesN("6")).value(valuesN("Documento")), valuesN("6"));
    }
};

// Supplies main() and runs the class. The class is declared in a .cpp file, so its generated moc
// code has to be included here, after the declaration.
QTEST_MAIN(TestDocumentFormValues)
#include "tst_document_form_values.moc"
