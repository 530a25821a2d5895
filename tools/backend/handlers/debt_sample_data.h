#pragma once

// The open debts of the sample customers C0002 and C0004: documents, instalments and class
// marks, dated relative to `day` (the day the database was made).

#include <QDate>
#include <QSqlDatabase>

namespace DebtSampleData {

// Needs the stored customers and documents, and the debt tables.
void seed(QSqlDatabase &db, const QDate &day);

} // namespace DebtSampleData
