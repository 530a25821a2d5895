#pragma once

#include "core/client/quenzor_session.h"
#include "core/client/write_outbox.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QList>
#include <QString>

#include <optional>

class QuenzorService;

// The service desk's share of the local outbox: whose writes they are, which record each one
// writes, and which of them may be kept at all.
namespace RepairOutbox {

// The outbox of `area` ("repair", "order", "agenda", "board", "assistant") for this back end,
// company and user.
APP_EXPORT WriteOutbox::Owner owner(const QString &area, const QString &endpoint, const QuenzorSession &session);
APP_EXPORT WriteOutbox box(const QString &area, const QuenzorService &service, const QuenzorSession &session);

// True when the request carries a device password, PIN or unlock code: such a write is never
// kept on disk in clear.
APP_EXPORT bool holdsSecret(const Row &fields);
// What the clerk reads when a write was not kept for that reason.
APP_EXPORT QString secretNotKeptText();

// Keeps the write (request: the office form of `fields`), unless it holds a secret or the outbox
// cannot; the sentence to show when it was not kept, empty when it was.
APP_EXPORT QString keep(const WriteOutbox &box, OutboxWrite write, const Row &fields);

// The fields of a kept request, as they were first sent.
APP_EXPORT Row fieldsOf(const OutboxWrite &write);

// The record a service-desk write of `operation` writes. A create has no record yet: it names
// the new one by `token` (its first request id) under the parent ("Repair/new/<token>",
// "Repair/1014/Part/new/<token>"); a change names its record ("Repair/1014",
// "Repair/1014/Part/3", "Repair/1014/Action/7").
APP_EXPORT QString recordOf(const QString &operation, const Row &fields, const QString &token);
// True for a write that makes a record (or an e-mail, a document) rather than changing one.
APP_EXPORT bool isCreate(const QString &operation);
// The creates of `operation` under the parent of `fields` that an earlier form left
// unanswered, oldest first, leaving out `except` (this form's own); for a section's rows, then
// the changes of its rows that followed such a create.
APP_EXPORT QList<OutboxWrite> earlierCreates(const WriteOutbox &box, const QString &operation, const Row &fields,
                                             const QString &except = QString());

} // namespace RepairOutbox
