// The office's amount, date and finance-row readers: every one takes any text, fails only
// with FormatError, and what it accepts comes back unchanged through its writer.
#include "fuzz_input.h"

#include "core/numbers/office_date.h"
#include "core/numbers/office_number.h"
#include "office/finance/account/current_account_rows.h"
#include "office/finance/debts/debt_selection.h"
#include "office/finance/finance_row_rules.h"
#include "office/finance/search/document_search.h"
#include "platform/errors/format_error.h"

#include <QStringList>

#include <cmath>
#include <optional>

namespace {
// Runs one text through four independent groups of rules: debt and account amounts, document
// numbers, dates, and lists whose rows are cut from the same text. Amounts and dates are checked
// by writing an accepted value and reading it back, lists by comparing the result with the rows
// that went in. FormatError is caught only around the readers that may refuse a text, so one
// thrown anywhere else stops the run.
void debtMoneyRules(const QString &text)
{
    (void)OfficeNumber::isPositiveDocumentNumber(text);
    try {
        const mpz_class cents = OfficeNumber::debtCents(text);
        FuzzInput::require(OfficeNumber::debtCents(OfficeNumber::debtDecimal(cents)) == cents,
                           "accepted cents come back through debtDecimal");
        FuzzInput::require(OfficeNumber::debtCents(OfficeNumber::debtMoney(cents)) == cents,
                           "accepted cents come back through debtMoney");
    } catch (const FormatError &) {
    }
    // In a block of its own, because a text refused as a debt may still be accepted as an account
    // amount.
    try {
        const mpz_class value = OfficeNumber::accountTenThousandths(text);
        FuzzInput::require(OfficeNumber::accountTenThousandths(OfficeNumber::accountBalanceText(value)) == value,
                           "an account amount comes back through its balance text");
    } catch (const FormatError &) {
    }
}

// Takes these readers without a try block: they must give a result for any text, and report a
// missing number through an empty optional or a dash.
void documentNumberRules(const QString &text)
{
    const ExactDecimal number = OfficeNumber::editorNumber(text);
    // Writing keeps two decimals, so the value read back is compared with the rounded number:
    // 2.344 has to return as 2.34, not as itself.
    FuzzInput::require(OfficeNumber::editorNumber(OfficeNumber::editorMoney(number)) == number.rounded(2),
                       "editor money reads back as the rounded number");
    const QString shown = OfficeNumber::documentDisplayPositive(text);
    FuzzInput::require(!shown.startsWith(QLatin1Char('-')), "a positive display has no minus");
    if (const auto value = OfficeNumber::displayNumber(text)) {
        // The sign is dropped as well as the extra decimals, so -3.456 has to read back as 3.46.
        FuzzInput::require(OfficeNumber::displayNumber(shown) == value->abs().rounded(2),
                           "the display reads back as the rounded magnitude");
    } else {
        FuzzInput::require(shown == QStringLiteral("—"), "no number shows a dash");
    }
    // A sort value exactly when the text, commas read as points, is a plain decimal.
    QString pointed = text.trimmed();
    // A comma is only ever a decimal sign here: "1,5" becomes "1.5", while "1,234,5" becomes
    // "1.234.5", which is no plain decimal.
    pointed.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> sortValue = OfficeNumber::sortValue(text);
    FuzzInput::require(sortValue.has_value() == OfficeNumber::parsePoint(pointed).has_value(),
                       "a sort value exactly for the numbers");
    // Not-a-number is let through separately because it never equals itself.
    FuzzInput::require(!sortValue || *sortValue == pointed.toDouble() || std::isnan(*sortValue),
                       "the sort value is the number's");
    for (int decimals = 0; decimals <= 4; ++decimals) {
        FuzzInput::require(!OfficeNumber::decimalCell(text, decimals).isEmpty(), "a cell is never empty");
    }
}

// Text that is no date is skipped; for the rest, the date read must survive being written and read
// again.
void dateRules(const QString &text)
{
    if (const std::optional<QDate> date = OfficeDate::readLenient(text)) {
        FuzzInput::require(date->isValid(), "a read date is valid");
        FuzzInput::require(OfficeDate::readLenient(OfficeDate::write(*date)) == date, "a written date reads back");
        FuzzInput::require(documentSearchInitialDate(*date).size() == 10 || date->year() == 1,
                           "a start date is written whole");
    }
}

// Lines of ";"-separated fields make the rows of the lists.
QList<Row> rowsOf(const QString &text, const QStringList &fields)
{
    QList<Row> rows;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QStringList values = line.split(QLatin1Char(';'));
        Row row;
        // Stops at the shorter list: "5;7" against three names fills two fields and leaves the
        // third absent rather than empty, and surplus values are dropped.
        for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i) {
            row.insert(fields[i], values[i]);
        }
        // An empty line still adds a row, with its first field empty, so the result has at least
        // one row for any text.
        rows.append(row);
    }
    return rows;
}

