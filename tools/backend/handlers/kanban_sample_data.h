#pragma once

// The card board's sample data: for company "x" the repair shop's template "Oficina" (five
// boards and a dozen repairs) and a small warranty template, and one more sign-in user of
// "x"; "LOJA2" has no template. Card dates are day offsets from the database's creation day.

#include <QDate>
#include <QSqlDatabase>

namespace KanbanSampleData {
void seed(QSqlDatabase &db, const QDate &createdOn);
}
