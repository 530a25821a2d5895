#include "repair/records/kanban_kept_writes.h"

#include "repair/records/kanban_service.h"

WriteOutbox KanbanKeptWrites::outbox(const KanbanService &client)
{
    return WriteOutbox(client.outboxOwner());
}

QString KanbanKeptWrites::cardRecord(const QString &card, const QString &operation, const QString &comId)
{
    const QString record = QStringLiteral("Card/") + card;
    static const QStringList ofTheCard{QStringLiteral("Create"), QStringLiteral("Move"), QStringLiteral("Save"),
                                       QStringLiteral("Wait"), QStringLiteral("Delete")};
    if (ofTheCard.contains(operation)) {
        return record;
    }
    if (operation == u"Maps.Save") {
        return record + QStringLiteral("/Map");
    }
    return record + QLatin1Char('/') + operation + QLatin1Char('/') + comId;
}

void KanbanKeptWrites::keep(const KanbanService &client, const QString &record, const QString &operation,
                            const QString &query, const QuenzorActionId &id, const QString &comId, const Row &fields)
{
    const WriteOutbox kept = outbox(client);
    if (id.held() && id.current() == comId) {
        kept.keep({record, operation, comId, OutboxWrite::officeRequest(query, fields), QStringLiteral(""), 0});
    } else {
        kept.settle(comId);
    }
}

QCoro::Task<bool> KanbanKeptWrites::resend(std::shared_ptr<KanbanService> client, QStringList operations,
                                           QString recordPrefix)
{
    const WriteOutbox kept = outbox(*client);
    bool answered = false;
    for (const OutboxWrite &write : kept.all()) {
        const bool ofRecord = recordPrefix.endsWith(QLatin1Char('/'))
            ? write.record.startsWith(recordPrefix)
            : write.record == recordPrefix || write.record.startsWith(recordPrefix + QLatin1Char('/'));
        if (!operations.contains(write.action) || !ofRecord) {
            continue;
        }
        const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(write.request);
        bool settled = true;
        if (request) {
            try {
                co_await client->write(write.action, request->query, request->fields, write.comId);
                answered = true;
            } catch (const std::exception &e) {
                settled = !QuenzorActionId::mayHaveBeenApplied(e);
            }
        }
        if (settled) {
            kept.settle(write.comId);
        }
    }
    co_return answered;
}
