#include "office/documents/editor/document_form_actions.h"

#include "core/client/quenzor_action_id.h"
#include "core/errors/office_failure_text.h"
#include "core/errors/quenzor_exception.h"
#include "core/numbers/office_date.h"
#include "core/numbers/office_number.h"
#include "office/documents/editor/document_form_dialog_state.h"
#include "office/documents/editor/document_kept_writes.h"
#include "office/documents/editor/sections/document_payment_cover.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {
QString actionText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

bool actionFlagTrue(const QString &text)
{
    const QString lower = text.toLower();
    return lower == u"1" || lower == u"true";
}

bool closeConfirmed(const Rows &reply)
{
    return std::any_of(reply.cbegin(), reply.cend(),
                       [](const Row &row) { return actionFlagTrue(row.value(actionText("Fechado"))); });
}

bool paymentConfirmed(const Rows &reply, const QString &number)
{
    return std::any_of(reply.cbegin(), reply.cend(), [&number](const Row &row) {
        return row.value(actionText("Gravado")) == u"1" && row.value(actionText("Documento")) == number;
    });
}

// Whether a reread row says what state the document is in.
bool rereadGivesState(const Row &row)
{
    return actionFlagTrue(row.value(actionText("Anulado"))) || actionFlagTrue(row.value(actionText("Fechado")))
        || !DocumentForm::serverValue(row, actionText("Estado")).isEmpty();
}

QuenzorException actionServiceError(const char *message)
{
    return QuenzorException(actionText(message), actionText("SERVICE_ERROR"));
}

// No answer came (no connection, a timeout): the write may have been applied.
bool unanswered(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const QuenzorException &error) {
        return error.code == u"CONNECTION" || error.code == u"TIMEOUT";
    } catch (...) {
        return false;
    }
}

// The payment's fields: once it is recorded, what they still hold is only the next one's start.
QStringList paymentFields()
{
    QStringList names;
    for (const QString &name : DocumentForm::fieldNames()) {
        if (name.startsWith(u"Pagamento_")) {
            names.append(name);
        }
    }
    return names;
}

// The back end answered with its own reason: the write was refused, nothing was recorded.
bool refusedByBackEnd(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const QuenzorException &error) {
        return error.fromServer;
    } catch (...) {
        return false;
    }
}
} // namespace

DocumentFormActions::DocumentFormActions(DocumentFormDialogState &state)
    : m_state(state)
{
}

bool DocumentFormActions::paymentIsValid(const DocumentFormValues &values)
{
    const QString date = values.field(actionText("Pagamento_Data")).trimmed();
    if (date.isEmpty() || !OfficeDate::readStrict(date)) {
        return false;
    }
    QString amount = values.field(actionText("Pagamento_Valor")).trimmed();
    amount.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<OfficeNumber::Decimal> value = OfficeNumber::parsePoint(amount);
    if (!value || OfficeNumber::isZero(*value)) {
        return false;
    }
    return !values.field(actionText("Pagamento_Forma")).trimmed().isEmpty()
        && values.field(actionText("Pagamento_Numero_Deposito")).trimmed().size() <= 50;
}

QCoro::Task<void> DocumentFormActions::save()
{
    if (m_state.busy()) {
        co_return;
    }
    if (m_state.m_inputCheck && !m_state.m_inputCheck()) {
        co_return;
    }
    QPointer<DocumentFormDialogState> self(&m_state);
    m_state.setError(std::nullopt);
    m_state.setBusy(true);
    const bool clear = co_await keptWritesDecided(QString(), Row());
    if (!self) {
        co_return;
    }
    if (!clear) {
        m_state.setBusy(false);
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await sendSave();
    } catch (...) {
        failure = std::current_exception();
    }
    // After a create the host opens the new document in another editor; this one is gone.
    if (!self) {
        co_return;
    }
    if (failure) {
        m_state.setError(OfficeFailureText::describe(failure));
    }
    m_state.setBusy(false);
}

