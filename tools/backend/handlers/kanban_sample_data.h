#pragma once

// The card board's sample data: for company "x" the repair shop's template "Oficina" (five
// boards and a dozen repairs) and a small warranty template, and one more sign-in user of
// "x"; "LOJA2" has no template. Card dates are day offsets from the database's creation day.

#include <QDate>
#include <QSqlDatabase>

namespace KanbanSampleData {
void seed(QSqlDatabase &db, const QDate &createdOn);
// Makes `count` more cards on company "x"'s "Oficina" boards, started within the month before
// `today`, for trying the board with many cards. Their ids are fixed: seeding again adds none.
// False when the database refused them.
bool seedCards(QSqlDatabase &db, int count, const QDate &today);
}
