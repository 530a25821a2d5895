/*
 * Turns account movements into rows that carry a running balance, then names the columns and
 * formats the cells that show them. The balance travels as text under the key "Subtotal":
 * currentAccountRows writes it and currentAccountCell reads it back, so rows go through the first
 * before they are shown.
 */
#include "office/finance/account/current_account_rows.h"

#include "core/numbers/office_number.h"

#include <gmpxx.h>

#include <utility>

// Order matters, since each balance builds on the rows before it and every call starts from zero.
// A debit of 100 followed by a credit of 30 takes the sum to 1000000 and then 700000
// ten-thousandths.
QList<Row> currentAccountRows(const QList<Row> &rows)
{
    QList<Row> out;
    out.reserve(rows.size());
    mpz_class balance = 0;
    for (const Row &row : rows) {
        balance += OfficeNumber::accountTenThousandths(row.value(QStringLiteral("Valor_Debito")));
        balance -= OfficeNumber::accountTenThousandths(row.value(QStringLiteral("Valor_Credito")));
        // The balance goes into a copy, so the caller's rows keep what they held.
        Row balanced = row;
        balanced.insert(QStringLiteral("Subtotal"), OfficeNumber::accountBalanceText(balance));
        out.append(std::move(balanced));
    }
    return out;
}

const QList<TableColumn> &currentAccountColumns()
{
    // Built on the first call and kept to the program's end, so the returned reference stays good.
    static const QList<TableColumn> columns{
        TableColumn(QStringLiteral("Data valor"),
                    {QStringLiteral("Data_Movimento"), QStringLiteral("Data"), QStringLiteral("Data_Documento")}, 112),
        TableColumn(QStringLiteral("Data do movimento"), {QStringLiteral("Data")}, 176),
        TableColumn(QStringLiteral("Descrição"), {QStringLiteral("Descricao"), QStringLiteral("Nome")}, std::nullopt, 2),
        TableColumn(QStringLiteral("Débito"), {QStringLiteral("Valor_Debito"), QStringLiteral("Debito"), QStringLiteral("Débito")},
                    100, 1, true),
        TableColumn(QStringLiteral("Crédito"),
                    {QStringLiteral("Valor_Credito"), QStringLiteral("Credito"), QStringLiteral("Crédito")}, 100, 1, true),
        TableColumn(QStringLiteral("Subtotal"), {QStringLiteral("Subtotal")}, 100, 1, true),
    };
    return columns;
}

QString currentAccountCell(const Row &row, const TableColumn &column)
{
    const QString value = firstText(row, column.keys);
    // Text columns leave here, before anything tries to read them as an amount.
    if (!column.numeric) {
        return value;
    }
    // A balance of nothing is still a balance: the account is seen to end at 0,00.
    if (column.keys.contains(QStringLiteral("Subtotal"))) {
        return OfficeNumber::documentSearchAmount(value);
    }
    return OfficeNumber::currentAccountAmount(value);
}
