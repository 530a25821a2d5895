/*
 * Settles document writes whose reply was lost and reads the touched part back into the editor's
 * state. settleLost handles one write and settleBefore those kept for a document number; both give
 * the host callbacks the function made by show, which runs readPart to choose between a section
 * and the whole document. The read helpers turn a failed read into an exception, and test the
 * QPointer to the state again after each wait, since the editor may be gone by then. The sentence
 * functions turn an answer into the text for the user.
 */
#include "office/documents/editor/document_kept_writes.h"

#include "core/client/quenzor_service.h"
#include "core/errors/quenzor_exception.h"
#include "office/documents/editor/document_form_dialog_state.h"

#include <QPointer>

#include <algorithm>

namespace {
QString keyText(const char *latin1)
{
    return QString::fromLatin1(latin1);
}

const QString paymentsRead = keyText("Document.Payment.Query");
const QString filesRead = keyText("Document.File.Query");

QuenzorException unread()
{
    return QuenzorException(keyText("CONNECTION"), keyText("CONNECTION"));
}

// The header and lines read into the editor; a read that applied nothing failed.
QCoro::Task<Rows> readDocument(QPointer<DocumentFormDialogState> state)
{
    if (!state) {
        throw unread();
    }
    // The reload returns no result to test, so the counter decides: 4 before and still 4 after
    // means nothing was applied and the lines in the state are the old ones.
    const int before = state->rereadsApplied();
    co_await state->reloadDocument();
    if (!state || state->rereadsApplied() == before) {
        throw unread();
    }
    co_return state->lines();
}

QCoro::Task<Rows> readSection(QPointer<DocumentFormDialogState> state, QString action)
{
    if (!state) {
        throw unread();
    }
    co_await state->sections().loadSection(action);
    if (!state) {
        throw unread();
    }
    // Only an error filed under this action counts; a failure in another section does not spoil
    // this read.
    const auto &errors = state->sections().sectionErrors();
    if (std::any_of(errors.begin(), errors.end(), [&action](const auto &entry) { return entry.first == action; })) {
        throw unread();
    }
    co_return state->sections().section(action);
}

QCoro::Task<Rows> readPart(QPointer<DocumentFormDialogState> state, OutboxWrite write)
{
    // Stripping the side lets a supplier's payment or file write take the same branch as a
    // customer's.
    const QString action = DocumentKeptWrites::plainAction(write.action);
    if (action == u"Document.Payment.Save") {
        co_return co_await readSection(state, paymentsRead);
    }
    if (action == u"Document.File.Save") {
        co_return co_await readSection(state, filesRead);
    }
    co_return co_await readDocument(state);
}
} // namespace

namespace DocumentKeptWrites {

QString plainAction(const QString &action)
{
    return QuenzorService::withoutSide(action);
}

KeptShow show(QPointer<DocumentFormDialogState> state)
{
    // The state is copied into readPart, so the read does not depend on the life of this function;
    // once the editor is gone, the call ends in the unread() exception.
    return [state](OutboxWrite write) { return readPart(state, std::move(write)); };
}

QCoro::Task<KeptWriteRule::Answer> settleLost(QPointer<DocumentFormDialogState> state, QString action, QString number,
                                              Row fields)
{
    KeptWriteRule::Answer answer;
    // Filled before the state is tested, so a closed editor still gets back the write and the
    // unanswered sentence.
    answer.write = OutboxWrite{QString(), action, QString(), OutboxWrite::officeRequest(number, fields), QString(), 0};
    answer.sentence = KeptWriteRule::unansweredText();
    if (!state) {
        co_return answer;
    }
    // A copy of the callback, which stays valid while it is awaited even if the state is deleted.
    if (const auto settle = state->callbacks().settleKept) {
        co_return co_await settle(std::move(action), std::move(number), std::move(fields), show(state));
    }
    // Nothing keeps it here: the document is shown as it is, and nothing is decided by it.
    try {
        answer.record = co_await readPart(state, answer.write);
    } catch (...) {
        answer.readFailed = true;
    }
    co_return answer;
}

QCoro::Task<QList<KeptWriteRule::Answer>> settleBefore(QPointer<DocumentFormDialogState> state, QString number)
{
    // An empty list means nothing was settled, as for a number made only of spaces.
    if (!state || !state->callbacks().settleRecord || number.trimmed().isEmpty()) {
        co_return QList<KeptWriteRule::Answer>();
    }
    co_return co_await state->callbacks().settleRecord(std::move(number), show(state));
}

QString sentence(const QString &action, KeptWriteAnswer answer, const QString &words)
{
    if (answer != KeptWriteAnswer::applied) {
        return KeptWriteRule::sentenceFor(answer, words);
    }
    const QString plain = plainAction(action);
    if (plain == u"Document.Line.Create") {
        return QStringLiteral("A linha ficou gravada no documento: não foi criada duas vezes.");
    }
    if (plain == u"Document.Line.Update") {
        return QStringLiteral("A alteração da linha ficou gravada: o documento mostra-a como está agora.");
    }
    if (plain == u"Document.Line.Delete") {
        return QStringLiteral("A linha foi eliminada.");
    }
    if (plain == u"Document.Payment.Save") {
        return QStringLiteral("O pagamento ficou registado.");
    }
    if (plain == u"Document.File.Save") {
        return QStringLiteral("O ficheiro ficou anexado ao documento, uma só vez.");
    }
    if (plain == u"Document.Close") {
        return QStringLiteral("O documento ficou finalizado com o envio que não teve resposta: não foi "
                              "finalizado duas vezes.");
    }
    return KeptWriteRule::appliedText();
}

QString sentence(const KeptWriteRule::Answer &answer)
{
    QString said = sentence(answer.write.action, answer.answer, answer.refusedText);
    // A write still unanswered keeps its own sentence alone; the failed read is mentioned only
    // beside a known outcome.
    if (answer.readFailed && answer.answer != KeptWriteAnswer::unanswered) {
        said += QStringLiteral(" Não foi possível ler o documento de novo: é lido antes da próxima alteração.");
    }
    return said;
}

} // namespace DocumentKeptWrites