QCoro::Task<void> DocumentFormActions::sendSave()
{
    QPointer<DocumentFormDialogState> self(&m_state);
    if (!m_state.isNew()) {
        if (const std::optional<QString> below = DocumentPaymentCover::refusal(
                m_state.values(), m_state.sections().section(actionText("Document.Payment.Query")))) {
            throw QuenzorException(*below, actionText("INVALID_REQUEST"));
        }
    }
    const Row map = DocumentForm::saveMap(m_state.values());
    const auto saveDocument = m_state.callbacks().saveDocument;
    if (!saveDocument) {
        throw std::runtime_error("Não foi possível gravar o documento.");
    }
    const Row sentHeader = m_state.values().fields;
    const bool isNew = m_state.isNew();
    const QString number = m_state.field(actionText("Documento")).trimmed();
    const auto kept = m_state.callbacks().kept;
    Row saved;
    try {
        saved = co_await saveDocument(map);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (self && QuenzorActionId::mayHaveBeenApplied(failure) && kept
            && kept(actionText(isNew ? "Document.Create" : "Document.Update"), number, map)) {
            m_state.keptUnanswered(sentHeader);
        }
        std::rethrow_exception(failure);
    }
    if (!self) {
        co_return;
    }
    m_state.forgetEdits();
    if (!saved.isEmpty()) {
        m_state.applyReread(saved, {});
        co_await m_state.reloadDocument();
    }
}

