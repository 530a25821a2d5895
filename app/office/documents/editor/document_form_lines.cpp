// Lines and totals of the editor's document.
#include "office/documents/editor/document_form_values.h"

#include "core/numbers/exact_decimal.h"
#include "core/numbers/office_number.h"

#include <QMap>
#include <QRegularExpression>

#include <map>

namespace {
QString lineKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// The first of `names` the row holds, even blank, else empty; untrimmed.
QString lineFirstHeld(const Row &row, std::initializer_list<const char *> names)
{
    for (const char *n : names) {
        if (row.contains(lineKey(n))) {
            return row.value(lineKey(n));
        }
    }
    return {};
}

ExactDecimal lineNumber(const QString &text)
{
    return OfficeNumber::editorNumber(text);
}

// A value in linePercent as a fraction: 23 -> 0.23, without rounding.
ExactDecimal linePercent(const ExactDecimal &value)
{
    return ExactDecimal(value.units(), value.scale() + 2);
}

// The text is not trimmed, and any word other than true, in whatever case, counts as false.
bool lineIsTrue(const QString &text)
{
    const QString lower = text.toLower();
    return lower == u"1" || lower == u"true";
}

const QStringList &lineEmbeddedNames()
{
    static const QStringList names = QStringLiteral(
                                         "Linha Referencia Descricao Quantidade Unidade Preco Desconto IVA Armazem Lote "
                                         "Observacoes Total_Linha Taxa_IVA")
                                         .split(QLatin1Char(' '));
    return names;
}
} // namespace

