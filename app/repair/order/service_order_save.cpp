/*
 * Sends a repair sheet's save to the back end so that it takes effect once, even when an answer is
 * lost. A send is written to the outbox under its action id, goes out, and is settled there unless
 * its failure leaves open whether it was applied. An entry left open is found again by the
 * repair's record key, either to go out again under the same id or to be laid over a draft as it
 * was sent. The helpers build that key, find the change stamp and word the differences between
 * sent and stored values.
 */
#include "repair/order/service_order_save.h"

#include "core/client/kept_write_rule.h"
#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_service.h"
#include "repair/records/repair_outbox.h"

namespace {

const QString orderSave = QStringLiteral("Order.Save");

WriteOutbox keptOrders(QuenzorService *service, const QuenzorSession &session)
{
    return RepairOutbox::box(QStringLiteral("order"), *service, session);
}

const QString orderStampField = QStringLiteral("Alterado");

// Key of the sheet's outbox entry: repair 4711 gives "Repair/4711/Order". send() stores under it
// and kept() and decideKept() look it up, so with a changed format they would miss saves already
// on disk.
QString orderRecord(const QString &repair)
{
    return QStringLiteral("Repair/") + repair + QStringLiteral("/Order");
}

// The fields a save sends that the sheet reads back as they went (the stamp and the conditions'
// version are the save's own; a blank diagnosis date leaves the stored one).
bool orderComparable(const QString &name, const QString &value)
{
    return name != u"Reparacao" && name != orderStampField && name != u"CondicoesVersao"
        && !(name == u"PrevisaoDiagnostico" && value.trimmed().isEmpty());
}

// Gives the stored value in the form it was sent in: a date read as "2031-04-07T00:00:00" is cut
// to its first ten characters and so equals a sent "2031-04-07".
QString orderReadBack(const QString &name, const Row &record)
{
    const QString value = record.value(name).trimmed();
    return name == u"PrevisaoDiagnostico" ? value.left(10) : value;
}

// "IMEI: enviado "123", guardado "456"" for each field the kept save holds otherwise.
QString orderSentBeside(const Row &sent, const Row &record)
{
    QStringList parts;
    for (const auto &[name, value] : sent) {
        // The field is asked about as a row of its own, so a secret drops that field and not the
        // whole comparison; its value must not reach a sentence on the screen.
        if (!orderComparable(name, value) || RepairOutbox::holdsSecret(Row{{name, value}})) {
            continue;
        }
        const QString now = orderReadBack(name, record);
        const bool tick = name.startsWith(u"Entrada");
        // A tick box is compared by its state and not its text, so two texts that ticked() reads
        // alike are no difference.
        if (tick ? ServiceOrderDraft::ticked(value) == ServiceOrderDraft::ticked(now) : value.trimmed() == now) {
            continue;
        }
        const QString field = name; // a structured binding cannot be captured by every compiler we build with
        const auto shown = [tick, &field](const QString &text) {
            if (tick) {
                return ServiceOrderDraft::ticked(text) ? QStringLiteral("sim") : QStringLiteral("não");
            }
            const QString plain = field == u"PrevisaoDiagnostico" ? ServiceOrderDraft::displayDate(text) : text;
            return QStringLiteral("\"%1\"").arg(plain.trimmed());
        };
        const QString label = ServiceOrderDraft::label(name);
        parts.append(QStringLiteral("%1 enviado %2, guardado %3")
                         .arg(label.isEmpty() ? name : label, shown(value), shown(now)));
    }
    return parts.join(QStringLiteral("; "));
}

QString orderStampOf(const QList<Rows> &sets)
{
    for (const Rows &set : sets) {
        for (const Row &row : set) {
            if (row.contains(orderStampField)) {
                return row.value(orderStampField);
            }
        }
    }
    return QString();
}

} // namespace

std::optional<ServiceOrderSentSave> ServiceOrderSave::kept(QuenzorService *service, const QuenzorSession &session,
                                                           const QString &repair)
{
    const std::optional<OutboxWrite> write = keptOrders(service, session).forRecord(orderSave, orderRecord(repair));
    if (!write) {
        return std::nullopt;
    }
    // The old id goes along: sent again under a new one, the save could be applied twice.
    return ServiceOrderSentSave{repair, RepairOutbox::fieldsOf(*write), write->comId};
}

// Lays the sent fields over the draft and leaves those not sent as they were read. `values` takes
// the stamp too, so send() later compares the sheet under the stamp it went with; `texts` takes
// just the fields the sheet shows, the date in its displayed form.
void ServiceOrderSave::showKept(ServiceOrderDraft &draft, const Row &fields)
{
    for (const auto &[name, value] : fields) {
        draft.values.insert(name, value);
        if (ServiceOrderDraft::fieldNames().contains(name)) {
            draft.texts.insert(name, name == u"PrevisaoDiagnostico" ? ServiceOrderDraft::displayDate(value) : value);
        }
    }
}

namespace {
QCoro::Task<Rows> orderResend(QuenzorService *service, QuenzorSession session, OutboxWrite write)
{
    const QList<Rows> sets = co_await service->kivo(session, orderSave, RepairOutbox::fieldsOf(write), write.comId);
    co_return sets.isEmpty() ? Rows() : sets.constFirst();
}

QCoro::Task<Rows> orderRead(QuenzorService *service, QuenzorSession session, QString repair)
{
    const QString operation = QStringLiteral("Order.Read");
    const Row fields{{QStringLiteral("Reparacao"), repair}};
    const QList<Rows> sets = co_await service->kivo(session, operation, fields);
    for (const Rows &set : sets) {
        for (const Row &row : set) {
            if (row.value(QStringLiteral("Reparacao")) == repair) {
                co_return Rows{row};
            }
        }
    }
    co_return Rows();
}
} // namespace

