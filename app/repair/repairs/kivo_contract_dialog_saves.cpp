#include "repair/repairs/kivo_contract_dialog.h"

#include "core/client/quenzor_action_id.h"
#include "core/client/quenzor_service.h"
#include "core/errors/office_failure_text.h"
#include "repair/records/kivo_contract_form.h"
#include "repair/records/repair_outbox.h"

#include <QPointer>
#include <QPushButton>

// The form's writes: each sent once under its id, kept in the outbox until answered, and an
// earlier form's unanswered create confirmed as itself before this form's own.

QString KivoContractDialog::earlierName(const OutboxWrite &write)
{
    const Row fields = RepairOutbox::fieldsOf(write);
    const QString name = fields.firstNonBlank({QStringLiteral("Nome"), QStringLiteral("Descricao"),
                                               QStringLiteral("Artigo"), QStringLiteral("Para"),
                                               QStringLiteral("Entidade")})
                             .trimmed();
    return name.isEmpty() ? QString() : QStringLiteral(" (") + name.left(60) + QLatin1Char(')');
}

void KivoContractDialog::takeKept()
{
    // A new record's form opens blank: what an earlier one left unanswered is its own record.
    if (RepairOutbox::isCreate(m_args.operation)) {
        m_earlier = RepairOutbox::earlierCreates(m_outbox, m_args.operation, m_args.values);
        return;
    }
    // A change of this very record left unanswered is offered as it went, under its id.
    const QString record = RepairOutbox::recordOf(m_args.operation, m_args.values, QString());
    const std::optional<OutboxWrite> kept = m_outbox.forRecord(m_args.operation, record);
    if (!kept) {
        return;
    }
    const Row fields = RepairOutbox::fieldsOf(*kept);
    m_held = Sent{kept->action, fields, kept->comId, kept->record};
    for (const auto &[name, value] : fields) {
        m_values.insert(name, value);
    }
}

WriteOutbox KivoContractDialog::outboxOf(const KivoContractDialogArgs &args)
{
    const QString endpoint = args.service ? args.service->endpoint().toString() : QString();
    return WriteOutbox(RepairOutbox::owner(QStringLiteral("repair"), endpoint, args.session));
}

