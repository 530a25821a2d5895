#pragma once

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_session.h"
#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QCoroTask>
#include <QString>

#include <memory>

class QuenzorService;

// One write of a user action sent through `execute`, under the id `id` holds for it until the
// back end answers: a retry after a lost reply, edited or not, is applied once. A write by key
// (`byKey`) that was retried after edits is sent once more under a new id, since the answer
// may be the first try's. The id is shared so it outlives a dialog that closes meanwhile.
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
    };

    static QCoro::Task<Rows> execute(QuenzorService *service, QuenzorSession session,
                                     std::shared_ptr<QuenzorActionId> id, Write write);
};