// Cuts the same text into rows twice under different field names, once as account movements and
// once as debts, and finally takes its first lines as a search query.
void listRules(const QString &text)
{
    const QList<Row> movements = rowsOf(text, {QStringLiteral("Valor_Debito"), QStringLiteral("Valor_Credito"),
                                               QStringLiteral("Subtotal"), QStringLiteral("Anulado"),
                                               QStringLiteral("Interno"), QStringLiteral("Fechado")});
    try {
        const QList<Row> balanced = currentAccountRows(movements);
        FuzzInput::require(balanced.size() == movements.size(), "one balanced row per movement");
        for (qsizetype i = 0; i < balanced.size(); ++i) {
            FuzzInput::require(balanced[i].keys().count(QStringLiteral("Subtotal")) == 1, "one Subtotal per row");
            // The balance replaces a Subtotal already there and adds one where it is absent: a
            // movement of two values comes back with three fields, one of six values still with
            // six.
            FuzzInput::require(balanced[i].size() == movements[i].size() + (movements[i].contains(QStringLiteral("Subtotal")) ? 0 : 1),
                               "a row keeps its other fields");
        }
    } catch (const FormatError &) {
    }
    for (const Row &row : movements) {
        (void)documentSearchStatus(row);
        (void)financeDocumentCanPrint(row);
    }

    const QList<Row> debts = rowsOf(text, {QStringLiteral("Documento"), QStringLiteral("Sistema"),
                                           QStringLiteral("Valor_Divida")});
    try {
        DebtSelection selection(debts);
        // The first row's own debt is the amount shared out, so the text controls both the debts
        // and the sum. Calling first() is valid because rowsOf never returns an empty list.
        selection.distribute(debts.first().value(QStringLiteral("Valor_Divida")));
        for (qsizetype index : selection.selected()) {
            FuzzInput::require(selection.selectable(index), "only selectable rows are chosen");
            const mpz_class &amount = selection.amount(index);
            const mpz_class &debt = selection.limit(index);
            // The amount takes the sign of its debt: a debt of 500 allows 1 to 500, one of -500
            // allows -500 to -1. A debt of zero allows nothing, so such a row must not be chosen.
            FuzzInput::require(sgn(debt) >= 0 ? (amount > 0 && amount <= debt) : (amount < 0 && amount >= debt),
                               "a chosen amount lies within its debt");
        }
    } catch (const FormatError &) {
    }

    const QStringList parts = text.split(QLatin1Char('\n'));
    DocumentSearchQuery query;
    // value() gives an empty string for a line that is not there, so short texts try queries with
    // blank fields.
    query.currency = parts.value(0);
    query.documentType = parts.value(1);
    query.endDate = parts.value(2);
    query.entity = parts.value(3);
    query.documentNumber = parts.value(4);
    query.startDate = parts.value(5);
    try {
        const Row fields = documentSearchFields(query);
        FuzzInput::require(fields.size() == 6, "six search fields");
        // The two dates are compared as text, which follows the calendar only while both are
        // written year first at a fixed width.
        FuzzInput::require(fields.value(QStringLiteral("Inicio")) <= fields.value(QStringLiteral("Fim")),
                           "the search starts before it ends");
    } catch (const FormatError &) {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzInput::text(data, size);
    debtMoneyRules(text);
    documentNumberRules(text);
    dateRules(text);
    listRules(text);
    return 0;
}