QCoro::Task<std::optional<Row>> KivoContractDialog::send(Sent write)
{
    QPointer<KivoContractDialog> self(this);
    QuenzorService *service = m_args.service;
    const QuenzorSession session = m_args.session;
    const WriteOutbox outbox = m_outbox;
    // Kept before it goes: a program ended while it runs still finds it.
    const QString notKept =
        RepairOutbox::keep(outbox, OutboxWrite{write.record, write.operation, write.comId, {}, {}, 0}, write.fields);
    std::exception_ptr failure;
    Row answered;
    try {
        const QList<Rows> sets = co_await service->kivo(session, write.operation, write.fields, write.comId);
        if (!sets.isEmpty() && !sets.constFirst().isEmpty()) {
            answered = sets.constFirst().constFirst();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    const bool unanswered = failure && QuenzorActionId::mayHaveBeenApplied(failure);
    if (!unanswered) {
        outbox.settle(write.comId);
    }
    if (!self) {
        co_return failure ? std::nullopt : std::optional<Row>(answered);
    }
    if (failure) {
        m_held = unanswered ? std::optional<Sent>(write) : std::nullopt;
        m_heldKept = unanswered && notKept.isEmpty();
        QString text = OfficeFailureText::describe(failure);
        if (unanswered && !notKept.isEmpty()) {
            text += QLatin1Char(' ') + notKept;
        }
        showError(text);
        co_return std::nullopt;
    }
    m_held.reset();
    if (m_args.reply && write.operation == m_args.operation) {
        *m_args.reply = answered;
    }
    co_return answered;
}

QCoro::Task<bool> KivoContractDialog::confirmEarlier()
{
    QPointer<KivoContractDialog> self(this);
    QuenzorService *service = m_args.service;
    const QuenzorSession session = m_args.session;
    const WriteOutbox outbox = m_outbox;
    const QList<OutboxWrite> earlier = m_earlier;
    for (const OutboxWrite &write : earlier) {
        std::exception_ptr failure;
        try {
            co_await service->kivo(session, write.action, RepairOutbox::fieldsOf(write), write.comId);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && QuenzorActionId::mayHaveBeenApplied(failure)) {
            if (self) {
                showError(OfficeFailureText::describe(failure)
                          + QStringLiteral(" A gravação anterior continua guardada para ser confirmada; esta ainda não "
                                           "foi enviada."));
            }
            co_return false;
        }
        // Answered, or refused for good: either way it is no longer waiting.
        outbox.settle(write.comId);
        if (!self) {
            co_return false;
        }
        const QString answeredId = write.comId;
        m_earlier.removeIf([&answeredId](const OutboxWrite &kept) { return kept.comId == answeredId; });
        if (failure) {
            // Said before anything else goes, so that the clerk knows it is not there.
            showError(QStringLiteral("A gravação anterior%1 foi recusada e não ficou feita: %2 Guardar grava agora este "
                                     "formulário.")
                          .arg(earlierName(write), OfficeFailureText::describe(failure)));
            co_return false;
        }
    }
    co_return true;
}

QCoro::Task<void> KivoContractDialog::confirmEarlierOnly()
{
    if (m_saving || m_earlier.isEmpty()) {
        co_return;
    }
    QPointer<KivoContractDialog> self(this);
    setSaving(true);
    showError(std::nullopt);
    const bool confirmed = co_await confirmEarlier();
    if (!self) {
        co_return;
    }
    setSaving(false);
    if (confirmed) {
        showNotice(QStringLiteral("A gravação anterior ficou confirmada, sem se repetir."));
    }
}

QCoro::Task<void> KivoContractDialog::save()
{
    if (m_saving) {
        co_return;
    }
    if (m_doneWithoutEdits) {
        accept();
        co_return;
    }
    if (!checkInputs()) {
        co_return;
    }
    setSaving(true);
    showError(std::nullopt);
    QPointer<KivoContractDialog> self(this);
    if (!m_held && !m_earlier.isEmpty()) {
        const bool confirmed = co_await confirmEarlier();
        if (!self) {
            co_return;
        }
        if (!confirmed) {
            setSaving(false);
            co_return;
        }
    }
    for (;;) {
        QString operation = m_args.operation;
        Row fields = KivoContractForm::requestFields(m_args.contract, m_values);
        if (!m_followUp.isEmpty()) {
            operation = m_followUp;
            for (const auto &[name, value] : m_made) {
                fields.insert(name, value);
            }
        }
        // An unanswered try goes again exactly as it went, under its id; the edits since follow it.
        Sent sending;
        bool edited = false;
        if (m_held) {
            sending = *m_held;
            edited = sending.operation != operation || !(sending.fields == fields);
        } else {
            const QString comId = QuenzorActionId::make();
            if (m_token.isEmpty()) {
                m_token = comId;
            }
            sending = Sent{operation, fields, comId, RepairOutbox::recordOf(operation, fields, m_token)};
        }
        const std::optional<Row> answered = co_await send(sending);
        if (!self) {
            co_return;
        }
        if (!answered) {
            // Kept on disk as the form holds it now, the write comes back with the form: closing
            // it loses nothing to ask about. Edits made after a first try are not in it.
            if (m_held && m_heldKept && !edited) {
                m_opened = m_values;
            }
            setSaving(false);
            co_return;
        }
        if (!edited) {
            break;
        }
        const std::optional<KivoContractForm::FollowUp> next = KivoContractForm::followUpOf(sending.operation);
        if (!next) {
            // What was made then stands, and the edits since cannot go into it. The clerk reads
            // so instead of a form that closes as if saved.
            m_doneWithoutEdits = true;
            setSaving(false);
            showError(QStringLiteral("Já estava feito com os dados enviados da primeira vez, e não ficou repetido. "
                                     "As alterações feitas depois não entraram: um documento emitido já não muda."));
            co_return;
        }
        // Once more as a change of what that try made: the values as the clerk has them now.
        if (!next->keys.isEmpty()) {
            Row made;
            for (const auto &[sent, replied] : next->keys) {
                const QString value = answered->value(replied).trimmed();
                if (value.isEmpty()) {
                    break;
                }
                made.insert(sent, value);
            }
            if (made.size() != next->keys.size()) {
                break;
            }
            m_made = made;
        }
        m_followUp = next->operation;
    }
    setSaving(false);
    accept();
}
