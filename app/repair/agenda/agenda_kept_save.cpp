/*
 * Takes an appointment change that was left without an answer, sends it again under its original
 * id and turns the answer into an outcome and a sentence for the clerk. decide() finds the change
 * in the outbox and hands KeptWriteRule two callbacks, one that sends it and one that reads the
 * appointment back, then maps the answer to what the form should show. When the change was
 * refused, the sentence also lists the fields that differ. Both sides of that comparison first
 * pass through AgendaEditorDraft, so they are compared in the form's own shape and not as raw
 * rows.
 */
#include "repair/agenda/agenda_kept_save.h"

#include "core/client/kept_write_rule.h"
#include "core/client/quenzor_service.h"
#include "core/errors/keyed_error.h"
#include "core/errors/quenzor_exception.h"
#include "platform/errors/state_error.h"
#include "repair/agenda/agenda_editor_draft.h"
#include "repair/records/repair_outbox.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

namespace {

const QString stampField = QStringLiteral("Data");

// Searches the reply for the row whose trimmed Agenda equals `id` and returns that row alone. No
// match throws instead of giving an empty result, so a caller that gets rows has exactly one. `id`
// is compared as given and must arrive without surrounding spaces.
QCoro::Task<Rows> readAppointment(QuenzorService *service, QuenzorSession session, QString id)
{
    const Rows rows = co_await service->query(session, QStringLiteral("Agenda.Read"), id);
    for (const Row &row : rows) {
        if (row.value(QStringLiteral("Agenda")).trimmed() == id) {
            co_return Rows{row};
        }
    }
    throw KeyedError<StateError>(QStringLiteral("agendaNotFound"));
}

// The twelve fields as the form shows them: what was sent against what is stored, alike.
Row shownOf(const Row &record, const Rows &lookups)
{
    return AgendaEditorDraft::initial(record, QDateTime(), lookups).fields();
}

Row sentOf(const Row &fields)
{
    return AgendaEditorDraft::fromFields(fields).fields();
}

// A field missing from the table comes back under its own name, so a difference in it is still
// reported.
QString labelOf(const QString &field)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("Data_Agenda"), QStringLiteral("Data")},
        {QStringLiteral("Hora_Agenda"), QStringLiteral("Hora")},
        {QStringLiteral("Atendente"), QStringLiteral("Atendente")},
        {QStringLiteral("Posicao"), QStringLiteral("Posição")},
        {QStringLiteral("Nome"), QStringLiteral("Nome")},
        {QStringLiteral("Telefone"), QStringLiteral("Telefone")},
        {QStringLiteral("Telemovel"), QStringLiteral("Telemóvel")},
        {QStringLiteral("eMail"), QStringLiteral("eMail")},
        {QStringLiteral("Cartao_Cliente"), QStringLiteral("Cartão Cliente")},
        {QStringLiteral("Chave"), QStringLiteral("ID")},
        {QStringLiteral("Estado"), QStringLiteral("Estado")},
        {QStringLiteral("Observacoes"), QStringLiteral("Observações")},
    };
    return labels.value(field, field);
}

} // namespace

// Walks the sent fields, not the stored ones, and compares trimmed values. If Posicao went as "2"
// and is stored as "3", the part reads: Posição enviado "2", guardado "3". A Nome that differs
// only by a trailing space adds nothing, and with no differences the result is empty, which
// decide() relies on.
QString AgendaKeptSave::sentBeside(const Row &sent, const Row &record, const Rows &lookups)
{
    const Row stored = shownOf(record, lookups);
    QStringList parts;
    for (const auto &[name, value] : sentOf(sent)) {
        const QString now = stored.value(name).trimmed();
        if (value.trimmed() != now) {
            // The three values go in through one arg() call, so a "%1" typed by the clerk inside a
            // value is not taken for a placeholder.
            parts.append(QStringLiteral("%1 enviado \"%2\", guardado \"%3\"").arg(labelOf(name), value.trimmed(), now));
        }
    }
    return parts.join(QStringLiteral("; "));
}

