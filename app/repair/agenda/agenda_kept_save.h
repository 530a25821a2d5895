#pragma once

#include "core/client/quenzor_session.h"
#include "core/client/write_outbox.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QuenzorService;

// What reading an appointment again says about a change of it whose reply was lost.
struct APP_EXPORT AgendaKeptChange
{
    enum class Outcome
    {
        none,      // nothing kept for it
        applied,   // stored: settled, the form shows the record
        offered,   // not stored and nobody changed it since: "Gravar" sends it as itself
        overtaken, // not stored and changed since by someone else: let go, the form shows the record
        kept,      // the read failed: kept, the form shows what was sent
    };
    Outcome outcome = Outcome::none;
    // The appointment as read now (applied, overtaken).
    std::optional<Row> record;
    // The kept change (offered, kept).
    std::optional<OutboxWrite> write;
    QString sentence;
};

namespace AgendaKeptSave {
// Reads appointment `id` again and decides the change of it kept in `outbox`, if any.
APP_EXPORT QCoro::Task<AgendaKeptChange> decide(QuenzorService *service, QuenzorSession session, WriteOutbox outbox,
                                                QString id, Rows lookups);
// "Nome enviado "Rui", guardado "Rita"" for each field the change holds otherwise than `record`.
APP_EXPORT QString sentBeside(const Row &sent, const Row &record, const Rows &lookups);
} // namespace AgendaKeptSave
