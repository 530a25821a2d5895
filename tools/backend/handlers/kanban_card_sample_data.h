#pragma once

// The sample data of the card board's cards: the data fields of each template (every field
// type, a read-only, an object and required ones) copied onto its cards with values from the
// card, and for every sample card its users, notes, a file, history lines, an address and a
// link. Dates are day offsets from the database's creation day.

#include "handler_context.h"

#include <QDate>
#include <QSqlDatabase>

namespace KanbanCardSampleData {
void seed(QSqlDatabase &db, const QDate &createdOn);
// Gives card `card` the data fields of template `templateCode` with their default values.
void addTemplateFields(HandlerContext &context, const QString &card, const QString &templateCode);
void addHistory(HandlerContext &context, const QString &card, const QString &user, const QString &what,
                const QString &when);
} // namespace KanbanCardSampleData