namespace {
// The kept change sent again exactly as it went, under its id. A reply that confirms nothing is
// no answer: it stays kept.
QCoro::Task<Rows> resendAppointment(QuenzorService *service, QuenzorSession session, OutboxWrite write)
{
    // Dereferenced below without a test: decide() has already returned for a kept change whose
    // request cannot be read.
    const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(write.request);
    const Rows rows = co_await service->execute(session, write.action, request->query, 0, request->fields, true,
                                                write.comId);
    if (rows.isEmpty() || rows.first().value(QStringLiteral("Confirmado")) != QLatin1String("1")) {
        throw QuenzorException(QStringLiteral("agendaNotConfirmed"), QStringLiteral("SERVICE_ERROR"));
    }
    co_return rows;
}
} // namespace

QCoro::Task<AgendaKeptChange> AgendaKeptSave::decide(QuenzorService *service, QuenzorSession session,
                                                     WriteOutbox outbox, QString id, Rows lookups)
{
    AgendaKeptChange decided;
    const std::optional<OutboxWrite> write =
        outbox.forRecord(QStringLiteral("Agenda.Update"), QStringLiteral("Appointment/") + id);
    // Both cases return the default result, with outcome none and no record, write or sentence.
    if (!write || !OutboxWrite::readOfficeRequest(write->request)) {
        if (write) {
            // Not a request this program wrote: nothing could send it as it went.
            outbox.settle(write->comId);
        }
        co_return decided;
    }
    // Settled only by the answer to its own id; the appointment is read after it, to show.
    KeptWriteRule::Resend resend;
    // The lambdas are not coroutines themselves. They copy their captures into the by-value
    // parameters of the coroutine they call, so a suspended call does not depend on the lambda
    // object.
    resend.send = [service, session](OutboxWrite sent) { return resendAppointment(service, session, sent); };
    resend.show = [service, session, id](OutboxWrite) { return readAppointment(service, session, id); };
    const KeptWriteRule::Answer answer = co_await KeptWriteRule::settleByItsId(outbox, *write, resend);
    const Row sent = RepairOutbox::fieldsOf(*write);
    decided.write = *write;
    // An empty answer leaves `record` unset. Without a stored side there is nothing to compare, so
    // `beside` stays empty too.
    if (!answer.record.isEmpty()) {
        decided.record = answer.record.first();
    }
    const QString beside = decided.record ? sentBeside(sent, *decided.record, lookups) : QString();
    switch (answer.answer) {
    case KeptWriteAnswer::applied:
        decided.outcome = AgendaKeptChange::Outcome::applied;
        decided.sentence = QStringLiteral("A gravação desta marcação que tinha ficado sem resposta ficou feita, uma "
                                          "só vez: o formulário mostra o que está guardado.");
        break;
    case KeptWriteAnswer::refused:
        // Turned down in words (changed since by someone else, most often): the clerk sees what is
        // stored and what was sent beside it.
        decided.outcome = AgendaKeptChange::Outcome::overtaken;
        // Each text is filled into its own literal before the two are joined, so percent signs in
        // the refusal cannot disturb the second part. That part is left out when no field differs
        // or the record could not be read.
        decided.sentence = QStringLiteral("Uma gravação desta marcação ficou sem resposta e foi recusada: %1 O "
                                          "formulário mostra o que está guardado agora.")
                               .arg(answer.refusedText)
            + (beside.isEmpty() ? QString()
                                : QStringLiteral(" Não foi gravado: %1. Escreva-o de novo e grave, se ainda for "
                                                 "preciso.")
                                      .arg(beside));
        break;
    case KeptWriteAnswer::unanswered:
        decided.outcome = AgendaKeptChange::Outcome::kept;
        decided.write = *write;
        decided.sentence = QStringLiteral("Uma gravação desta marcação continua sem resposta do servidor: fica "
                                          "guardada e o formulário mostra-a como foi enviada. Gravar envia-a de novo, "
                                          "sem a repetir.");
        break;
    }
    co_return decided;
}
