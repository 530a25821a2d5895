#pragma once

#include <QString>

class HandlerContext;
class HandlerRegistry;

// The writes of a card's tabs (users, notes, files, address, links), the files served back,
// and what a user may do on a card; registered by the card handlers after their tables.
void registerKanbanTabHandlers(HandlerRegistry &registry);
// Where the stored file `file` is served, as the client reached this back end; empty when the
// request named no plain host.
QString kanbanFileAddress(const HandlerContext &context, const QString &file);
// Whether the signed-in user may use `right` (a permission name such as "Note.Insert") on `card`:
// whoever created the card may do everything, anyone else may only look.
bool kanbanMay(HandlerContext &context, const QString &card, const QString &right);
// Refuses the request, with `what` the user may not do in words, unless kanbanMay allows it.
void kanbanRequire(HandlerContext &context, const QString &card, const QString &right, const QString &what);
