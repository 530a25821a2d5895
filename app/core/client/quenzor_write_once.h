#pragma once

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_session.h"
#include "core/client/write_outbox.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class QuenzorService;

// One write of a user action sent through `execute`, under the id `id` holds for it until the
// back end answers: a retry after a lost reply is applied once. A retry always sends the
// request exactly as it was first sent under that id (the back end refuses an id that comes
// with another request); when the user changed it since, a write by key (`byKey`) then sends
// the change once more under a new id, while any other write keeps what the first try did.
// The id is shared so it outlives a dialog that closes meanwhile; given an outbox, it is kept
// there too, with the request, so it outlives the program.
class APP_EXPORT QuenzorWriteOnce
{
public:
    struct Write
    {
        QString action;
        QString query;
        Row fields;
        bool byKey = false;
        // What the action is about when the query does not say it all.
        QString target = QString();
        // The record it writes, as the outbox names it ("Document/FT A 12"); the action's
        // target when left empty.
        QString record = QString();
    };

    static QCoro::Task<Rows> execute(QuenzorService *service, QuenzorSession session,
                                     std::shared_ptr<QuenzorActionId> id, Write write);
    // The same, with every unanswered try kept in `outbox` (and taken back from it after a
    // restart) until an answer settles it.
    static QCoro::Task<Rows> execute(QuenzorService *service, QuenzorSession session,
                                     std::shared_ptr<QuenzorActionId> id, Write write, WriteOutbox outbox);

    // The outbox of `area`'s writes sent through `service` as `session`'s user and company.
    static WriteOutbox outboxOf(const QString &area, const QuenzorService &service, const QuenzorSession &session);

private:
    static QCoro::Task<Rows> run(QuenzorService *service, QuenzorSession session, std::shared_ptr<QuenzorActionId> id,
                                 Write write, std::optional<WriteOutbox> outbox);
};
