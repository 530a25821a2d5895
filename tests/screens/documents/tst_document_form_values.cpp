// How a back-end document becomes the editor's values, lines and totals, and the maps that
// go back.
#include "screens/documents/editor/document_form_dialog_state.h"
#include "screens/documents/editor/document_form_values.h"

#include <QFile>
#include <QTest>

namespace {
// Passed in place of the clock, so that default dates are the same on every run. The expected
// "2026-12-15" values below must change with it.
const QDate kToday(2026, 12, 15);

QString n(const char *text)
{
    return QString::fromUtf8(text);
}

// Taking a list of Row gives nested braces a single reading, even in a data row that holds just
// one line.
Rows lineRows(std::initializer_list<Row> lines)
{
    return Rows(lines);
}

// Places the lines directly into an empty opened document, so their totals are still uncalculated
// when a test starts.
DocumentFormValues withLines(Rows lines)
{
    DocumentFormValues values = DocumentForm::openValues({}, false, kToday);
    values.lines = std::move(lines);
    return values;
}

// Writes each line as name=value pairs in the order the row holds them, so a comparison also fixes
// which names are present and in what order, not just their values.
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

// The conversions are tested as plain calls, without a back end. openValues() turns a row into the
// editor's fields, applyServerValues() lays a later reply over them, recalculateTotals() derives
// the amounts from the lines, and saveMap() and documentActionMap() build what is sent. Qt Test
// runs each function once per row of the matching function ending in _data.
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
        // Several names can feed one field, and the order in which they are tried decides:
        // Tipo_Documento is read before Tipo.
        QTest::newRow("type name wins") << Row{{n("Tipo_Documento"), n("FT")}, {n("Tipo"), n("FR")}} << false << n("Tipo") << n("FT");
        QTest::newRow("type alone") << Row{{n("Tipo"), n("FR")}} << false << n("Tipo") << n("FR");
        QTest::newRow("no currency") << Row{} << false << n("Moeda") << n("EUR");
        // A default stands in only for a currency the row lacks. A blank one that is present stays
        // blank, unlike the blank number below, which falls through to the next name.
        QTest::newRow("blank currency is held") << Row{{n("Moeda"), n(" ")}} << false << n("Moeda") << n(" ");
        QTest::newRow("opened without state") << Row{} << false << n("Estado") << QString();
        // The flag for a new document matters only where the row is silent: it gives the state
        // Aberto and today's date, while an opened document keeps both empty.
        QTest::newRow("new without state") << Row{} << true << n("Estado") << n("Aberto");
        QTest::newRow("new row's state") << Row{{n("Estado"), n("Novo")}} << true << n("Estado") << n("Novo");
        QTest::newRow("new without date") << Row{} << true << n("Data") << n("2026-12-15");
        QTest::newRow("opened without date") << Row{} << false << n("Data") << QString();
        QTest::newRow("due date by other name") << Row{{n("Data_Limite_Pagamento"), n("2027-01-10")}} << false
                                                << n("Data_Vencimento") << n("2027-01-10");
        // A blank Documento does not end the search, so Numero is used.
        QTest::newRow("number from Numero") << Row{{n("Documento"), n("")}, {n("Numero"), n("12")}} << false
                                            << n("Documento") << n("12");
        QTest::newRow("number from Codigo") << Row{{n("Codigo"), n("7")}} << false << n("Documento") << n("7");
        QTest::newRow("name of a supplier") << Row{{n("Fornecedor"), n("Fornecedor Lda")}} << false << n("Nome")
                                            << n("Fornecedor Lda");
        QTest::newRow("total from Valor") << Row{{n("Valor"), n("12.30")}} << false << n("Total") << n("12.30");
        // Valor_Total comes before Total, and the blanks around the amount are cut, but its
        // decimal point is left as it came.
        QTest::newRow("trimmed, alternatives first") << Row{{n("Valor_Total"), n(" 9.00 ")}, {n("Total"), n("1")}}
                                                     << false << n("Total") << n("9.00");
        // The duplicate count, the spacing and the payment date have defaults even for an opened
        // document.
        QTest::newRow("duplicate count") << Row{} << false << n("Duplicata_Quantidade") << n("2");
        QTest::newRow("duplicate spacing") << Row{} << false << n("Duplicata_Espacamento") << n("15");
        QTest::newRow("payment date") << Row{} << false << n("Pagamento_Data") << n("2026-12-15");
        QTest::newRow("load address by other name") << Row{{n("Morada_Saida"), n("ARM1")}} << false
                                                    << n("Codigo_Morada_Carga") << n("ARM1");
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
        const DocumentFormValues values = DocumentForm::openValues(
            {{n("Data_Documento"), n("2026-11-02")}, {n("Valor_Total"), n("150.00")}}, false, kToday);
        // All fields exist from the start, in the fixed order of fieldNames(), although the row
        // gave only two values.
        QCOMPARE(values.fields.keys(), DocumentForm::fieldNames());
        // Without a start of their own the duplicates begin on the document date, here given under
        // its other name.
        QCOMPARE(values.field(n("Duplicata_Inicio")), n("2026-11-02"));
        // The duplicate value is rewritten with a comma, "150.00" to "150,00", because it is
        // derived from the total and not copied.
        QCOMPARE(values.field(n("Duplicata_Valor")), n("150,00"));
        const DocumentFormValues kept = DocumentForm::openValues(
            {{n("Data"), n("2026-11-02")}, {n("Duplicata_Inicio"), n("2026-12-01")}}, false, kToday);
        // A start given by the row wins over the document date.
        QCOMPARE(kept.field(n("Duplicata_Inicio")), n("2026-12-01"));
    }

    void duplicateValueFollowsTotal()
    {
        DocumentFormValues values = DocumentForm::openValues({}, false, kToday);
        // Setting the total also rewrites the duplicate value, so callers need no second step. The
        // number is read and written again: "1 234,5" loses its blank and gains a second decimal,
        // and a blank total empties the value instead of making it zero.
        values.setField(n("Total"), n("150,00"));
        QCOMPARE(values.field(n("Duplicata_Valor")), n("150,00"));
        values.setField(n("Total"), n("1 234,5"));
        QCOMPARE(values.field(n("Duplicata_Valor")), n("1234,50"));
        values.setField(n("Total"), n(" "));
        QCOMPARE(values.field(n("Duplicata_Valor")), QString());
    }

    void parseLookup_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QList<LookupValue>>("expected");
        const Rows twoCases{{{n("Codigo"), n("A")}, {n("Descricao"), n("Primeiro")}},
                            {{n("Codigo"), n("a")}, {n("Descricao"), n("Segundo")}}};
        // Codes that differ only in case count as one, and the first row wins with its own label.
        QTest::newRow("codes differing in case") << twoCases << QString() << QList<LookupValue>{{n("A"), n("Primeiro")}};
        // A row without a code is dropped even when it has a label. " B " is trimmed, and a
        // missing label becomes the fixed text.
        QTest::newRow("no code, no label") << Rows{{{n("Descricao"), n("Sem código")}}, {{n("Codigo"), n(" B ")}}}
                                           << QString() << QList<LookupValue>{{n("B"), n("Sem descrição")}};
        // The current value is trimmed and added at the end when the list lacks it, so a document
        // holding a code no longer offered can still show it.
        QTest::newRow("current missing") << twoCases << n(" z ")
                                         << QList<LookupValue>{{n("A"), n("Primeiro")}, {n("z"), n("Sem descrição")}};
        // "a" is found as "A", so no second entry is added.
        QTest::newRow("current held in other case") << twoCases << n("a") << QList<LookupValue>{{n("A"), n("Primeiro")}};
    }
    void parseLookup()
    {
        QFETCH(Rows, rows);
        QFETCH(QString, current);
        QFETCH(QList<LookupValue>, expected);
        const QList<LookupValue> parsed =
            DocumentFormDialogState::parseLookup(rows, {n("Codigo")}, {n("Descricao"), n("Nome")});
        QCOMPARE(DocumentFormDialogState::withCurrent(parsed, current), expected);
    }

    void extractLines_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("numbered names") << Row{{n("Referencia_2"), n("B")}, {n("Quantidade.2"), n("3")},
                                               {n("Referencia_1"), n("A")}, {n("Linha_0"), n("x")}, {n("Preco_x"), n("9")}}
                                        << QStringList{n("Linha=1;Referencia=A"), n("Linha=2;Referencia=B;Quantidade=3")};
        // The suffix 3 only groups the entries; the line's own Linha, 30, is the number that
        // stays.
        QTest::newRow("own line number") << Row{{n("Descricao_3"), n("C")}, {n("Linha_3"), n("30")}}
                                         << QStringList{n("Linha=30;Descricao=C")};
        QTest::newRow("case matters") << Row{{n("referencia_1"), n("A")}} << QStringList{};
        // Without numbered names the row itself can be one line. Here values are trimmed, the
        // blank Lote is left out and line number 1 is added at the end.
        QTest::newRow("row as one line") << Row{{n("Referencia"), n(" P1 ")}, {n("Preco"), n("2")}, {n("Lote"), n(" ")}}
                                         << QStringList{n("Referencia=P1;Preco=2;Linha=1")};
        // A line number of its own is enough to make a line without a reference. It comes first
        // and keeps its blanks.
        QTest::newRow("row with its own line") << Row{{n("Linha"), n(" 4 ")}, {n("Descricao"), n("D")}}
                                               << QStringList{n("Linha= 4 ;Descricao=D")};
        // A description does not make a line when the reference is blank and no line number is
        // given.
        QTest::newRow("no line") << Row{{n("Referencia"), n(" ")}, {n("Descricao"), n("D")}} << QStringList{};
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
        const Row line = DocumentForm::normaliseServerLine({{n("Linha"), n("")},
                                                            {n("Numero_Linha"), n("5")},
                                                            {n("Tipo_Linha"), n("A")},
                                                            {n("Desconto1"), n(" 2 ")},
                                                            {n("Codigo_IVA_Empresa"), n("NOR")},
                                                            {n("Iva"), n("23")},
                                                            {n("Valor_Total_Linha"), n("12.30")},
                                                            {n("Valor_Total"), n("10.00")}});
        // The result has the same eighteen names in the same order whatever the server sent, so
        // later code can rely on each being present. Names missing from the input are still
        // listed.
        QCOMPARE(line.keys(), QStringList({n("Linha"), n("Numero_Linha_Documento"), n("Tipo"), n("Servico"),
                                           n("Referencia"), n("Descricao"), n("Quantidade"), n("Unidade"), n("Preco"),
                                           n("Desconto"), n("IVA"), n("Taxa_IVA"), n("Armazem"), n("Lote"),
                                           n("Observacoes"), n("Total_Linha"), n("Valor_Total"), n("Valor_Impostos")}));
        // Linha is present but blank, so it is taken and Numero_Linha with its 5 is not tried.
        QCOMPARE(line.value(n("Linha")), QString());
        QCOMPARE(line.value(n("Tipo")), n("A"));
        QCOMPARE(line.value(n("Desconto")), n(" 2 "));
        // The tax code and the tax rate are separate: the code comes from Codigo_IVA_Empresa, and
        // the rate below from Iva.
        QCOMPARE(line.value(n("IVA")), n("NOR"));
        QCOMPARE(line.value(n("Taxa_IVA")), n("23"));
        // The line total is read from Valor_Total_Linha; the 10.00 in Valor_Total is a different
        // amount and must not take its place.
        QCOMPARE(line.value(n("Total_Linha")), n("12.30"));
    }

    void totals_data()
    {
        QTest::addColumn<Rows>("lines");
        QTest::addColumn<QStringList>("lineTotals");
        QTest::addColumn<QStringList>("header"); // Sub_Total, IVA_Total, Total
        const Row tiny{{n("Quantidade"), n("1")}, {n("Preco"), n("0,004")}};
        // 2 times 10,5 is 21; less 10 percent that is 18,90. Tax at 23 percent is 4,347, written
        // 4,35, and the total 23,247 is written 23,25.
        QTest::newRow("discount and rate")
            << lineRows({{{n("Quantidade"), n("2")}, {n("Preco"), n("10,5")}, {n("Desconto"), n("10")}, {n("Taxa_IVA"), n("23")}}})
            << QStringList{n("23,25")} << QStringList{n("18,90"), n("4,35"), n("23,25")};
        // The header adds the exact amounts and rounds at the end: three times 0,004 is 0,012, so
        // 0,01. Adding the rounded line totals would give 0,00.
        QTest::newRow("sum rounded once") << lineRows({tiny, tiny, tiny}) << QStringList{n("0,00"), n("0,00"), n("0,00")}
                                          << QStringList{n("0,01"), n("0,00"), n("0,01")};
        // A missing quantity counts as zero, not one, so the price alone makes no amount.
        QTest::newRow("no quantity") << lineRows({{{n("Preco"), n("5")}, {n("Taxa_IVA"), n("23")}}}) << QStringList{n("0,00")}
                                     << QStringList{n("0,00"), n("0,00"), n("0,00")};
        // The blank Taxa_IVA is present and therefore used as a rate of zero; the 23 in IVA is not
        // tried.
        QTest::newRow("blank rate beats IVA")
            << lineRows({{{n("Quantidade"), n("1")}, {n("Preco"), n("10")}, {n("Taxa_IVA"), n(" ")}, {n("IVA"), n("23")}}})
            << QStringList{n("10,00")} << QStringList{n("10,00"), n("0,00"), n("10,00")};
        // With no Taxa_IVA the rate comes from Iva: 6 percent of 10 is 0,60. The spelling matters,
        // as IVA holds 23 here.
        QTest::newRow("Iva before IVA")
            << lineRows({{{n("Quantidade"), n("1")}, {n("Preco"), n("10")}, {n("Iva"), n("6")}, {n("IVA"), n("23")}}})
            << QStringList{n("10,60")} << QStringList{n("10,00"), n("0,60"), n("10,60")};
        // A point for thousands together with a decimal comma cannot be read and counts as zero,
        // while the blank in the next case is simply removed.
        QTest::newRow("unreadable price") << lineRows({{{n("Quantidade"), n("1")}, {n("Preco"), n("1.234,50")}}})
                                          << QStringList{n("0,00")} << QStringList{n("0,00"), n("0,00"), n("0,00")};
        QTest::newRow("blanks inside a number") << lineRows({{{n("Quantidade"), n("1")}, {n("Preco"), n("1 234,50")}}})
                                                << QStringList{n("1234,50")}
                                                << QStringList{n("1234,50"), n("0,00"), n("1234,50")};
        // A negative quantity carries its sign through: -2,00 net and -0,46 tax make -2,46.
        QTest::newRow("credit line") << lineRows({{{n("Quantidade"), n("-2")}, {n("Preco"), n("1")}, {n("Taxa_IVA"), n("23")}}})
                                     << QStringList{n("-2,46")} << QStringList{n("-2,00"), n("-0,46"), n("-2,46")};
    }
    void totals()
    {
        QFETCH(Rows, lines);
        QFETCH(QStringList, lineTotals);
        QFETCH(QStringList, header);
        DocumentFormValues values = withLines(lines);
        // A marker text that is no number: the recalculation must leave this field alone, and any
        // write to it would show.
        values.setField(n("Credito_Total"), n("untouched"));
        DocumentForm::recalculateTotals(values);
        QStringList written;
        for (const Row &line : values.lines) {
            written << line.value(n("Total_Linha"));
        }
        QCOMPARE(written, lineTotals);
        QCOMPARE(QStringList({values.field(n("Sub_Total")), values.field(n("IVA_Total")), values.field(n("Total"))}), header);
        QCOMPARE(values.field(n("Credito_Total")), n("untouched"));
        // The total is set in a way that carries the duplicate value along, as in
        // duplicateValueFollowsTotal().
        QCOMPARE(values.field(n("Duplicata_Valor")), header.last());
    }

    void applyServerValues_data()
    {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QStringList>("expected"); // Sub_Total, Credito_Total, IVA_Total, Total, Estado
        const Rows lines{{{n("Total_Linha"), n("61.50")}, {n("Valor_Total"), n("50.00")}, {n("Valor_Impostos"), n("11.50")}},
                         {{n("Total_Linha"), n("38,50")}, {n("Valor_Total"), n("31.30")}, {n("Valor_Impostos"), n("7.20")}}};
        // A total of zero is taken as missing and the header is summed from the two lines: 50.00
        // and 31.30 make 81,30, 11.50 and 7.20 make 18,70, and 61.50 and 38,50 make 100,00. Point
        // and comma are both read as the decimal sign.
        QTest::newRow("rebuilt from the lines") << Row{{n("Valor_Total"), n("0")}, {n("Estado"), n("Aberto")}}
                                                << QStringList{n("81,30"), n("0,00"), n("18,70"), n("100,00"), n("Aberto")};
        // A closed document is not recalculated: its zero stays as sent, the other amounts stay
        // empty, and the flag "True" becomes the state Fechado.
        QTest::newRow("closed keeps its totals") << Row{{n("Valor_Total"), n("0")}, {n("Fechado"), n("True")}}
                                                 << QStringList{n(""), n(""), n(""), n("0"), n("Fechado")};
        // Debito "0" is a flag that marks a credit, so the net 81,30 goes to Credito_Total and
        // Sub_Total becomes 0,00. Tax and total are unchanged.
        QTest::newRow("credit note") << Row{{n("Valor_Total"), n("0.00")}, {n("Debito"), n("0")}}
                                     << QStringList{n("0,00"), n("81,30"), n("18,70"), n("100,00"), n("")};
        // "0.00" is an amount and not the flag "0", so the net stays in Sub_Total. The row has no
        // total at all, which leads to a rebuild just as a zero does.
        QTest::newRow("debit amount is no credit flag") << Row{{n("Debito"), n("0.00")}}
                                                        << QStringList{n("81,30"), n("0,00"), n("18,70"), n("100,00"), n("")};
        // A total other than zero stops the rebuild. What the server sent is kept in its own
        // spelling, and Sub_Total stays empty although the lines could supply it.
        QTest::newRow("server totals stay") << Row{{n("Valor_Total"), n("99.00")}, {n("Valor_Impostos"), n("9")}}
                                            << QStringList{n(""), n(""), n("9"), n("99.00"), n("")};
        // Both flags are set and the annulment decides the state.
        QTest::newRow("annulled before closed") << Row{{n("Valor_Total"), n("5")}, {n("Anulado"), n("1")}, {n("Fechado"), n("1")}}
                                                << QStringList{n(""), n(""), n(""), n("5"), n("Anulado")};
    }
    void applyServerValues()
    {
        QFETCH(Row, row);
        QFETCH(QStringList, expected);
        // The sums expected in the data rows rest on these amounts, so the two have to change
        // together.
        const Rows lines{{{n("Total_Linha"), n("61.50")}, {n("Valor_Total"), n("50.00")}, {n("Valor_Impostos"), n("11.50")}},
                         {{n("Total_Linha"), n("38,50")}, {n("Valor_Total"), n("31.30")}, {n("Valor_Impostos"), n("7.20")}}};
        DocumentFormValues values = DocumentForm::openValues({}, false, kToday);
        DocumentForm::applyServerValues(values, row, lines, false);
        QCOMPARE(QStringList({values.field(n("Sub_Total")), values.field(n("Credito_Total")), values.field(n("IVA_Total")),
                              values.field(n("Total")), values.field(n("Estado"))}),
                 expected);
        QCOMPARE(values.lines.size(), 2);
        // The lines are stored as sent: rebuilding the header does not rewrite "61.50" with a
        // comma.
        QCOMPARE(values.lines.first().value(n("Total_Linha")), n("61.50"));
    }

    void applyServerValuesKeepsWhatTheRowLacks()
    {
        DocumentFormValues values = DocumentForm::openValues(
            {{n("Documento"), n("41")}, {n("Data"), n("2026-01-01")}, {n("Observacoes"), n("nota")}}, false, kToday);
        QCOMPARE(values.field(n("Duplicata_Inicio")), n("2026-01-01"));
        DocumentForm::applyServerValues(values,
                                        {{n("Documento"), n("")}, {n("Numero"), n("12")}, {n("Data_Documento"), n("2026-02-01")},
                                         {n("Referencia_1"), n("A")}},
                                        {}, false);
        // The row holds a Documento that is blank, so the number 41 stays and Numero is not used
        // in its place. In the second call below the row has no Documento, and there Numero is
        // taken and trimmed.
        QCOMPARE(values.field(n("Documento")), n("41"));
        // A field the row does not mention keeps its value, so a partial reply does not wipe what
        // the editor holds.
        QCOMPARE(values.field(n("Observacoes")), n("nota"));
        QCOMPARE(values.field(n("Data")), n("2026-02-01"));
        // The start still equalled the old document date, so it moves along with the new one.
        QCOMPARE(values.field(n("Duplicata_Inicio")), n("2026-02-01"));
        // No separate lines were passed, so they are taken from the numbered names in the row.
        QCOMPARE(lineTexts(values.lines), QStringList{n("Linha=1;Referencia=A")});

        // A start of duplicates of its own stays when the date moves, unless the row gives one.
        values.setField(n("Duplicata_Inicio"), n("2026-03-01"));
        DocumentForm::applyServerValues(values, {{n("Data"), n("2026-04-01")}, {n("Numero"), n(" 13 ")}}, {}, false);
        QCOMPARE(values.field(n("Duplicata_Inicio")), n("2026-03-01"));
        QCOMPARE(values.field(n("Documento")), n("13"));
        // Neither the reply nor its row holds a line, and the earlier one is not kept: unlike
        // fields, lines are replaced as a whole.
        QVERIFY(values.lines.isEmpty());
    }

    void newDocumentRecalculatesWithoutServerTotals()
    {
        DocumentFormValues values = DocumentForm::openValues({{n("Estado"), n("Novo")}}, true, kToday);
        QCOMPARE(values.field(n("Total")), n("0,00"));
        const Row row{{n("Quantidade_1"), n("2")}, {n("Preco_1"), n("10")}, {n("Taxa_IVA_1"), n("23")}};
        // The row brings line amounts but no totals, so they are worked out: 2 times 10 is 20, and
        // 23 percent tax adds 4,60. The line itself gets its total as well.
        DocumentForm::applyServerValues(values, row, {}, true);
        QCOMPARE(values.field(n("Total")), n("24,60"));
        QCOMPARE(values.lines.first().value(n("Total_Linha")), n("24,60"));
    }

    void valuesAndSaveMapGolden()
    {
        // Mixes main and alternative names, blanks and both decimal signs on purpose, so that the
        // stored map covers the renaming and the number handling together.
        DocumentFormValues values = DocumentForm::openValues(
            {{n("Documento"), n("77")}, {n("Tipo_Documento"), n("FT")}, {n("Serie"), n("E")},
             {n("Data_Documento"), n("2026-12-01")}, {n("Vencimento"), n("2026-12-31")}, {n("Entidade"), n("C0001")},
             {n("Nome"), n(" Ana Martins ")}, {n("Codigo_Morada"), n("1")}, {n("Referencia_Externa"), n("PO-9")},
             {n("DescontoGeral1"), n("5,5")}, {n("Desconto_Geral2"), n("0,25")}, {n("Peso_Liquido"), n("1,5")},
             {n("Peso_Bruto"), n("1,25")}, {n("Volumes"), n("2")}, {n("Valor_Total"), n("24.60")}},
            false, kToday);
        values.lines = {{{n("Linha"), n("1")}, {n("Referencia"), n(" A ")}, {n("Quantidade"), n("2")}},
                        {{n("Linha"), n("2")}, {n("Referencia"), n("B")}, {n("Preco"), n("1,5")}}};
        QStringList written;
        for (const Row::Entry &entry : DocumentForm::saveMap(values)) {
            written << entry.first + u'=' + entry.second;
        }
        // The expected map is a UTF-8 text with one name=value pair per line. Order counts, so
        // adding, renaming or moving a field means changing that text as well. A field without a
        // value still gives "name=", so skipping empty parts drops only blank lines such as the
        // one after the last line break.
        QFile golden(QFINDTESTDATA(QStringLiteral("screens/documents/golden/document_save_map.txt")));
        QVERIFY(golden.open(QIODevice::ReadOnly | QIODevice::Text));
        QCOMPARE(written, QString::fromUtf8(golden.readAll()).split(u'\n', Qt::SkipEmptyParts));

        const Row header = DocumentForm::values(values);
        // The 113 entries are the 107 editor fields in their own order, followed by six more under
        // alternative names.
        QCOMPARE(header.size(), 113);
        QCOMPARE(header.keys().mid(0, 107), DocumentForm::fieldNames());
        QCOMPARE(header.keys().mid(107), QStringList({n("Tipo_Documento"), n("Data_Documento"), n("Codigo_Morada"),
                                                      n("Referencia_Externa"), n("Desconto_Geral1"), n("Desconto_Geral2")}));

        const Row empty = DocumentForm::saveMap(DocumentForm::openValues({}, false, kToday));
        // Without lines the save map is the header plus a line count of "0", which makes 114
        // entries; the count is sent even when there is nothing to count.
        QCOMPARE(empty.value(n("Total_Linhas")), n("0"));
        QCOMPARE(empty.size(), 114);
    }

    void documentActionMap()
    {
        DocumentFormValues values = DocumentForm::openValues({{n("Documento"), n("5")}, {n("Motivo"), n("x")}}, false, kToday);
        // Gives the document a line, so that the check for Linha_1 below can show that lines are
        // left out of an action.
        values.lines = {{{n("Linha"), n("1")}}};
        const Row cancel = DocumentForm::documentActionMap(values, n("5"), n("Engano"));
        QCOMPARE(cancel.size(), 113);
        // The reason passed in replaces the one the document holds; without that argument the
        // document's own "x" is sent.
        QCOMPARE(cancel.value(n("Motivo")), n("Engano"));
        QVERIFY(!cancel.contains(n("Linha_1")));
        QCOMPARE(DocumentForm::documentActionMap(values, n("6")).value(n("Motivo")), n("x"));
        // The number passed in wins over the 5 held by the values.
        QCOMPARE(DocumentForm::documentActionMap(values, n("6")).value(n("Documento")), n("6"));
    }
};

QTEST_MAIN(TestDocumentFormValues)
#include "tst_document_form_values.moc"
