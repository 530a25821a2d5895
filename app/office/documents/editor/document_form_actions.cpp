/*
 * Runs the editor's writes: the save, the document actions such as close, cancel and pay, the A4
 * print and the host's delete. save() and documentAction() share a path: take busy, settle earlier
 * writes left without an answer, send, and look into a lost reply by sending an existing
 * document's write again. Outcomes reach the screen through the state's fields and error text,
 * while m_paymentPending and the state's m_unshown carry a doubt over to the next press. The state
 * can be destroyed during a wait, so resumed code tests a QPointer before touching it.
 */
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

// "1" and "true" in any letter case count as set; other text, the empty one included, does not.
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

// Both conditions must hold in the same row, so a row recorded for another document confirms
// nothing. Unlike the flags above, only "1" counts here.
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

} // namespace

DocumentFormActions::DocumentFormActions(DocumentFormDialogState &state)
    : m_state(state)
{
}

// Checks the payment fields before anything is sent. The amount may use a comma: "0,00" is read as
// 0.00 and refused as zero. The deposit number may be empty, but not longer than 50 characters
// once trimmed.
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
    // Runs before busy is taken, so a failed check has nothing to undo. Without a check set, the
    // save goes on.
    if (m_state.m_inputCheck && !m_state.m_inputCheck()) {
        co_return;
    }
    QPointer<DocumentFormDialogState> self(&m_state);
    // Cleared before the kept writes are settled, because that step leaves its own sentence in the
    // same error.
    m_state.setError(std::nullopt);
    m_state.setBusy(true);
    // The empty action and row stand for a plain save. If an earlier write has something to
    // report, the save stops, so that the clerk sees it before sending more.
    const KeptBefore before = co_await keptWritesSettled(QString(), Row());
    if (!self) {
        co_return;
    }
    if (before != KeptBefore::go) {
        m_state.setBusy(false);
        co_return;
    }
    std::exception_ptr failure;
    try {
        co_await sendSave();
    } catch (...) {
        // Held until the state is known to be still there; only then can the error be shown.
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

// Sends the document without touching busy or the error text: failures are thrown, and save() or
// documentAction() puts them into words. That lets documentAction() run it as a first step under
// its own busy.
QCoro::Task<void> DocumentFormActions::sendSave()
{
    QPointer<DocumentFormDialogState> self(&m_state);
    if (!m_state.isNew()) {
        // An existing document can be refused before sending, judged from its values and the
        // payments section; a new one skips this test.
        if (const std::optional<QString> below = DocumentPaymentCover::refusal(
                m_state.values(), m_state.sections().section(actionText("Document.Payment.Query")))) {
            throw QuenzorException(*below, actionText("INVALID_REQUEST"));
        }
    }
    const Row map = DocumentForm::saveMap(m_state.values());
    // A copy in this coroutine's frame, so the function being awaited lives on even when the state
    // is destroyed during the wait.
    const auto saveDocument = m_state.callbacks().saveDocument;
    if (!saveDocument) {
        throw std::runtime_error("Não foi possível gravar o documento.");
    }
    // Taken before the wait: if the answer is lost, keptUnanswered() gets the fields as they were
    // sent, not what was typed meanwhile.
    const Row sentHeader = m_state.values().fields;
    const bool isNew = m_state.isNew();
    const QString number = m_state.field(actionText("Documento")).trimmed();
    const auto kept = m_state.callbacks().kept;
    const QString action = actionText(isNew ? "Document.Create" : "Document.Update");
    Row saved;
    std::exception_ptr failure;
    try {
        saved = co_await saveDocument(map);
    } catch (...) {
        // C++ does not allow co_await inside a catch block, so the failure is carried out of it to
        // the resend below.
        failure = std::current_exception();
    }
    // Only an update is sent again here. The failure must leave open whether the write was
    // applied, and the host must report as kept the same action, number and map; other failures
    // are thrown on below.
    if (failure && self && !isNew && QuenzorActionId::mayHaveBeenApplied(failure) && kept && kept(action, number, map)) {
        // Sent again at once under its id: its answer says whether it was applied, never a read.
        const KeptWriteRule::Answer answer = co_await DocumentKeptWrites::settleLost(&m_state, action, number, map);
        if (!self) {
            co_return;
        }
        // Still no answer: the edits are not forgotten, and the clerk reads the first failure
        // followed by what is known of the kept write.
        if (answer.answer == KeptWriteAnswer::unanswered) {
            m_state.keptUnanswered(sentHeader);
            throw QuenzorException(OfficeFailureText::describe(failure) + QLatin1Char(' ')
                                       + DocumentKeptWrites::sentence(answer),
                                   actionText("KEPT_WAITING"));
        }
        // The write has its answer but the document could not be read after it. The flag makes the
        // next write reread the document before anything is sent.
        if (answer.readFailed) {
            m_state.m_unshown = true;
        }
        if (answer.answer == KeptWriteAnswer::refused) {
            throw QuenzorException(DocumentKeptWrites::sentence(answer), actionText("SERVICE_REFUSED"));
        }
        // Reached only when the write was applied. documentAction() looks for unsaved edits after
        // its save, so forgetting them here lets the action go on.
        m_state.forgetEdits();
        if (m_state.m_actionScreen.notify) {
            m_state.m_actionScreen.notify(DocumentKeptWrites::sentence(answer));
        }
        co_return;
    }
    // A create is not sent again here: the sent fields are handed over as unanswered, and the
    // failure still goes to the caller.
    if (failure && self && isNew && QuenzorActionId::mayHaveBeenApplied(failure) && kept && kept(action, number, map)) {
        m_state.keptUnanswered(sentHeader);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!self) {
        co_return;
    }
    m_state.forgetEdits();
    // The reply is put on screen first and the document is then read again; an empty reply skips
    // both steps.
    if (!saved.isEmpty()) {
        m_state.applyReread(saved, {});
        co_await m_state.reloadDocument();
    }
}

// Takes one action through its stages: field checks, the cancel question, the kept writes, a save
// of pending edits, the payment cover, the write itself and the reading of its outcome. Once busy
// is on, each return with the state still alive has to turn it off by hand, or the editor stays
// locked.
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
            // The movements could not be shown after an unconfirmed payment: said once, and the
            // clerk who has looked at them goes on with the next press.
            m_paymentPending = false;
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
    // A close has its input checked even without edits; a cancel or a payment only when a save
    // goes first.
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
        // Busy is tested again because the question ran without holding it, so another action may
        // have started in the meantime.
        if (!self || !reason || m_state.busy()) {
            co_return;
        }
    }
    m_state.setError(std::nullopt);
    m_state.setBusy(true);
    // A write of this document left without an answer is decided before this one goes: the
    // screen then shows the document as it is, and the clerk acts on that.
    const KeptBefore before =
        co_await keptWritesSettled(action, DocumentForm::documentActionMap(m_state.values(), number, reason));
    if (!self) {
        co_return;
    }
    if (before == KeptBefore::done) {
        // This very write was the kept one: its answer came just now.
        const bool editedSince = closing && m_state.hasUnsavedDocumentEdits();
        actionAnswered(action);
        if (editedSince) {
            // A closed document no longer changes: what was typed since gives way to what it holds.
            m_state.forgetEdits();
            co_await m_state.reloadDocument();
            if (!self) {
                co_return;
            }
            m_state.setError(actionText("O documento já tinha ficado finalizado com o envio anterior, que não teve "
                                        "resposta, e não foi finalizado duas vezes. As alterações feitas depois não "
                                        "ficaram gravadas: um documento finalizado já não muda."));
        }
    }
    // A done write ends here as well: it was applied already and must not be sent a second time.
    if (before != KeptBefore::go) {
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
        // Edits can remain after a save that did not fail, for instance when something was typed
        // while it ran. They stop the action too, because the back end would act without them.
        if (saveFailure || m_state.hasUnsavedDocumentEdits()) {
            QString text = actionText("As alterações não foram gravadas, por isso o documento não foi alterado.");
            if (saveFailure) {
                text = OfficeFailureText::describe(saveFailure) + QLatin1Char(' ') + text;
            }
            m_state.setError(text);
            m_state.setBusy(false);
            co_return;
        }
    }
    // Comes after the save, so it judges the values that the save left on screen.
    if (const std::optional<QString> below = DocumentPaymentCover::refusalOfAction(
            m_state.values(), action, m_state.sections().section(actionText("Document.Payment.Query")))) {
        m_state.setError(*below);
        m_state.setBusy(false);
        co_return;
    }
    const QString paymentsAction = actionText("Document.Payment.Query");
    // Built anew instead of reusing the map compared with the kept writes, because the save in
    // between may have changed the values.
    const Row map = DocumentForm::documentActionMap(m_state.values(), number, reason);
    const auto execute = m_state.callbacks().execute;
    std::exception_ptr failure;
    bool paymentUnconfirmed = false;
    bool answered = false;
    // Holds while a payment is out. clearPayment() takes it back on a confirmed reply and the
    // failure path below on an error; any other action resets it.
    m_paymentPending = payment;
    try {
        if (!execute) {
            throw actionServiceError("Não foi possível executar a ação do documento.");
        }
        const Rows reply = co_await execute(action, number, map);
        if (!self) {
            co_return;
        }
        answered = true; // what fails from here is about the answer, not a lost reply
        if (payment) {
            if (!paymentConfirmed(reply, number)) {
                // Answered without saying it was recorded: the payments are shown, and the clerk
                // looks at them before another payment.
                paymentUnconfirmed = true;
                throw actionServiceError("A gravação do pagamento não foi confirmada. Consulte os pagamentos antes de repetir.");
            }
            // Done before the rereads, which may fail: the recorded amount is then no longer in
            // the field, ready to be sent again.
            clearPayment();
        }
        if (closing && !closeConfirmed(reply)) {
            throw actionServiceError("O servidor não confirmou o fecho do documento.");
        }
        // The count tells afterwards whether a reread was really applied, which the return of
        // reloadDocument() does not say.
        const int readsBefore = m_state.m_rereadsApplied;
        co_await m_state.reloadDocument();
        if (!self) {
            co_return;
        }
        if (closing) {
            // The close was confirmed by its own reply, so the state is set whatever the reread
            // brought.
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
            // The reread of the document is followed by one of the payments, so that the new
            // payment shows in its section.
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
    if (!failure) {
        m_state.setBusy(false);
        co_return;
    }
    // From here the doubt is decided anew: only a payments section that fails to load raises the
    // flag again. A lost answer does not need it, because kept writes are settled before the next
    // action.
    m_paymentPending = false;
    if (paymentUnconfirmed) {
        // The payments are shown; when they cannot be, the next press first asks to look.
        co_await m_state.sections().loadSection(paymentsAction);
        if (!self) {
            co_return;
        }
        // Errors are listed by the section's action, so an entry for the payments means the clerk
        // could not be shown them. The next payment press is then stopped once with a reminder.
        const auto &errors = m_state.sections().sectionErrors();
        m_paymentPending = std::any_of(errors.begin(), errors.end(),
                                       [&paymentsAction](const auto &entry) { return entry.first == paymentsAction; });
        m_state.setError(OfficeFailureText::describe(failure)
                         + (m_paymentPending ? actionText(" Não repita o pagamento sem consultar os movimentos gravados.")
                                             : QString()));
        m_state.setBusy(false);
        co_return;
    }
    // With a reply in hand, or a failure that rules out the write having been applied, the error
    // is only shown; the resend below is for lost answers.
    if (answered || !QuenzorActionId::mayHaveBeenApplied(failure)) {
        m_state.setError(OfficeFailureText::describe(failure));
        m_state.setBusy(false);
        co_return;
    }
    // No answer came: the kept write goes again at once, exactly as sent, under its id; only
    // that answer says whether it was applied. The document is then read to show it.
    const KeptWriteRule::Answer answer = co_await DocumentKeptWrites::settleLost(&m_state, action, number, map);
    if (!self) {
        co_return;
    }
    // While the write is unanswered the flag is left alone: the write itself is still open and is
    // taken up again before the next one.
    if (answer.readFailed && answer.answer != KeptWriteAnswer::unanswered) {
        m_state.m_unshown = true;
    }
    if (answer.answer == KeptWriteAnswer::applied) {
        // Gives the screen the effect a normal reply would have had. A close found applied this
        // way does not open the A4 preview.
        actionAnswered(action);
        if (m_state.m_actionScreen.notify) {
            m_state.m_actionScreen.notify(DocumentKeptWrites::sentence(answer));
        }
        m_state.setError(std::nullopt);
    } else if (answer.answer == KeptWriteAnswer::refused) {
        m_state.setError(DocumentKeptWrites::sentence(answer));
    } else {
        m_state.setError(OfficeFailureText::describe(failure) + QLatin1Char(' ') + DocumentKeptWrites::sentence(answer));
    }
    m_state.setBusy(false);
}

// Empties the amount and the deposit number, and leaves the date and the form of payment for the
// next one. Forgetting the edits of the payment fields keeps those leftovers from counting as
// unsaved work.
void DocumentFormActions::clearPayment()
{
    m_paymentPending = false;
    m_state.update([](DocumentFormValues &values) {
        values.setField(actionText("Pagamento_Valor"), QString());
        values.setField(actionText("Pagamento_Numero_Deposito"), QString());
    });
    m_state.forgetEdits(paymentFields());
}

// Carries a write found applied over to the fields. It is used when the answer came through the
// kept write, whose rereads have already run, so a cancel writes Estado only if the last reread is
// silent about it.
void DocumentFormActions::actionAnswered(const QString &action)
{
    const QString plain = DocumentKeptWrites::plainAction(action);
    if (plain == u"Document.Payment.Save") {
        clearPayment();
    } else if (plain == u"Document.Close") {
        m_state.setField(actionText("Estado"), actionText("Fechado"));
    } else if (plain == u"Document.Cancel" && !rereadGivesState(m_state.m_lastReread)) {
        m_state.setField(actionText("Estado"), actionText("Anulado"));
    }
}

// Asks whether the payment on screen comes on top of the kept one, naming both amounts. A kept
// request that cannot be read leaves the first amount blank in the question. With nobody to ask,
// the answer is no, so no second payment goes out.
QCoro::Task<bool> DocumentFormActions::secondPayment(const KeptWriteRule::Answer &kept, const Row &fields)
{
    const std::optional<OutboxWrite::OfficeRequest> sent = OutboxWrite::readOfficeRequest(kept.write.request);
    const QString first = sent ? sent->fields.value(actionText("Pagamento_Valor")).trimmed() : QString();
    const QString now = fields.value(actionText("Pagamento_Valor")).trimmed();
    const auto ask = m_state.m_actionScreen.askSecondPayment;
    if (!ask) {
        co_return false;
    }
    co_return co_await ask(actionText("O pagamento de %1 que tinha ficado sem resposta do servidor ficou registado. "
                                      "Registar também um pagamento de %2?")
                               .arg(first, now));
}

// Decides whether a new write may go. The answer go means nothing stands in its way, done means
// this same write was kept and has been applied, and stop means the clerk has to look first or the
// state is gone. A document that is new or has no number has nothing to settle.
QCoro::Task<DocumentFormActions::KeptBefore> DocumentFormActions::keptWritesSettled(QString action, Row fields)
{
    const QString number = m_state.field(actionText("Documento")).trimmed();
    if (number.isEmpty() || m_state.isNew()) {
        co_return KeptBefore::go;
    }
    QPointer<DocumentFormDialogState> self(&m_state);
    if (m_state.m_unshown) {
        // A kept write was answered but the document could not be read after it: nothing goes
        // on a document the clerk has not seen.
        const int before = m_state.m_rereadsApplied;
        co_await m_state.reloadDocument();
        if (!self) {
            co_return KeptBefore::stop;
        }
        // An unchanged count means the reread failed: the flag stays up and the next press tries
        // again. Even a good reread stops this press, so that the clerk sees the document before
        // acting on it.
        if (m_state.m_rereadsApplied != before) {
            m_state.m_unshown = false;
            m_state.setError(actionText("O documento foi lido de novo depois de uma gravação que tinha ficado sem "
                                        "resposta do servidor: confira-o antes de continuar."));
        }
        co_return KeptBefore::stop;
    }
    const QList<KeptWriteRule::Answer> answers = co_await DocumentKeptWrites::settleBefore(&m_state, number);
    if (!self) {
        co_return KeptBefore::stop;
    }
    const QString going = DocumentKeptWrites::plainAction(action);
    // Encoded the same way as the kept requests, so that equal text means an equal write. A kept
    // payment of 50 matches a new one of 50 with the same other fields; one of 60 does not, and
    // leads to the question below.
    const QString request = OutboxWrite::officeRequest(number, fields);
    KeptBefore out = KeptBefore::go;
    QStringList said;
    for (const KeptWriteRule::Answer &answer : answers) {
        const QString kept = DocumentKeptWrites::plainAction(answer.write.action);
        if (answer.readFailed && answer.answer != KeptWriteAnswer::unanswered) {
            m_state.m_unshown = true;
        }
        if (answer.answer == KeptWriteAnswer::applied && kept == going && answer.write.request == request) {
            // This holds only if no other kept write has something to say: any sentence collected
            // in the loop turns the outcome into stop.
            out = KeptBefore::done;
            if (m_state.m_actionScreen.notify) {
                m_state.m_actionScreen.notify(DocumentKeptWrites::sentence(answer));
            }
            continue;
        }
        if (answer.answer == KeptWriteAnswer::applied && kept == going && going == u"Document.Payment.Save") {
            // Another amount typed since: a second payment or a correction, the clerk says which.
            const bool another = co_await secondPayment(answer, fields);
            if (!self) {
                co_return KeptBefore::stop;
            }
            // Loaded whatever the clerk answered, because the kept payment is recorded and belongs
            // in the list.
            co_await m_state.sections().loadSection(actionText("Document.Payment.Query"));
            if (!self) {
                co_return KeptBefore::stop;
            }
            // A yes adds no sentence, so the outcome stays go and the new payment is sent. A no
            // stops it and says which amount was not recorded.
            if (!another) {
                said << DocumentKeptWrites::sentence(answer)
                     << actionText("O pagamento de %1 não foi registado.")
                            .arg(fields.value(actionText("Pagamento_Valor")).trimmed());
            }
            continue;
        }
        said << DocumentKeptWrites::sentence(answer);
    }
    if (said.isEmpty()) {
        co_return out;
    }
    // Several kept writes can end in the same sentence, which is then shown once.
    said.removeDuplicates();
    m_state.setError(said.join(QLatin1Char(' ')));
    co_return KeptBefore::stop;
}

// Fetches the print descriptor by document number and waits until its preview closes. A failure
// ends in the error text and is not thrown, so documentAction() does not report a confirmed close
// as failed. Busy is left to the caller.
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
        // Without a screen to show the preview, the print ends here with no error.
        if (!self || !show) {
            co_return;
        }
        // Only the first row of the reply is used as the descriptor.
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

// Hands the delete to the host and holds busy while it runs, so that no other action of the editor
// starts meanwhile. Without a remove callback nothing happens.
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
    // The host may close the editor after a delete, which takes the state with it; busy is
    // released only if the state is still there.
    if (!self) {
        co_return;
    }
    m_state.setBusy(false);
}
