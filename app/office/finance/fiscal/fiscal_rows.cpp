/*
 * Reads the fields of a fiscal row, with fallbacks where a value can come under several names.
 */
#include "office/finance/fiscal/fiscal_rows.h"

QString fiscalDocument(const Row &row)
{
    return row.value(QStringLiteral("Documento")).trimmed();
}

bool fiscalFlag(const QString &value)
{
    const QString flag = value.trimmed().toLower();
    return flag == u"1" || flag == u"true";
}

bool fiscalRejected(const Row &row)
{
    const QString error = row.value(QStringLiteral("Erro"));
    // The test is on the raw text: an "Erro" of "0" or of blanks is not empty, so "_Erro_" is not
    // read.
    return fiscalFlag(error.isEmpty() ? row.value(QStringLiteral("_Erro_")) : error);
}

bool fiscalMailMarked(const Row &row)
{
    for (const QString &field : {QStringLiteral("Email"), QStringLiteral("Column1"), QStringLiteral("Column26")}) {
        if (row.contains(field)) {
            // The first field present decides, even when its value is blank.
            return fiscalFlag(row.value(field));
        }
    }
    return false;
}