QCoro::Task<void> DocumentFormActions::documentAction(QString action)
{
    const QString number = m_state.field(actionText("Documento")).trimmed();
    if (number.isEmpty() || m_state.busy()) {
        co_return;
    }
    const bool payment = action == u"Document.Payment.Save";
    const bool closing = action == u"Document.Close";
    const bool cancelling = action == u"Document.Cancel";
    if (payment) {
        // A payment sent whose outcome could not be read may be recorded already: the clerk
        // checks the movements first.
        if (m_paymentPending) {
            m_state.setError(actionText("O pagamento anterior ainda não foi confirmado. Consulte os movimentos "
                                        "gravados antes de registar outro."));
            co_return;
        }
        if (!paymentIsValid(m_state.values())) {
            m_state.setError(actionText("Preencha a data, a forma e um valor de pagamento válido."));
            co_return;
        }
    }
    // Edits on screen go into the document before it is closed, cancelled or paid: the back end
    // acts on what it holds, so what the clerk typed would otherwise be lost.
    const bool saveFirst = (closing || cancelling || payment) && m_state.hasUnsavedDocumentEdits();
    if ((closing || saveFirst) && m_state.m_inputCheck && !m_state.m_inputCheck()) {
        co_return;
    }
    QPointer<DocumentFormDialogState> self(&m_state);
    std::optional<QString> reason;
    if (cancelling) {
        const auto ask = m_state.m_actionScreen.askCancelReason;
        if (!ask) {
            co_return;
        }
        QCoro::Task<std::optional<QString>> asking = ask();
        reason = co_await std::move(asking);
        if (!self || !reason || m_state.busy()) {
            co_return;
        }
    }
    m_state.setError(std::nullopt);
    m_state.setBusy(true);
    // A write of this document left without an answer is decided before this one goes: the
    // screen then shows the document as it is, and the clerk acts on that.
    const bool clear = co_await keptWritesDecided(action, DocumentForm::documentActionMap(m_state.values(), number, reason));
    if (!self) {
        co_return;
    }
    if (!clear) {
        m_state.setBusy(false);
        co_return;
    }
    if (saveFirst) {
        std::exception_ptr saveFailure;
        try {
            co_await sendSave();
        } catch (...) {
            saveFailure = std::current_exception();
        }
        if (!self) {
            co_return;
        }
        if (saveFailure || m_state.hasUnsavedDocumentEdits()) {
            QString text = actionText("As alterações não foram gravadas, por isso o documento não foi alterado.");
            if (saveFailure) {
                text = OfficeFailureText::describe(saveFailure) + QLatin1Char(' ') + text;
            }
            if (closing && m_closeUnanswered && saveFailure && refusedByBackEnd(saveFailure)) {
                const bool closedBefore = co_await confirmUnansweredClose(number);
                if (!self) {
                    co_return;
                }
                if (closedBefore) {
                    text = actionText("O documento já tinha ficado finalizado com o envio anterior, que não teve "
                                      "resposta, e não foi finalizado duas vezes. As alterações feitas depois não "
                                      "ficaram gravadas: um documento finalizado já não muda.");
                }
            }
            m_state.setError(text);
            m_state.setBusy(false);
            co_return;
        }
    }
    if (const std::optional<QString> below = DocumentPaymentCover::refusalOfAction(
            m_state.values(), action, m_state.sections().section(actionText("Document.Payment.Query")))) {
        m_state.setError(*below);
        m_state.setBusy(false);
        co_return;
    }
    const QString paymentsAction = actionText("Document.Payment.Query");
    QString baseline;
    if (payment) {
        m_paymentPending = true;
        // The payments just before this one goes, so a lost reply is told by this payment's own
        // row, never by another clerk's made since the editor opened.
        co_await m_state.sections().loadSection(paymentsAction);
        if (!self) {
            co_return;
        }
        if (paymentsReadable()) {
            baseline = DocumentKeptWrites::paymentsBaseline(m_state.sections().section(paymentsAction));
        }
    }
    const Row map = DocumentForm::documentActionMap(m_state.values(), number, reason);
    const auto execute = m_state.callbacks().execute;
    const auto executeChild = m_state.callbacks().executeChild;
    std::exception_ptr failure;
    bool paymentsRead = false;
    try {
        if (!execute) {
            throw actionServiceError("Não foi possível executar a ação do documento.");
        }
        QCoro::Task<Rows> sending =
            payment && executeChild ? executeChild(action, number, map, baseline) : execute(action, number, map);
        const Rows reply = co_await std::move(sending);
        if (!self) {
            co_return;
        }
        if (payment) {
            if (!paymentConfirmed(reply, number)) {
                // Answered without saying it was recorded: the payments read after it decide.
                paymentsRead = true;
                throw actionServiceError("A gravação do pagamento não foi confirmada. Consulte os pagamentos antes de repetir.");
            }
            m_paymentPending = false;
            m_state.update([](DocumentFormValues &values) {
                values.setField(actionText("Pagamento_Valor"), QString());
                values.setField(actionText("Pagamento_Numero_Deposito"), QString());
            });
            m_state.forgetEdits(paymentFields());
            co_await m_state.sections().loadSection(paymentsAction);
            if (!self) {
                co_return;
            }
        }
        if (closing && !closeConfirmed(reply)) {
            throw actionServiceError("O servidor não confirmou o fecho do documento.");
        }
        if (closing) {
            m_closeUnanswered = false;
        }
        const int readsBefore = m_state.m_rereadsApplied;
        co_await m_state.reloadDocument();
        if (!self) {
            co_return;
        }
        if (closing) {
            m_state.setField(actionText("Estado"), actionText("Fechado"));
            // Busy stays on until the preview is closed.
            co_await printDocument();
            if (!self) {
                co_return;
            }
        } else if (cancelling) {
            // What the reread said stands; a reread silent about the state leaves the cancel's.
            if (m_state.m_rereadsApplied == readsBefore || !rereadGivesState(m_state.m_lastReread)) {
                m_state.setField(actionText("Estado"), actionText("Anulado"));
            }
        }
        if (payment) {
            co_await m_state.sections().loadSection(paymentsAction);
            if (!self) {
                co_return;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        if (payment && m_paymentPending && refusedByBackEnd(failure)) {
            // A refused payment may be corrected and sent again (an overpayment, a wrong date).
            m_paymentPending = false;
        }
        bool paymentAbsent = false;
        if (payment && m_paymentPending && (paymentsRead || unanswered(failure))) {
            // No answer came: the payments read again decide, by this payment's own row.
            const KeptWriteRule::Decision decision =
                co_await DocumentKeptWrites::decideLost(&m_state, action, number, map, baseline);
            if (!self) {
                co_return;
            }
            if (decision.finding == KeptWriteFinding::applied) {
                m_paymentPending = false;
                m_state.update([](DocumentFormValues &values) {
                    values.setField(actionText("Pagamento_Valor"), QString());
                    values.setField(actionText("Pagamento_Numero_Deposito"), QString());
                });
                m_state.forgetEdits(paymentFields());
                if (m_state.m_actionScreen.notify) {
                    m_state.m_actionScreen.notify(DocumentKeptWrites::sentence(action, decision.finding));
                }
                m_state.setError(std::nullopt);
                m_state.setBusy(false);
                co_return;
            }
            m_paymentPending = decision.finding != KeptWriteFinding::notApplied;
            paymentAbsent = !m_paymentPending && !paymentsRead;
        }
        if (closing && unanswered(failure)) {
            m_closeUnanswered = true;
            // The document read again says whether the close went through: the screen shows it.
            const KeptWriteRule::Decision decision =
                co_await DocumentKeptWrites::decideLost(&m_state, action, number, map, QString());
            if (!self) {
                co_return;
            }
            if (decision.finding == KeptWriteFinding::applied) {
                m_closeUnanswered = false;
                m_state.setField(actionText("Estado"), actionText("Fechado"));
                if (m_state.m_actionScreen.notify) {
                    m_state.m_actionScreen.notify(DocumentKeptWrites::sentence(action, decision.finding));
                }
                m_state.setError(std::nullopt);
                m_state.setBusy(false);
                co_return;
            }
        } else if (!payment && unanswered(failure)) {
            // No answer came: the document shows what the back end holds now (a cancel that
            // went through shows the cancelled document, and the buttons follow it).
            co_await m_state.reloadDocument();
            if (!self) {
                co_return;
            }
        }
        // A payment held unconfirmed is never sent again from here: its warning says so, after
        // the sentence about the connection (not the one that offers to save again).
        const std::exception_ptr shown = m_paymentPending && unanswered(failure)
            ? std::make_exception_ptr(QuenzorException(QString(), actionText("CONNECTION")))
            : failure;
        QString text = OfficeFailureText::describe(shown);
        if (m_paymentPending) {
            text += actionText(" Não repita o pagamento sem consultar os movimentos gravados.");
        } else if (paymentAbsent) {
            text += actionText(" O pagamento não aparece nos movimentos gravados: grave-o de novo para o enviar, "
                               "sem o repetir.");
        }
        m_state.setError(text);
    }
    m_state.setBusy(false);
}

QCoro::Task<bool> DocumentFormActions::confirmUnansweredClose(QString number)
{
    QPointer<DocumentFormDialogState> self(&m_state);
    const auto lookup = m_state.callbacks().lookup;
    const auto execute = m_state.callbacks().execute;
    if (!lookup || !execute) {
        co_return false;
    }
    // Read first without applying: the edits stay on screen unless the document is closed.
    try {
        QCoro::Task<Rows> reading = lookup(actionText("Document.Read"), number);
        const Rows read = co_await std::move(reading);
        if (!self || read.isEmpty() || !actionFlagTrue(read.constFirst().value(actionText("Fechado")))) {
            co_return false;
        }
    } catch (...) {
        co_return false;
    }
    // A closed document no longer changes: what was typed since is dropped for what it holds.
    m_state.forgetEdits();
    co_await m_state.reloadDocument();
    if (!self) {
        co_return false;
    }
    // The document read again is closed: the close that got no answer is confirmed, not sent again.
    if (const auto confirmed = m_state.callbacks().confirmed) {
        confirmed(actionText("Document.Close"), number, Row());
    }
    m_closeUnanswered = false;
    co_return true;
}

bool DocumentFormActions::paymentsReadable() const
{
    const QString action = actionText("Document.Payment.Query");
    const auto &errors = m_state.sections().sectionErrors();
    return std::none_of(errors.begin(), errors.end(), [&action](const auto &entry) { return entry.first == action; });
}

QCoro::Task<bool> DocumentFormActions::keptWritesDecided(QString action, Row fields)
{
    const QString number = m_state.field(actionText("Documento")).trimmed();
    if (number.isEmpty() || m_state.isNew()) {
        co_return true;
    }
    QPointer<DocumentFormDialogState> self(&m_state);
    const QList<KeptWriteRule::Decision> decisions = co_await DocumentKeptWrites::decideBefore(&m_state, number);
    if (!self) {
        co_return false;
    }
    const QString going = DocumentKeptWrites::plainAction(action);
    QStringList said;
    for (const KeptWriteRule::Decision &decision : decisions) {
        const QString kept = DocumentKeptWrites::plainAction(decision.write.action);
        if (kept == going && decision.finding == KeptWriteFinding::notApplied) {
            const std::optional<OutboxWrite::OfficeRequest> sent = OutboxWrite::readOfficeRequest(decision.write.request);
            const bool same = decision.write.request == OutboxWrite::officeRequest(number, fields);
            // Not applied and corrected since (another amount): the correction replaces it.
            if (!same && sent && m_state.callbacks().confirmed) {
                m_state.callbacks().confirmed(decision.write.action, sent->query, sent->fields);
            }
            // The same write goes now as itself, under its id.
            continue;
        }
        if (decision.finding == KeptWriteFinding::notApplied && m_toldNotApplied.contains(decision.write.comId)) {
            // Told once already and the clerk goes on with the document as it shows: the write
            // that never arrived is put aside, not sent over it.
            const std::optional<OutboxWrite::OfficeRequest> sent = OutboxWrite::readOfficeRequest(decision.write.request);
            if (sent && m_state.callbacks().confirmed) {
                m_state.callbacks().confirmed(decision.write.action, sent->query, sent->fields);
            }
            continue;
        }
        if (decision.finding == KeptWriteFinding::notApplied) {
            m_toldNotApplied.insert(decision.write.comId);
        }
        said << DocumentKeptWrites::sentence(kept, decision.finding);
    }
    if (said.isEmpty()) {
        co_return true;
    }
    said.removeDuplicates();
    m_state.setError(said.join(QLatin1Char(' ')));
    co_return false;
}

QCoro::Task<void> DocumentFormActions::printDocument()
{
    const QString number = m_state.field(actionText("Documento")).trimmed();
    if (number.isEmpty()) {
        co_return;
    }
    QPointer<DocumentFormDialogState> self(&m_state);
    const auto lookup = m_state.callbacks().lookup;
    const auto show = m_state.m_actionScreen.showPrint;
    std::exception_ptr failure;
    try {
        if (!lookup) {
            throw actionServiceError("O servidor não devolveu o relatório A4.");
        }
        QCoro::Task<Rows> querying = lookup(actionText("Document.Print.Query"), number);
        const Rows reply = co_await std::move(querying);
        if (reply.isEmpty()) {
            throw actionServiceError("O servidor não devolveu o relatório A4.");
        }
        if (!self || !show) {
            co_return;
        }
        QCoro::Task<void> shown = show(reply.constFirst());
        co_await std::move(shown);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        m_state.setError(OfficeFailureText::printFailed(actionText("Não foi possível abrir a impressão A4: "), failure));
    }
}

QCoro::Task<void> DocumentFormActions::removeDocument()
{
    const auto remove = m_state.callbacks().remove;
    if (!remove || m_state.busy()) {
        co_return;
    }
    QPointer<DocumentFormDialogState> self(&m_state);
    m_state.setBusy(true);
    try {
        QCoro::Task<void> removing = remove();
        co_await std::move(removing);
    } catch (...) {
        // The host's delete dialog has shown it already.
    }
    if (!self) {
        co_return;
    }
    m_state.setBusy(false);
}
