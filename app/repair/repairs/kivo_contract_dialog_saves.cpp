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
    // A change of this very record left unanswered goes again as it went, under its id, before
    // anything of this form; the form shows the record as stored, never the kept values, where
    // the record can be read.
    const QString record = RepairOutbox::recordOf(m_args.operation, m_args.values, QString());
    const std::optional<OutboxWrite> kept = m_outbox.forRecord(m_args.operation, record);
    if (!kept) {
        return;
    }
    m_held = Sent{kept->action, RepairOutbox::fieldsOf(*kept), kept->comId, kept->record};
    m_heldKept = true;
    if (!KivoContractForm::readOperationOf(m_args.operation).isEmpty()) {
        m_heldEarlier = true;
        return;
    }
    // A record with no read of its own (an action's note) is shown as the kept change left it.
    for (const auto &[name, value] : m_held->fields) {
        m_values.insert(name, value);
    }
}

namespace {
// A held write sent again exactly as it went, under its id: the first row set of the answer.
QCoro::Task<Rows> kivoResend(QuenzorService *service, QuenzorSession session, OutboxWrite write)
{
    const QList<Rows> sets = co_await service->kivo(session, write.action, RepairOutbox::fieldsOf(write), write.comId);
    co_return sets.isEmpty() ? Rows() : sets.constFirst();
}

QCoro::Task<Rows> kivoRead(QuenzorService *service, QuenzorSession session, QString operation, Row ids)
{
    const QList<Rows> sets = co_await service->kivo(session, operation, ids);
    co_return sets.isEmpty() ? Rows() : sets.constFirst();
}
} // namespace

QCoro::Task<std::optional<Row>> KivoContractDialog::readRecord()
{
    const QString operation = KivoContractForm::readOperationOf(m_args.operation);
    if (operation.isEmpty() || !m_args.service) {
        co_return std::nullopt;
    }
    const Row ids{{QStringLiteral("Reparacao"), m_args.values.value(QStringLiteral("Reparacao"))},
                  {QStringLiteral("KIVO"), m_args.values.value(QStringLiteral("KIVO"))}};
    try {
        const Rows rows = co_await kivoRead(m_args.service, m_args.session, operation, ids);
        if (!rows.isEmpty()) {
            co_return rows.constFirst();
        }
    } catch (...) {
        // Only for the screen: the form keeps what it was opened with.
    }
    co_return std::nullopt;
}

QString KivoContractDialog::takeRecord(const Row &record)
{
    Row given = m_args.values;
    for (const auto &[name, value] : record) {
        given.insert(name, value);
    }
    const Row stored = KivoContractForm::initialValues(m_args.contract, given);
    QStringList beside;
    Row values = stored;
    for (const auto &[name, typed] : m_values) {
        if (typed == m_opened.value(name)) {
            continue;
        }
        // What the clerk typed stays in the form, over what is stored now.
        values.insert(name, typed);
        if (typed != stored.value(name) && !KivoContractForm::isSecret(name)) {
            QString label = name;
            for (const KivoContractField &field : std::as_const(m_args.contract.fields)) {
                if (field.name == name) {
                    label = field.label;
                }
            }
            beside.append(QStringLiteral("%1: guardado \"%2\", escrito \"%3\"").arg(label, stored.value(name), typed));
        }
    }
    m_opened = stored;
    m_values = values;
    m_stamp = record.value(KivoContractForm::stampField());
    showValues();
    return beside.join(QStringLiteral("; "));
}

