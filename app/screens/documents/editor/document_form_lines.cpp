// Lines and totals of the editor's document.
#include "screens/documents/editor/document_form_values.h"

#include "services/exact_decimal.h"
#include "services/office_number.h"

#include <QMap>
#include <QRegularExpression>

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
    // Raising the scale by 2 moves the decimal point and leaves the digits alone: 12.5, held as
    // 125 with scale 1, becomes 125 with scale 3, which is 0.125.
    return ExactDecimal(value.units(), value.scale() + 2);
}

// Accepts "1" and "true" in any letter case; other text, including "yes" or a padded " 1", counts
// as false.
bool lineIsTrue(const QString &text)
{
    const QString lower = text.toLower();
    return lower == u"1" || lower == u"true";
}

const QStringList &lineEmbeddedNames()
{
    // The names are split at single spaces, so the space that ends the first literal is needed to
    // keep "Lote" and "Observacoes" apart.
    static const QStringList names = QStringLiteral(
                                         "Linha Referencia Descricao Quantidade Unidade Preco Desconto IVA Armazem Lote "
                                         "Observacoes Total_Linha Taxa_IVA")
                                         .split(QLatin1Char(' '));
    return names;
}
} // namespace

namespace DocumentForm {

Rows extractLines(const Row &row)
{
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
        // Drops position 0 and numbers too large for an int. Leading zeros do not matter:
        // "Preco_02" and "Preco_2" mean the same line.
        if (ok && position >= 1) {
            collected[position].insert(match.captured(1), entry.second);
        }
    }
    Rows lines;
    if (!collected.isEmpty()) {
        for (auto it = collected.cbegin(); it != collected.cend(); ++it) {
            // A line without a "Linha" field of its own takes its position: "Referencia_3" alone
            // gives a line numbered "3".
            Row line{{lineKey("Linha"), it.value().value(lineKey("Linha"), QString::number(it.key()))}};
            for (const Row::Entry &entry : it.value()) {
                line.insert(entry.first, entry.second);
            }
            lines.append(line);
        }
        return lines;
    }
    // A row where all four of these are blank describes no line, so the result is empty rather
    // than one blank line.
    if (row.firstNonBlank({lineKey("Numero_Linha_Documento"), lineKey("Numero_Linha"), lineKey("Linha"), lineKey("Referencia")})
            .isEmpty()) {
        return lines;
    }
    Row line;
    for (const QString &field : lineEmbeddedNames()) {
        const QString value = row.value(field).trimmed();
        if (!value.isEmpty()) {
            line.insert(field, value);
        }
    }
    line.insert(lineKey("Linha"), row.value(lineKey("Linha"), lineKey("1")));
    lines.append(line);
    return lines;
}

// Brings a server line to the editor's field names, with all the keys present even when their
// values are empty. The first name held wins even if it is blank, so later names are not tried
// then. "IVA" takes the company's code, while a server "Iva" or "IVA" goes to "Taxa_IVA":
// Codigo_Iva_Empresa "N" with Iva "23" gives IVA "N" and Taxa_IVA "23".
Row normaliseServerLine(const Row &line)
{
    return Row{
        {lineKey("Linha"), lineFirstHeld(line, {"Linha", "Numero_Linha", "Numero_Linha_Documento"})},
        {lineKey("Numero_Linha_Documento"), lineFirstHeld(line, {"Numero_Linha_Documento"})},
        {lineKey("Tipo"), lineFirstHeld(line, {"Tipo", "Tipo_Linha"})},
        {lineKey("Servico"), lineFirstHeld(line, {"Servico"})},
        {lineKey("Referencia"), lineFirstHeld(line, {"Referencia"})},
        {lineKey("Descricao"), lineFirstHeld(line, {"Descricao"})},
        {lineKey("Quantidade"), lineFirstHeld(line, {"Quantidade"})},
        {lineKey("Unidade"), lineFirstHeld(line, {"Unidade"})},
        {lineKey("Preco"), lineFirstHeld(line, {"Preco"})},
        {lineKey("Desconto"), lineFirstHeld(line, {"Desconto", "Desconto1"})},
        {lineKey("IVA"), lineFirstHeld(line, {"Codigo_Iva_Empresa", "Codigo_IVA_Empresa"})},
        {lineKey("Taxa_IVA"), lineFirstHeld(line, {"Taxa_IVA", "Taxa", "Iva", "IVA"})},
        {lineKey("Armazem"), lineFirstHeld(line, {"Armazem"})},
        {lineKey("Lote"), lineFirstHeld(line, {"Lote"})},
        {lineKey("Observacoes"), lineFirstHeld(line, {"Observacoes", "Informacao_Adicional"})},
        {lineKey("Total_Linha"), lineFirstHeld(line, {"Total_Linha", "Valor_Total_Linha", "Valor_Total"})},
        {lineKey("Valor_Total"), lineFirstHeld(line, {"Valor_Total"})},
        {lineKey("Valor_Impostos"), lineFirstHeld(line, {"Valor_Impostos"})},
    };
}