QCoro::Task<ServiceOrderKeptSave> ServiceOrderSave::decideKept(QuenzorService *service, QuenzorSession session,
                                                               QString repair)
{
    ServiceOrderKeptSave decided;
    const WriteOutbox outbox = keptOrders(service, session);
    const std::optional<OutboxWrite> write = outbox.forRecord(orderSave, orderRecord(repair));
    if (!write) {
        co_return decided;
    }
    // Settled only by the answer to its own id (a repeated id is answered from the back end's
    // store); the sheet is read after it, only to show it.
    KeptWriteRule::Resend resend;
    resend.send = [service, session](OutboxWrite sent) { return orderResend(service, session, sent); };
    resend.show = [service, session, repair](OutboxWrite) { return orderRead(service, session, repair); };
    const KeptWriteRule::Answer answer = co_await KeptWriteRule::settleByItsId(outbox, *write, resend);
    const Row sent = RepairOutbox::fieldsOf(*write);
    if (!answer.record.isEmpty()) {
        decided.record = answer.record.constFirst();
    }
    switch (answer.answer) {
    case KeptWriteAnswer::applied:
        decided.sentence = QStringLiteral("A gravação desta folha que tinha ficado sem resposta ficou feita, uma só "
                                          "vez: a folha mostra o que está guardado agora.");
        break;
    case KeptWriteAnswer::refused: {
        const QString beside = decided.record ? orderSentBeside(sent, *decided.record) : QString();
        decided.refused = true;
        decided.sentence = QStringLiteral("Uma gravação desta folha ficou sem resposta e foi recusada: %1 A folha "
                                          "mostra o que está guardado agora.")
                               .arg(answer.refusedText)
            + (beside.isEmpty() ? QString()
                                : QStringLiteral(" Não foi gravado (%1): escreva-o de novo e guarde, se ainda for "
                                                 "preciso.")
                                      .arg(beside));
        break;
    }
    case KeptWriteAnswer::unanswered:
        // Still kept: the sheet shows it as it went, and "Guardar" sends it again under its id.
        decided.held = ServiceOrderSentSave{repair, sent, write->comId};
        decided.showSent = true;
        // With no record here, the caller keeps the sheet it has already read and lays `held` over
        // it.
        decided.record.reset();
        decided.sentence = QStringLiteral("Uma gravação desta folha continua sem resposta do servidor: a folha "
                                          "mostra-a como foi enviada. Guardar envia-a de novo, sem a repetir.");
        break;
    }
    co_return decided;
}

QCoro::Task<ServiceOrderSaveOutcome> ServiceOrderSave::send(ServiceOrderSaveRequest request)
{
    const WriteOutbox outbox = keptOrders(request.service, request.session);
    if (!request.stamp.isNull()) {
        request.fields.insert(orderStampField, request.stamp);
    }
    QString stamp;
    // An unanswered save goes again exactly as it went; the sheet as edited since follows it.
    const bool held = request.held && request.held->repair == request.repair;
    ServiceOrderSentSave sending =
        held ? *request.held : ServiceOrderSentSave{request.repair, request.fields, QuenzorActionId::make()};
    // Compared after the stamp was put in, as the held fields may carry theirs: an untouched sheet
    // is equal, and the held save goes out alone.
    bool edited = held && !(sending.fields == request.fields);
    // Runs once or twice: with a held save and later edits, first the held one goes, then the
    // edits with `edited` turned off.
    for (;;) {
        // Kept before it goes, unless it carries the device's password or PIN: those never
        // lie on disk in clear, so such a save is held only while this sheet is open.
        const QString notKept = RepairOutbox::keep(
            outbox, OutboxWrite{orderRecord(sending.repair), orderSave, sending.comId, {}, {}, 0}, sending.fields);
        std::exception_ptr failure;
        try {
            const QList<Rows> answer =
                co_await request.service->kivo(request.session, orderSave, sending.fields, sending.comId);
            stamp = orderStampOf(answer);
        } catch (...) {
            failure = std::current_exception();
        }
        const bool unanswered = failure && QuenzorActionId::mayHaveBeenApplied(failure);
        // A failure that rules out that the save was applied settles the entry as an answer does;
        // otherwise it stays for a resend.
        if (!unanswered) {
            outbox.settle(sending.comId);
        }
        // Tested after the settling, so a closed screen does not leave an answered save open in
        // the outbox. Edits still to follow are not sent then.
        if (!request.screen) {
            co_return ServiceOrderSaveOutcome{};
        }
        if (failure) {
            co_return ServiceOrderSaveOutcome{failure, unanswered, sending, edited, notKept, QString()};
        }
        if (request.answered) {
            request.answered();
        }
        if (!edited) {
            co_return ServiceOrderSaveOutcome{{}, false, std::nullopt, false, QString(), stamp};
        }
        // The sheet as edited since is a change of what the held save left.
        if (!stamp.isNull() && request.fields.contains(orderStampField)) {
            // The held save moved the stamp on: read as A and answered with B, the edits must go
            // with B, or they would be refused as made over an older sheet.
            request.fields.insert(orderStampField, stamp);
        }
        // A new id, since the back end would answer the held save's id from its store without
        // applying the edits.
        sending = ServiceOrderSentSave{request.repair, request.fields, QuenzorActionId::make()};
        edited = false;
    }
}
