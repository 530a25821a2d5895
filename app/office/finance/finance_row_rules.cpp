/*
 * Decides which finance rows may print: a positive "Documento" is needed and a set "Sistema" rules
 * it out, while a "Sistema" of "sim" does not.
 */
#include "office/finance/finance_row_rules.h"

#include "core/numbers/office_number.h"

bool financeFlag(const QString &value)
{
    const QString flag = value.trimmed().toLower();
    return flag == QLatin1String("1") || flag == QLatin1String("true");
}

bool financeDocumentCanPrint(const Row &row)
{
    return OfficeNumber::isPositiveDocumentNumber(row.value(QStringLiteral("Documento")))
        && !financeFlag(row.value(QStringLiteral("Sistema")));
}
