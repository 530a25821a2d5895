#pragma once

#include "core/client/quenzor_session.h"
#include "core/client/write_outbox.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QuenzorService;

// What the answer to a kept change of an appointment, sent again under its own id, says.
struct APP_EXPORT AgendaKeptChange
{
    enum class Outcome
    {
        none,      // nothing kept for it
        applied,   // answered applied: settled, the form shows the record
        overtaken, // refused in words (changed since by someone else): settled, the form shows the record
        kept,      // no answer: kept, the form shows what was sent, "Gravar" sends it again
    };
    Outcome outcome = Outcome::none;
    // The appointment as read after the answer, only to show it (empty when the read failed).
    std::optional<Row> record;
    // The kept change, as it went.
    std::optional<OutboxWrite> write;
    QString sentence;
};

namespace AgendaKeptSave {
// Sends the change of appointment `id` kept in `outbox`, if any, again under its id, settles it
// by the answer and reads the appointment to show it.
APP_EXPORT QCoro::Task<AgendaKeptChange> decide(QuenzorService *service, QuenzorSession session, WriteOutbox outbox,
                                                QString id, Rows lookups);
// "Nome enviado "Rui", guardado "Rita"" for each field the change holds otherwise than `record`.
APP_EXPORT QString sentBeside(const Row &sent, const Row &record, const Rows &lookups);
} // namespace AgendaKeptSave