// Works out each line's total and the three document totals from quantity, price, discount and
// rate. Quantity 2, price 50, discount 10 and rate 23 give a base of 100 * 0.90 = 90, a tax of
// 20.70 and a Total_Linha of 110.70.
void recalculateTotals(DocumentFormValues &values)
{
    ExactDecimal bases;
    ExactDecimal taxes;
    for (Row &line : values.lines) {
        const ExactDecimal quantity = lineNumber(line.value(lineKey("Quantidade"), lineKey("0")));
        const ExactDecimal price = lineNumber(line.value(lineKey("Preco"), lineKey("0")));
        const ExactDecimal discount = lineNumber(line.value(lineKey("Desconto"), lineKey("0")));
        // "Taxa_IVA" goes first because "IVA" may hold a code instead of a rate, as it does in
        // lines from normaliseServerLine.
        const ExactDecimal rate = lineNumber(lineFirstHeld(line, {"Taxa_IVA", "Iva", "IVA"}));
        const ExactDecimal base = (quantity * price) * (ExactDecimal(1, 0) - linePercent(discount));
        const ExactDecimal tax = linePercent(rate * base);
        line.insert(lineKey("Total_Linha"), OfficeNumber::editorMoney(base + tax));
        // The sums add the computed values, not the formatted text, so the formatting of one line
        // does not carry into the document totals.
        bases = bases + base;
        taxes = taxes + tax;
    }
    values.setField(lineKey("Sub_Total"), OfficeNumber::editorMoney(bases));
    values.setField(lineKey("IVA_Total"), OfficeNumber::editorMoney(taxes));
    values.setField(lineKey("Total"), OfficeNumber::editorMoney(bases + taxes));
}

// Merges a server reply into the editor's values: header fields, then lines, then totals, then the
// state. The order matters, because the totals are taken from the new lines and may replace header
// fields set earlier.
void applyServerValues(DocumentFormValues &values, const Row &row, const Rows &serverLines, bool isNew)
{
    const QString date = values.field(lineKey("Data"));
    const QString start = values.field(lineKey("Duplicata_Inicio"));
    // Worked out before the loop below, which may overwrite both fields. An empty start, or one
    // equal to the date, is taken as following the date.
    const bool startFollowsDate = start.isEmpty() || start == date;
    for (const QString &field : fieldNames()) {
        const QString value = serverValue(row, field);
        // A blank server value leaves what the editor already holds.
        if (!value.isEmpty()) {
            values.setField(field, value);
        }
    }
    // The start moves along with a changed date unless the server sent a start of its own; a start
    // that differed from the old date stays.
    if (startFollowsDate && serverValue(row, lineKey("Duplicata_Inicio")).isEmpty()) {
        values.setField(lineKey("Duplicata_Inicio"), values.field(lineKey("Data")));
    }
    const QString documentNumber = lineFirstHeld(row, {"Documento", "Numero", "Codigo"}).trimmed();
    if (!documentNumber.isEmpty()) {
        values.setField(lineKey("Documento"), documentNumber);
    }

    // Separate server lines win over lines embedded in the row. Either way the previous lines are
    // replaced, possibly by none.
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
    ExactDecimal lineTotals;
    ExactDecimal bases;
    ExactDecimal taxes;
    for (const Row &line : values.lines) {
        lineTotals = lineTotals + lineNumber(line.value(lineKey("Total_Linha")));
        bases = bases + lineNumber(line.value(lineKey("Valor_Total")));
        taxes = taxes + lineNumber(line.value(lineKey("Valor_Impostos")));
    }
    // Header totals of zero beside lines that do have totals mean the header was not filled, so
    // the totals come from the lines. A closed document keeps its header as sent.
    if (totalsAreZero && !lineTotals.isZero() && !lineIsTrue(row.value(lineKey("Fechado")))) {
        // Just an exact "0" in "Debito" makes this a credit; a missing field counts as debit. With
        // bases of 90, a credit gets Sub_Total 0 and Credito_Total 90, a debit the reverse.
        const bool credit = row.contains(lineKey("Debito")) && row.value(lineKey("Debito")) == u"0";
        const ExactDecimal zero;
        values.setField(lineKey("Sub_Total"), OfficeNumber::editorMoney(credit ? zero : bases));
        values.setField(lineKey("Credito_Total"), OfficeNumber::editorMoney(credit ? bases : zero));
        values.setField(lineKey("IVA_Total"), OfficeNumber::editorMoney(taxes));
        values.setField(lineKey("Total"), OfficeNumber::editorMoney(lineTotals));
    }
    // Needs blank header totals, not merely zero ones, and a new document. It then also overwrites
    // each line's Total_Linha and the totals set just above.
    if (isNew && row.firstNonBlank(headerTotals).isEmpty()) {
        recalculateTotals(values);
    }
    fillDuplicateValue(values);

    // Cancelled is tested first, so a document both cancelled and closed shows "Anulado". With
    // neither flag, "Estado" keeps its earlier value.
    if (lineIsTrue(row.value(lineKey("Anulado")))) {
        values.setField(lineKey("Estado"), lineKey("Anulado"));
    } else if (lineIsTrue(row.value(lineKey("Fechado")))) {
        values.setField(lineKey("Estado"), lineKey("Fechado"));
    }
}

} // namespace DocumentForm
