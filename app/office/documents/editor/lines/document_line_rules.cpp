/*
 * Turns a document line, held as a Row of texts, into what the editor checks, sends or keeps. The
 * functions hold no state of their own; what they change is the DocumentFormValues they are given
 * or a Row they return. A typed line starts in creatorLine, is judged by lineError and becomes
 * request fields in lineFields, or joins the form's own lines in storeLocally. lineFields rewrites
 * amounts without judging them, so the check has to come first. Products take another path:
 * pickerRow dresses them for display and fillFromProduct copies the picked one into the creator.
 */
#include "office/documents/editor/lines/document_line_rules.h"

#include "core/numbers/office_number.h"
#include "office/documents/editor/lines/document_decimal_rule.h"

#include <QRegularExpression>

#include <algorithm>
#include <tuple>

namespace {
// Plain ASCII names only: read as Latin-1, the UTF-8 bytes of an accented letter would come out as
// two wrong characters, which is why accented texts here use QStringLiteral.
QString ruleKey(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

// The first of `keys` the row holds (even blank), else empty.
QString heldValue(const Row &row, std::initializer_list<const char *> keys)
{
    // The order of the keys is their priority, and presence decides: a blank "Preco" ends the
    // search before a filled "Preco_Venda".
    for (const char *key : keys) {
        if (row.contains(ruleKey(key))) {
            return row.value(ruleKey(key));
        }
    }
    return {};
}

// "TRUE" and "True" count as well; the text is not trimmed, so " 1" does not.
bool isTrueFlag(const QString &text)
{
    return text == u"1" || text.toLower() == u"true";
}
} // namespace

namespace DocumentLineRules {

Row creatorLine(const DocumentFormValues &values)
{
    const auto text = [&values](const char *field) { return values.field(ruleKey(field)).trimmed(); };
    // Just a blank quantity becomes "1"; any other text, even a wrong one, is passed on for
    // lineFieldErrors to judge.
    const QString quantity = text("LinhaQuantidade");
    return Row{{ruleKey("Referencia"), text("LinhaProduto")},
               {ruleKey("Descricao"), text("LinhaDescricao")},
               {ruleKey("Quantidade"), quantity.isEmpty() ? ruleKey("1") : quantity},
               {ruleKey("Preco"), text("LinhaPreco")},
               {ruleKey("Desconto"), text("LinhaDesconto")},
               {ruleKey("IVA"), text("LinhaIVA")}};
}

QStringList creatorFields()
{
    return {ruleKey("LinhaEAN"),   ruleKey("LinhaProduto"),  ruleKey("LinhaDescricao"), ruleKey("LinhaQuantidade"),
            ruleKey("LinhaPreco"), ruleKey("LinhaDesconto"), ruleKey("LinhaIVA")};
}

void clearCreator(DocumentFormValues &values)
{
    for (const QString &field : creatorFields()) {
        values.setField(field, QString());
    }
    // Has to follow the loop, which blanks the quantity along with the other creator fields.
    values.setField(ruleKey("LinhaQuantidade"), ruleKey("1"));
}

QList<std::pair<QString, QString>> lineFieldErrors(const Row &line)
{
    if (line.value(ruleKey("Referencia")).trimmed().isEmpty()) {
        return {{ruleKey("Referencia"), QStringLiteral("Selecione um produto/serviço.")}};
    }
    // Every amount that is wrong at once, each under the label the clerk sees.
    const std::tuple<const char *, QString, DocumentDecimalRule> amounts[] = {
        {"Quantidade", QStringLiteral("Quantidade"), DocumentDecimalRule::quantity()},
        {"Preco", QStringLiteral("Preço"), DocumentDecimalRule::price()},
        {"Desconto", QStringLiteral("Desconto"), DocumentDecimalRule::discount()},
    };
    QList<std::pair<QString, QString>> wrong;
    for (const auto &[field, label, rule] : amounts) {
        const QString name = ruleKey(field);
        // Keeps a field the line lacks (no value) apart from one it holds blank, so that
        // documentDecimalError can tell the two cases.
        const std::optional<QString> value = line.contains(name) ? std::optional<QString>(line.value(name)) : std::nullopt;
        if (const std::optional<QString> message = documentDecimalError(value, rule)) {
            wrong.append({name, label + QStringLiteral(": ") + *message});
        }
    }
    return wrong;
}

// Joins all refused amounts into one text, a sentence per line. The identifier is looked at once
// the fields pass, and just for a change, since a new line has none yet.
std::optional<QString> lineError(const Row &line, bool create)
{
    const QList<std::pair<QString, QString>> wrong = lineFieldErrors(line);
    if (!wrong.isEmpty()) {
        QStringList sentences;
        for (const auto &entry : wrong) {
            sentences.append(entry.second);
        }
        return sentences.join(QLatin1Char('\n'));
    }
    if (!create && line.value(ruleKey("Numero_Linha_Documento")).trimmed().isEmpty()) {
        return QStringLiteral("Não é possível alterar: falta o identificador Numero_Linha_Documento.");
    }
    return std::nullopt;
}

Row lineFields(const QString &number, const Row &line, bool create)
{
    const QString identifierKey = ruleKey("Numero_Linha_Documento");
    Row fields{{ruleKey("Documento"), number}};
    if (!create) {
        fields.insert(identifierKey, line.value(identifierKey).trimmed());
    }
    for (const Row::Entry &entry : line) {
        fields.insert(entry.first, entry.second);
    }
    // Comes after the copy of the line, which brings the amounts as typed: "22,50" is written here
    // as "22.50".
    for (const char *amount : {"Quantidade", "Preco", "Desconto"}) {
        const QString name = ruleKey(amount);
        fields.insert(name, line.value(name).trimmed().replace(QLatin1Char(','), QLatin1Char('.')));
    }
    // Removed last because the copy above may have brought these fields along from `line`.
    if (create) {
        fields.remove(identifierKey);
    } else {
        fields.remove(ruleKey("Lote"));
        fields.remove(ruleKey("Total_Linha"));
    }
    return fields;
}

// Unlike in lineFields, amounts are not rewritten: a "22,50" in the line keeps its comma.
Row deleteFields(const QString &number, const QString &identifier, const Row &line)
{
    Row fields{{ruleKey("Documento"), number}, {ruleKey("Numero_Linha_Documento"), identifier}};
    for (const Row::Entry &entry : line) {
        fields.insert(entry.first, entry.second);
    }
    return fields;
}

// One such row is enough, whatever the others hold; an empty reply is not a confirmation.
bool createConfirmed(const Rows &reply)
{
    return std::any_of(reply.cbegin(), reply.cend(), [](const Row &row) {
        return row.contains(ruleKey("Numero_Linha_Documento"))
            && OfficeNumber::isPositiveDocumentNumber(row.value(ruleKey("Numero_Linha_Documento")));
    });
}

// The code is trimmed and upper-cased before the lookup, so `rates` must have upper-case keys: "
// nor " finds "NOR". With an unknown code the line keeps the "Taxa_IVA" it came with.
Row withVatRate(Row line, const QHash<QString, QString> &rates)
{
    const auto rate = rates.constFind(line.value(ruleKey("IVA")).trimmed().toUpper());
    if (rate != rates.cend()) {
        line.insert(ruleKey("Taxa_IVA"), *rate);
    }
    return line;
}

void storeLocally(DocumentFormValues &values, const Row &line, bool create)
{
    const QString numberKey = ruleKey("Linha");
    const QString number = line.value(numberKey).trimmed();
    // A blank number would match a held line that has none, so the branch below tests for blank
    // before it trusts this match.
    const auto same = std::find_if(values.lines.begin(), values.lines.end(),
                                   [&](const Row &held) { return held.value(numberKey) == number; });
    if (create || number.isEmpty() || same == values.lines.end()) {
        Row added = line;
        // With three lines held, a line without a number becomes "4".
        added.insert(numberKey, number.isEmpty() ? QString::number(values.lines.size() + 1) : number);
        values.lines.append(added);
    } else {
        *same = line;
    }
    // Needed after both branches, since an added line and a replaced one can each change the
    // totals.
    DocumentForm::recalculateTotals(values);
}

// Quantity, discount and EAN are left as they stand in the creator.
void fillFromProduct(DocumentFormValues &values, const Row &product, const QList<LookupValue> &vatCodes)
{
    values.setField(ruleKey("LinhaProduto"), heldValue(product, {"Referencia", "Codigo"}));
    values.setField(ruleKey("LinhaDescricao"), heldValue(product, {"Descricao", "Nome"}));
    // As the clerk writes a price (22,50), every decimal the article carries kept; it goes back
    // with a point like a typed one.
    const QString price = heldValue(product, {"Preco", "Preco_Venda", "Valor"});
    // Trailing zeros go, but at least two decimals stay: "22.5000" leaves the fraction "5" and is
    // written with two decimals, while "1.2345" keeps all four. A price that does not parse is put
    // in as it came, trimmed, so the clerk still sees it.
    const std::optional<OfficeNumber::Decimal> exact = OfficeNumber::parsePoint(price);
    QString fraction = exact ? exact->fraction : QString();
    while (fraction.endsWith(QLatin1Char('0'))) {
        fraction.chop(1);
    }
    values.setField(ruleKey("LinhaPreco"), exact ? OfficeNumber::formatPlain(*exact, int(qMax<qsizetype>(2, fraction.size())))
                                                 : price.trimmed());
    // Blank fields are passed over here, unlike in heldValue, so an empty "Codigo_Iva_Empresa"
    // does not hide a code in "IVA".
    const QString code = product.firstNonBlank(
        {ruleKey("Codigo_Iva_Empresa"), ruleKey("Codigo_IVA_Empresa"), ruleKey("IVA"), ruleKey("Iva")}).trimmed();
    // The comparison is exact, upper and lower case included.
    const bool known = !code.isEmpty()
        && std::any_of(vatCodes.cbegin(), vatCodes.cend(), [&code](const LookupValue &item) { return item.code == code; });
    values.setField(ruleKey("LinhaIVA"), known ? code : QString());
}

Row pickerRow(Row product)
{
    // With `decimals` set the number gets that many places. Without it, the number's own decimals
    // count, less trailing zeros and at most three: "12.500" gets one, "3.000" none, "0.12345"
    // three. Text that is not a number is shown trimmed.
    const auto shown = [](const QString &text, std::optional<int> decimals) {
        const std::optional<OfficeNumber::Decimal> value = OfficeNumber::parsePoint(text);
        if (!value) {
            return text.trimmed();
        }
        int places = decimals.value_or(0);
        if (!decimals) {
            QString fraction = value->fraction;
            while (fraction.endsWith(QLatin1Char('0'))) {
                fraction.chop(1);
            }
            places = int(qMin<qsizetype>(fraction.size(), 3));
        }
        return OfficeNumber::format(*value, places);
    };
    product.insert(ruleKey("Preco_Mostrado"), shown(heldValue(product, {"Preco", "Preco_Venda", "Valor"}), 2));
    product.insert(ruleKey("Existencia_Mostrada"),
                   shown(heldValue(product, {"Existencia", "Stock", "Quantidade_Stock"}), std::nullopt));
    return product;
}

bool descriptionLocked(const Row &line, const Rows &article)
{
    QString service = line.value(ruleKey("Servico"));
    // The line's own "Servico" wins; the article is asked just when the line has none, and its
    // first row holding the field settles it, even with a blank.
    if (service.isEmpty()) {
        for (const Row &row : article) {
            if (row.contains(ruleKey("Servico"))) {
                service = row.value(ruleKey("Servico"));
                break;
            }
        }
    }
    if (isTrueFlag(service)) {
        return false;
    }
    // A service has already returned, so one row with a true "Stock" locks the description:
    // "Servico" "0" with "Stock" "1" gives true. Without article rows the description stays open.
    return std::any_of(article.cbegin(), article.cend(),
                       [](const Row &row) { return isTrueFlag(row.value(ruleKey("Stock"))); });
}

} // namespace DocumentLineRules
