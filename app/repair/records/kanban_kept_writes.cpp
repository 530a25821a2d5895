#include "repair/records/kanban_kept_writes.h"

#include "core/client/office_pending_writes.h"
#include "repair/records/kanban_service.h"

void KanbanKeptWrites::keep(const KanbanService &client, const QString &key, const QString &operation,
                            const QString &query, const QuenzorActionId &id, const QString &comId, const Row &fields)
{
    OfficePendingWrites kept(client.pendingScope());
    if (id.held() && id.current() == comId) {
        kept.put({key, -1, comId, id.target(), id.content(), operation, query, fields});
    } else {
        kept.remove(key, comId);
    }
}

QCoro::Task<bool> KanbanKeptWrites::resend(std::shared_ptr<KanbanService> client, QString prefix)
{
    OfficePendingWrites kept(client->pendingScope());
    co_await kept.load();
    bool answered = false;
    for (const OfficePendingWrites::Write &write : kept.all()) {
        if (!write.key.startsWith(prefix)) {
            continue;
        }
        bool settled = true;
        try {
            co_await client->write(write.action, write.query, write.fields, write.comId);
            answered = true;
        } catch (const std::exception &e) {
            settled = !QuenzorActionId::mayHaveBeenApplied(e);
        }
        if (settled) {
            kept.remove(write.key, write.comId);
        }
    }
    co_return answered;
}
