#include "repair/order/service_order_save.h"

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_service.h"
#include "repair/records/repair_outbox.h"

namespace {

const QString orderSave = QStringLiteral("Order.Save");

WriteOutbox keptOrders(QuenzorService *service, const QuenzorSession &session)
{
    return RepairOutbox::box(QStringLiteral("order"), *service, session);
}

QString orderRecord(const QString &repair)
{
    return QStringLiteral("Repair/") + repair + QStringLiteral("/Order");
}

} // namespace

std::optional<ServiceOrderSentSave> ServiceOrderSave::kept(QuenzorService *service, const QuenzorSession &session,
                                                           const QString &repair)
{
    const std::optional<OutboxWrite> write = keptOrders(service, session).forRecord(orderSave, orderRecord(repair));
    if (!write) {
        return std::nullopt;
    }
    return ServiceOrderSentSave{repair, RepairOutbox::fieldsOf(*write), write->comId};
}

void ServiceOrderSave::showKept(ServiceOrderDraft &draft, const Row &fields)
{
    for (const auto &[name, value] : fields) {
        draft.values.insert(name, value);
        if (ServiceOrderDraft::fieldNames().contains(name)) {
            draft.texts.insert(name, name == u"PrevisaoDiagnostico" ? ServiceOrderDraft::displayDate(value) : value);
        }
    }
}

QCoro::Task<ServiceOrderSaveOutcome> ServiceOrderSave::send(ServiceOrderSaveRequest request)
{
    const WriteOutbox outbox = keptOrders(request.service, request.session);
    // An unanswered save goes again exactly as it went; the sheet as edited since follows it.
    const bool held = request.held && request.held->repair == request.repair;
    ServiceOrderSentSave sending =
        held ? *request.held : ServiceOrderSentSave{request.repair, request.fields, QuenzorActionId::make()};
    bool edited = held && !(sending.fields == request.fields);
    for (;;) {
        // Kept before it goes, unless it carries the device's password or PIN: those never
        // lie on disk in clear, so such a save is held only while this sheet is open.
        const QString notKept = RepairOutbox::keep(
            outbox, OutboxWrite{orderRecord(sending.repair), orderSave, sending.comId, {}, {}, 0}, sending.fields);
        std::exception_ptr failure;
        try {
            co_await request.service->kivo(request.session, orderSave, sending.fields, sending.comId);
        } catch (...) {
            failure = std::current_exception();
        }
        const bool unanswered = failure && QuenzorActionId::mayHaveBeenApplied(failure);
        if (!unanswered) {
            outbox.settle(sending.comId);
        }
        if (!request.screen) {
            co_return ServiceOrderSaveOutcome{};
        }
        if (failure) {
            co_return ServiceOrderSaveOutcome{failure, unanswered, sending, edited, notKept};
        }
        if (request.answered) {
            request.answered();
        }
        if (!edited) {
            co_return ServiceOrderSaveOutcome{};
        }
        sending = ServiceOrderSentSave{request.repair, request.fields, QuenzorActionId::make()};
        edited = false;
    }
}
