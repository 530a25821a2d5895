#include "repair/agenda/agenda_kept_save.h"

#include "core/client/kept_write_rule.h"
#include "core/client/quenzor_service.h"
#include "core/errors/keyed_error.h"
#include "platform/errors/state_error.h"
#include "repair/agenda/agenda_editor_draft.h"
#include "repair/records/repair_outbox.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

namespace {

const QString stampField = QStringLiteral("Data");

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

QString AgendaKeptSave::sentBeside(const Row &sent, const Row &record, const Rows &lookups)
{
    const Row stored = shownOf(record, lookups);
    QStringList parts;
    for (const auto &[name, value] : sentOf(sent)) {
        const QString now = stored.value(name).trimmed();
        if (value.trimmed() != now) {
            parts.append(QStringLiteral("%1 enviado \"%2\", guardado \"%3\"").arg(labelOf(name), value.trimmed(), now));
        }
    }
    return parts.join(QStringLiteral("; "));
}

QCoro::Task<AgendaKeptChange> AgendaKeptSave::decide(QuenzorService *service, QuenzorSession session,
                                                     WriteOutbox outbox, QString id, Rows lookups)
{
    AgendaKeptChange decided;
    const std::optional<OutboxWrite> write =
        outbox.forRecord(QStringLiteral("Agenda.Update"), QStringLiteral("Appointment/") + id);
    if (!write) {
        co_return decided;
    }
    KeptWriteRule::Area area;
    area.read = [service, session, id](OutboxWrite) { return readAppointment(service, session, id); };
    area.recognise = [lookups](const OutboxWrite &kept, const Rows &rows) {
        if (rows.isEmpty()) {
            return KeptWriteFinding::cannotTell;
        }
        const Row stored = shownOf(rows.first(), lookups);
        for (const auto &[name, value] : sentOf(RepairOutbox::fieldsOf(kept))) {
            if (value.trimmed() != stored.value(name).trimmed()) {
                return KeptWriteFinding::notApplied;
            }
        }
        return KeptWriteFinding::applied;
    };
    const KeptWriteRule::Decision decision = co_await KeptWriteRule::decide(outbox, *write, area);
    const Row sent = RepairOutbox::fieldsOf(*write);
    switch (decision.finding) {
    case KeptWriteFinding::applied:
        decided.outcome = AgendaKeptChange::Outcome::applied;
        decided.record = decision.record.first();
        decided.sentence = QStringLiteral("A gravação desta marcação que tinha ficado sem resposta ficou feita, uma "
                                          "só vez: o formulário mostra o que está guardado.");
        co_return decided;
    case KeptWriteFinding::cannotTell:
        decided.outcome = AgendaKeptChange::Outcome::kept;
        decided.write = *write;
        decided.sentence = QStringLiteral("Uma gravação desta marcação ficou sem resposta e não foi possível ler a "
                                          "marcação para saber se ficou feita: o formulário mostra o que foi enviado. "
                                          "Gravar envia-o, sem o repetir.");
        co_return decided;
    case KeptWriteFinding::notApplied:
        break;
    }
    const Row record = decision.record.first();
    const QString beside = sentBeside(sent, record, lookups);
    if (sent.contains(stampField) && sent.value(stampField) == record.value(stampField)) {
        // Nobody changed it since it went: it did not arrive, and it still may, as itself.
        decided.outcome = AgendaKeptChange::Outcome::offered;
        decided.write = *write;
        decided.sentence = QStringLiteral("Uma gravação desta marcação ficou sem resposta e não está guardada: o "
                                          "formulário mostra-a como foi enviada (%1). Gravar envia-a, sem a repetir.")
                               .arg(beside);
        co_return decided;
    }
    // Changed since by someone else: sent as it went the back end would refuse it, and sent
    // without its stamp it would lie over that change. The clerk sees what is stored.
    outbox.settle(write->comId);
    decided.outcome = AgendaKeptChange::Outcome::overtaken;
    decided.record = record;
    decided.sentence = QStringLiteral("Uma gravação desta marcação ficou sem resposta e, entretanto, a marcação foi "
                                      "alterada de outra forma: o formulário mostra o que está guardado agora. O que "
                                      "tinha enviado não foi gravado (%1): escreva-o de novo e grave, se ainda for "
                                      "preciso.")
                           .arg(beside);
    co_return decided;
}
