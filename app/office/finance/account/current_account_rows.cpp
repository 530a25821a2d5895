#include "office/finance/account/current_account_rows.h"

#include "core/numbers/office_number.h"

#include <gmpxx.h>

#include <utility>

QList<Row> currentAccountRows(const QList<Row> &rows)
{
    QList<Row> out;
    out.reserve(rows.size());
    mpz_class balance = 0;
    for (const Row &row : rows) {
        balance += OfficeNumber::accountTenThousandths(row.value(QStringLiteral("Valor_Debito")));
        balance -= OfficeNumber::accountTenThousandths(row.value(QStringLiteral("Valor_Credito")));
        Row balanced = row;
        balanced.insert(QStringLiteral("Subtotal"), OfficeNumber::accountBalanceText(balance));
        out.append(std::move(balanced));
    }
    return out;
}
