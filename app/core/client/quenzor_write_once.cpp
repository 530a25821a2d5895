#include "core/client/quenzor_write_once.h"

#include "core/client/quenzor_service.h"

QCoro::Task<Rows> QuenzorWriteOnce::execute(QuenzorService *service, QuenzorSession session,
                                            std::shared_ptr<QuenzorActionId> id, Write write)
{
    Rows rows;
    for (bool again = true; again;) {
        const QString comId = id->forFields(write.action + QLatin1Char(' ') + write.query + QLatin1Char(' ') + write.target, write.fields);
        again = write.byKey && id->edited();
        try {
            rows = co_await service->execute(session, write.action, write.query, 0, write.fields, false, comId);
        } catch (const std::exception &failure) {
            id->settle(failure, comId);
            throw;
        }
        id->confirm(comId);
    }
    co_return rows;
}