namespace DocumentForm {

// Reads lines from a single row in one of two shapes. Columns ending in a number are grouped by
// it: Referencia_1, Preco_1 and Referencia_3 give two lines, numbered 1 and 3. Only when there is
// no such column can the row's plain fields form one line, and then only if a line number is
// filled in.
Rows extractLines(const Row &row)
{
    // The pattern is anchored at both ends, so a column with extra words around a line field's
    // name is not taken for one. Preco_2 and Preco.2 mean the same line.
    static const QRegularExpression numbered(QStringLiteral(
        "^(Linha|Referencia|Descricao|Quantidade|Unidade|Preco|Desconto|IVA|Armazem|Lote|Observacoes|Total_Linha|"
        "Taxa_IVA)[_.]([0-9]+)$"));
    QMap<int, Row> collected;
    for (const Row::Entry &entry : row) {
        const QRegularExpressionMatch match = numbered.match(entry.first);
        if (!match.hasMatch()) {
            continue;
        }
        bool ok = false;
        const int position = match.captured(2).toInt(&ok);
        // Position 0 and numbers too large for an int are dropped together with their values.
        if (ok && position >= 1) {
            collected[position].insert(match.captured(1), entry.second);
        }
    }
    Rows lines;
    if (!collected.isEmpty()) {
        for (auto it = collected.cbegin(); it != collected.cend(); ++it) {
            // Linha is put in first so that it leads the line; the number from the column names
            // stands in when the group has no Linha of its own.
            Row line{{lineKey("Linha"), it.value().value(lineKey("Linha"), QString::number(it.key()))}};
            for (const Row::Entry &entry : it.value()) {
                line.insert(entry.first, entry.second);
            }
            lines.append(line);
        }
        return lines;
    }
    // "Referencia" alone is the document's external reference, a header field: never a line.
    if (row.firstNonBlank({lineKey("Numero_Linha_Documento"), lineKey("Numero_Linha"), lineKey("Linha")}).isEmpty()) {
        return lines;
    }
    // The number leads, as in the numbered lines, whatever order the row gave its fields in.
    Row line{{lineKey("Linha"), row.value(lineKey("Linha"), lineKey("1"))}};
    for (const QString &field : lineEmbeddedNames()) {
        const QString value = row.value(field).trimmed();
        // Blank fields are left out, and Linha is skipped because it is already in the line.
        if (!value.isEmpty() && field != lineKey("Linha")) {
            line.insert(field, value);
        }
    }
    lines.append(line);
    return lines;
}

// Brings a line of the server to the editor's names. Names outside the table are dropped. The
// editor's IVA is the VAT code, read from Codigo_Iva_Empresa, while a server column called IVA can
// only supply the rate, Taxa_IVA.
Row normaliseServerLine(const Row &line)
{
    // Each line field and the names it is read from, the first the row holds winning.
    static const QList<std::pair<QString, QStringList>> sources = [] {
        const std::initializer_list<std::initializer_list<const char *>> table{
            {"Linha", "Linha", "Numero_Linha", "Numero_Linha_Documento"},
            {"Numero_Linha_Documento", "Numero_Linha_Documento"},
            {"Tipo", "Tipo", "Tipo_Linha"},
            {"Servico", "Servico"},
            {"Referencia", "Referencia"},
            {"Descricao", "Descricao"},
            {"Quantidade", "Quantidade"},
            {"Unidade", "Unidade"},
            {"Preco", "Preco"},
            {"Desconto", "Desconto", "Desconto1"},
            {"IVA", "Codigo_Iva_Empresa", "Codigo_IVA_Empresa"},
            {"Taxa_IVA", "Taxa_IVA", "Taxa", "Iva", "IVA"},
            {"Armazem", "Armazem"},
            {"Lote", "Lote"},
            {"Observacoes", "Observacoes", "Informacao_Adicional"},
            {"Total_Linha", "Total_Linha", "Valor_Total_Linha", "Valor_Total"},
            {"Valor_Total", "Valor_Total"},
            {"Valor_Impostos", "Valor_Impostos"},
        };
        QList<std::pair<QString, QStringList>> out;
        for (const auto &entry : table) {
            QStringList from;
            // The first name of each entry is the target and the search starts at the second,
            // which is why a field that keeps its name is listed twice.
            for (auto it = entry.begin() + 1; it != entry.end(); ++it) {
                from.append(lineKey(*it));
            }
            out.append({lineKey(*entry.begin()), from});
        }
        return out;
    }();
    Row out;
    for (const auto &[field, from] : sources) {
        QString value;
        for (const QString &source : from) {
            // A held but blank source ends the search too: a blank Desconto hides a filled
            // Desconto1.
            if (line.contains(source)) {
                value = line.value(source);
                break;
            }
        }
        // Every field of the table is inserted, empty when no source was held, so a normalised
        // line has the full set of keys.
        out.insert(field, value);
    }
    return out;
}

void recalculateTotals(DocumentFormValues &values)
{
    static const QString quantityKey = lineKey("Quantidade");
    static const QString priceKey = lineKey("Preco");
    static const QString discountKey = lineKey("Desconto");
    // The first key held wins, even blank. A line from normaliseServerLine() holds Taxa_IVA, so
    // its IVA, which is a code, is not read as a rate.
    static const QStringList rateKeys{lineKey("Taxa_IVA"), lineKey("Iva"), lineKey("IVA")};
    static const QString totalKey = lineKey("Total_Linha");
    const ExactDecimal one(1, 0);
    // Worked out as the back end does, so a document shows the same total before and after
    // its first save: each line's net to the cent, the general discounts in turn on the net
    // of each VAT rate, and that rate's base and VAT rounded to the cent once.
    std::map<ExactDecimal, ExactDecimal> netByRate;
    for (Row &line : values.lines) {
        const ExactDecimal quantity = lineNumber(line.value(quantityKey));
        const ExactDecimal price = lineNumber(line.value(priceKey));
        const ExactDecimal discount = lineNumber(line.value(discountKey));
        QString rate;
        for (const QString &key : rateKeys) {
            if (line.contains(key)) {
                rate = line.value(key);
                break;
            }
        }
        const ExactDecimal rateValue = lineNumber(rate);
        // Quantity 3 at 9.99 with 10 percent off is 29.97 * 0.90 = 26.973, kept as 26.97. At 23
        // percent the tax is 6.2031, kept as 6.20, and the line shows 33.17.
        const ExactDecimal base = ((quantity * price) * (one - linePercent(discount))).rounded(2);
        const ExactDecimal tax = linePercent(rateValue * base).rounded(2);
        line.insert(totalKey, OfficeNumber::editorMoney(base + tax));
        // The line's net goes in already rounded and without its tax, which is worked out again
        // for the whole rate below.
        netByRate[rateValue] = netByRate[rateValue] + base;
    }
    // The second discount applies to what the first left: 10 and 5 percent keep 0.90 * 0.95 =
    // 0.855, not 0.85. They do not touch the line totals, so those can add up to more than the
    // document's total.
    const ExactDecimal kept = (one - linePercent(lineNumber(values.field(lineKey("DescontoGeral1")))))
        * (one - linePercent(lineNumber(values.field(lineKey("DescontoGeral2")))));
    ExactDecimal bases;
    ExactDecimal taxes;
    for (const auto &[rate, net] : netByRate) {
        const ExactDecimal base = (net * kept).rounded(2);
        bases = bases + base;
        // Tax is rounded once for each rate, not by adding up the lines' tax. Two lines of 0.10 at
        // 23 percent show 0.02 tax each, but the document has 0.20 * 0.23 = 0.046, rounded to
        // 0.05.
        taxes = taxes + linePercent(rate * base).rounded(2);
    }
    values.setField(lineKey("Sub_Total"), OfficeNumber::editorMoney(bases));
    values.setField(lineKey("IVA_Total"), OfficeNumber::editorMoney(taxes));
    values.setField(lineKey("Total"), OfficeNumber::editorMoney(bases + taxes));
}

// Merges a server reply into the form. The order matters: the old dates are read before the fields
// are overwritten, the lines are replaced before they are summed, and the state of the document is
// settled last, over whatever the fields brought.
void applyServerValues(DocumentFormValues &values, const Row &row, const Rows &serverLines, bool isNew)
{
    const QString date = values.field(lineKey("Data"));
    const QString start = values.field(lineKey("Duplicata_Inicio"));
    // An instalment start that is empty or equal to the date is taken as following it. With both
    // at 2026-01-10, a reply that moves only Data to 2026-01-12 moves the start too; a start of
    // 2026-02-01 stays.
    const bool startFollowsDate = start.isEmpty() || start == date;
    for (const QString &field : fieldNames()) {
        const QString value = serverValue(row, field);
        // A value missing from the reply leaves what the form already has.
        if (!value.isEmpty()) {
            values.setField(field, value);
        }
    }
    if (startFollowsDate && serverValue(row, lineKey("Duplicata_Inicio")).isEmpty()) {
        values.setField(lineKey("Duplicata_Inicio"), values.field(lineKey("Data")));
    }
    // The first name held decides: a blank Documento hides a filled Numero, and the form's number
    // is then left as it is.
    const QString documentNumber = lineFirstHeld(row, {"Documento", "Numero", "Codigo"}).trimmed();
    if (!documentNumber.isEmpty()) {
        values.setField(lineKey("Documento"), documentNumber);
    }

    // Lines sent apart take precedence over any found in the row. Either way the form's own lines
    // are replaced, even by none.
    if (serverLines.isEmpty()) {
        values.lines = extractLines(row);
    } else {
        values.lines.clear();
        values.lines.reserve(serverLines.size());
        for (const Row &line : serverLines) {
            values.lines.append(normaliseServerLine(line));
        }
    }

    const QStringList headerTotals{lineKey("Valor_Debito"), lineKey("Valor_Credito"), lineKey("Valor_Impostos"),
                                   lineKey("Valor_Total")};
    bool totalsAreZero = true;
    for (const QString &total : headerTotals) {
        totalsAreZero = totalsAreZero && lineNumber(row.value(total)).isZero();
    }
    static const QString lineTotalKey = lineKey("Total_Linha");
    static const QString baseKey = lineKey("Valor_Total");
    static const QString taxKey = lineKey("Valor_Impostos");
    ExactDecimal lineTotals;
    ExactDecimal bases;
    ExactDecimal taxes;
    for (const Row &line : values.lines) {
        lineTotals = lineTotals + lineNumber(line.value(lineTotalKey));
        bases = bases + lineNumber(line.value(baseKey));
        taxes = taxes + lineNumber(line.value(taxKey));
    }
    // The lines stand in for the header's totals only when those are all zero, the lines add up to
    // something, and the document is not closed.
    if (totalsAreZero && !lineTotals.isZero() && !lineIsTrue(row.value(lineKey("Fechado")))) {
        // Only a Debito of exactly 0 makes a credit; a row without that field is treated as a
        // debit. The net then goes to Credito_Total and Sub_Total is set to zero.
        const bool credit = row.contains(lineKey("Debito")) && row.value(lineKey("Debito")) == u"0";
        const ExactDecimal zero;
        values.setField(lineKey("Sub_Total"), OfficeNumber::editorMoney(credit ? zero : bases));
        values.setField(lineKey("Credito_Total"), OfficeNumber::editorMoney(credit ? bases : zero));
        values.setField(lineKey("IVA_Total"), OfficeNumber::editorMoney(taxes));
        values.setField(lineKey("Total"), OfficeNumber::editorMoney(lineTotals));
    }
    // This asks for blank totals, not zero ones: a new document whose reply says 0 is not
    // recalculated. When it does run, it overwrites the sums set just above, along with each
    // line's total.
    if (isNew && row.firstNonBlank(headerTotals).isEmpty()) {
        recalculateTotals(values);
    }
    fillDuplicateValue(values);

    // A document both cancelled and closed shows as cancelled. With neither flag, Estado keeps
    // what it had.
    if (lineIsTrue(row.value(lineKey("Anulado")))) {
        values.setField(lineKey("Estado"), lineKey("Anulado"));
    } else if (lineIsTrue(row.value(lineKey("Fechado")))) {
        values.setField(lineKey("Estado"), lineKey("Fechado"));
    }
}

} // namespace DocumentForm