QCoro::Task<KeptWriteAnswer> KivoContractDialog::settleHeld()
{
    QPointer<KivoContractDialog> self(this);
    const Sent held = *m_held;
    const OutboxWrite write{held.record, held.operation, held.comId, OutboxWrite::officeRequest(QString(), held.fields),
                            QStringLiteral(""), 0};
    QuenzorService *service = m_args.service;
    const QuenzorSession session = m_args.session;
    KeptWriteRule::Resend resend;
    resend.send = [service, session](OutboxWrite sent) { return kivoResend(service, session, sent); };
    const KeptWriteRule::Answer answer = co_await KeptWriteRule::settleByItsId(m_outbox, write, resend);
    if (!self) {
        co_return answer.answer;
    }
    // Read after the answer, only to show the record as it now is.
    const std::optional<Row> record = co_await readRecord();
    if (!self) {
        co_return answer.answer;
    }
    const QString beside = record ? takeRecord(*record) : QString();
    const QString typed = beside.isEmpty() ? QString()
                                           : QStringLiteral(" O que escreveu depois está por cima (%1): \"%2\" grava-o.")
                                                 .arg(beside, m_save->text());
    switch (answer.answer) {
    case KeptWriteAnswer::applied:
        m_held.reset();
        m_heldEarlier = false;
        showNotice(QStringLiteral("A alteração que tinha ficado sem resposta do servidor ficou gravada, uma só vez: o "
                                  "formulário mostra o que está guardado agora.")
                   + typed);
        break;
    case KeptWriteAnswer::refused:
        m_held.reset();
        m_heldEarlier = false;
        showError(QStringLiteral("A alteração que tinha ficado sem resposta do servidor não foi gravada: %1 O "
                                 "formulário mostra o que está guardado agora.")
                      .arg(answer.refusedText)
                  + typed);
        break;
    case KeptWriteAnswer::unanswered:
        showError(QStringLiteral("Uma alteração anterior desta reparação continua sem resposta do servidor: fica "
                                 "guardada e vai de novo tal como foi, sem se repetir, antes de qualquer outra. O "
                                 "formulário mostra o que está guardado agora; \"%1\" tenta outra vez.")
                      .arg(m_save->text()));
        break;
    }
    co_return answer.answer;
}

QCoro::Task<void> KivoContractDialog::openRecord()
{
    QPointer<KivoContractDialog> self(this);
    if (m_held && m_heldEarlier) {
        setSaving(true);
        co_await settleHeld();
        if (self) {
            setSaving(false);
        }
        co_return;
    }
    // Only a read: the form waits for it, but leaving loses nothing.
    m_reading = true;
    setSaving(true);
    const std::optional<Row> record = co_await readRecord();
    if (!self) {
        co_return;
    }
    m_reading = false;
    setSaving(false);
    if (record) {
        takeRecord(*record);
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
    if (m_held && m_heldEarlier) {
        // An earlier form's change first, by its own id; this form's values were read before its
        // answer, so they go only once the clerk has seen the record as it now is.
        const bool edits = hasEdits();
        const KeptWriteAnswer answer = co_await settleHeld();
        if (!self) {
            co_return;
        }
        setSaving(false);
        if (answer == KeptWriteAnswer::applied && !edits) {
            accept();
        }
        co_return;
    }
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
        // A change carries the stamp its record was read with (or its own last answer left).
        if (!KivoContractForm::readOperationOf(operation).isEmpty() && !m_stamp.isEmpty()) {
            fields.insert(KivoContractForm::stampField(), m_stamp);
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
        const bool changeOfRecord = !KivoContractForm::readOperationOf(sending.operation).isEmpty();
        const std::optional<Row> answered = co_await send(sending);
        if (!self) {
            co_return;
        }
        if (!answered && !m_held && changeOfRecord) {
            // Refused (another user's change came first): the stored record is shown, with what
            // the clerk typed laid over it, never lost.
            const QString refusal = m_error.value_or(QString());
            const std::optional<Row> record = co_await readRecord();
            if (!self) {
                co_return;
            }
            if (record) {
                const QString beside = takeRecord(*record);
                showError(refusal
                          + (beside.isEmpty() ? QString()
                                              : QStringLiteral(" O formulário mostra o que está guardado agora, com o "
                                                               "que escreveu por cima (%1).")
                                                    .arg(beside)));
            }
            setSaving(false);
            co_return;
        }
        if (answered && answered->contains(KivoContractForm::stampField())) {
            m_stamp = answered->value(KivoContractForm::stampField());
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
