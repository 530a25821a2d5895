/*
 * Settles writes whose reply was lost by sending each one again under its own id. settleRecord()
 * collects a record's writes with keptOn() and passes them one at a time to settleByItsId(), which
 * sorts the outcome into applied, refused or unanswered, settles the write in the outbox for the
 * first two, and picks the sentence for the user.
 */
#include "core/client/kept_write_rule.h"

#include "core/client/quenzor_action_id.h"
#include "core/errors/quenzor_exception.h"

QList<OutboxWrite> KeptWriteRule::keptOn(const WriteOutbox &outbox, const QString &record)
{
    QList<OutboxWrite> kept;
    for (const OutboxWrite &write : outbox.all()) {
        // The slash keeps the match to whole path parts: for "order/1", "order/1/line" is taken
        // but "order/12" is not.
        if (write.record == record || write.record.startsWith(record + QLatin1Char('/'))) {
            kept.append(write);
        }
    }
    return kept;
}

bool KeptWriteRule::isRefusal(const QuenzorException &failure)
{
    // An expired session turned the request down before reading it: sign in again and resend.
    if (failure.code == QLatin1String("SESSION_INVALID")) {
        return false;
    }
    // The back end's words, a status that refuses, or a code of its own ("Erro_Stock"): all
    // but no answer and a page that is not the service's.
    return !QuenzorActionId::mayHaveBeenApplied(failure);
}

bool KeptWriteRule::isRefusal(const QuenzorException &failure, bool firstTry)
{
    return isRefusal(failure) || (firstTry && failure.code == QLatin1String("SESSION_INVALID"));
}

// The parameters are taken by value because the coroutine can outlive the caller's statement, and
// a reference might dangle after a co_await.
QCoro::Task<KeptWriteRule::Answer> KeptWriteRule::settleByItsId(WriteOutbox outbox, OutboxWrite write, Resend resend)
{
    Answer out;
    out.write = write;
    // Only a QuenzorException is sorted here. Any other exception leaves the coroutine before
    // settle() is reached.
    try {
        out.reply = co_await resend.send(write);
        out.answer = KeptWriteAnswer::applied;
    } catch (const QuenzorException &failure) {
        const bool refused = resend.refusal ? resend.refusal(failure) : isRefusal(failure);
        // `answer` starts as unanswered, so a failure that is no refusal needs no branch of its
        // own.
        if (refused) {
            out.answer = KeptWriteAnswer::refused;
            out.refusedText = failure.message();
        }
    }
    // Settled before the record is read, so that a failed or abandoned read cannot keep a decided
    // write waiting.
    if (out.answer != KeptWriteAnswer::unanswered) {
        outbox.settle(write.comId);
    }
    out.sentence = sentenceFor(out.answer, out.refusedText);
    if (resend.show) {
        try {
            out.record = co_await resend.show(write);
        } catch (...) {
            // Only for the screen: the write was decided by its answer above.
            out.readFailed = true;
        }
    }
    co_return out;
}

QCoro::Task<QList<KeptWriteRule::Answer>> KeptWriteRule::settleRecord(WriteOutbox outbox, QString record, Resend resend)
{
    QList<Answer> answers;
    // This list is separate from the outbox, so settling entries during the loop does not disturb
    // it.
    const QList<OutboxWrite> kept = keptOn(outbox, record);
    for (const OutboxWrite &write : kept) {
        answers.append(co_await settleByItsId(outbox, write, resend));
        // With three kept writes and no answer to the second, two answers are returned and the
        // third is not sent.
        if (answers.constLast().answer == KeptWriteAnswer::unanswered) {
            break;
        }
    }
    co_return answers;
}

QString KeptWriteRule::refusedText(const QString &words)
{
    return QStringLiteral("A gravação que tinha ficado sem resposta do servidor foi recusada: %1").arg(words);
}

QString KeptWriteRule::unansweredText()
{
    return QStringLiteral("O servidor ainda não respondeu à gravação que ficou sem resposta: fica guardada neste "
                          "computador e vai de novo, tal como foi pedida, antes de outra alteração deste registo.");
}

QString KeptWriteRule::sentenceFor(KeptWriteAnswer answer, const QString &words)
{
    switch (answer) {
    case KeptWriteAnswer::applied:
        return appliedText();
    case KeptWriteAnswer::refused:
        return refusedText(words);
    case KeptWriteAnswer::unanswered:
        return unansweredText();
    }
    // Reached only by a value outside the enum, which is reported as still unsettled.
    return unansweredText();
}

QString KeptWriteRule::appliedText()
{
    return QStringLiteral("A gravação que tinha ficado sem resposta do servidor ficou feita, uma só vez: o registo "
                          "mostra-a como está agora.");
}
