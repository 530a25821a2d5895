#include "core/client/kept_write_rule.h"

#include "core/client/quenzor_action_id.h"
#include "core/errors/quenzor_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

QString rowName(const Row &row, const QStringList &keyColumns)
{
    QJsonArray parts;
    for (const QString &column : keyColumns) {
        parts.append(row.value(column).trimmed());
    }
    return QString::fromUtf8(QJsonDocument(parts).toJson(QJsonDocument::Compact));
}

QString comparableOf(const SentRowShape &shape, const QString &column, const QString &value)
{
    return shape.comparable ? shape.comparable(column, value) : value.trimmed();
}

} // namespace

QString SentRows::baselineOf(const Rows &rows, const QStringList &keyColumns)
{
    QJsonArray names;
    for (const Row &row : rows) {
        names.append(rowName(row, keyColumns));
    }
    return QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact));
}

namespace {
struct SentRowMatches
{
    bool baselineKnown = false;
    int count = 0;
    std::optional<Row> last;
};

SentRowMatches matchesOf(const QString &baseline, const Rows &now, const Row &sent, const SentRowShape &shape)
{
    SentRowMatches out;
    const QJsonDocument known = QJsonDocument::fromJson(baseline.toUtf8());
    if (baseline.isEmpty() || !known.isArray()) {
        return out;
    }
    out.baselineKnown = true;
    QSet<QString> before;
    for (const QJsonValue &name : known.array()) {
        before.insert(name.toString());
    }
    for (const Row &row : now) {
        if (before.contains(rowName(row, shape.keyColumns))) {
            continue;
        }
        bool holds = true;
        for (const auto &[field, column] : shape.sentToColumn) {
            if (comparableOf(shape, column, sent.value(field)) != comparableOf(shape, column, row.value(column))) {
                holds = false;
                break;
            }
        }
        if (holds) {
            ++out.count;
            out.last = row;
        }
    }
    return out;
}
} // namespace

KeptWriteFinding SentRows::find(const QString &baseline, const Rows &now, const Row &sent, const SentRowShape &shape)
{
    const SentRowMatches matches = matchesOf(baseline, now, sent, shape);
    if (!matches.baselineKnown) {
        // Without the rows that were there before, any row holding these values could be older.
        return KeptWriteFinding::cannotTell;
    }
    if (matches.count == 0) {
        return KeptWriteFinding::notApplied;
    }
    return matches.count == 1 ? KeptWriteFinding::applied : KeptWriteFinding::cannotTell;
}

std::optional<Row> SentRows::made(const QString &baseline, const Rows &now, const Row &sent, const SentRowShape &shape)
{
    const SentRowMatches matches = matchesOf(baseline, now, sent, shape);
    return matches.baselineKnown && matches.count == 1 ? matches.last : std::nullopt;
}

QList<std::pair<QString, QString>> SentRows::filledPairs(const Row &sent, const QList<std::pair<QString, QString>> &pairs)
{
    QList<std::pair<QString, QString>> out;
    for (const auto &pair : pairs) {
        if (!sent.value(pair.first).trimmed().isEmpty()) {
            out.append(pair);
        }
    }
    return out;
}

QCoro::Task<KeptWriteRule::Decision> KeptWriteRule::decide(WriteOutbox outbox, OutboxWrite write, Area area)
{
    Decision decision;
    decision.write = write;
    try {
        decision.record = co_await area.read(write);
    } catch (...) {
        decision.readFailed = true;
    }
    if (!decision.readFailed) {
        decision.finding = area.recognise(write, decision.record);
    }
    if (decision.finding == KeptWriteFinding::applied) {
        outbox.settle(write.comId);
    }
    decision.sentence = sentenceFor(decision.finding);
    co_return decision;
}

QList<OutboxWrite> KeptWriteRule::keptOn(const WriteOutbox &outbox, const QString &record)
{
    QList<OutboxWrite> kept;
    for (const OutboxWrite &write : outbox.all()) {
        if (write.record == record || write.record.startsWith(record + QLatin1Char('/'))) {
            kept.append(write);
        }
    }
    return kept;
}

QCoro::Task<QList<KeptWriteRule::Decision>> KeptWriteRule::decideRecord(WriteOutbox outbox, QString record, Area area)
{
    QList<Decision> decisions;
    const QList<OutboxWrite> kept = keptOn(outbox, record);
    for (const OutboxWrite &write : kept) {
        decisions.append(co_await decide(outbox, write, area));
    }
    co_return decisions;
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

QCoro::Task<KeptWriteRule::Answer> KeptWriteRule::settleByItsId(WriteOutbox outbox, OutboxWrite write, Resend resend)
{
    Answer out;
    out.write = write;
    try {
        out.reply = co_await resend.send(write);
        out.answer = KeptWriteAnswer::applied;
    } catch (const QuenzorException &failure) {
        const bool refused = resend.refusal ? resend.refusal(failure) : isRefusal(failure);
        if (refused) {
            out.answer = KeptWriteAnswer::refused;
            out.refusedText = failure.message();
        }
    }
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
    const QList<OutboxWrite> kept = keptOn(outbox, record);
    for (const OutboxWrite &write : kept) {
        answers.append(co_await settleByItsId(outbox, write, resend));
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
    return unansweredText();
}

QString KeptWriteRule::appliedText()
{
    return QStringLiteral("A gravação que tinha ficado sem resposta do servidor ficou feita, uma só vez: o registo "
                          "mostra-a como está agora.");
}

QString KeptWriteRule::notAppliedText()
{
    return QStringLiteral("A gravação que tinha ficado sem resposta do servidor não ficou feita: pode enviá-la de "
                          "novo, tal como foi pedida, sem a repetir.");
}

QString KeptWriteRule::cannotTellText()
{
    return QStringLiteral("Não é possível saber se a gravação que ficou sem resposta do servidor ficou feita: fica "
                          "guardada neste computador. Consulte o registo antes de a repetir.");
}

QString KeptWriteRule::sentenceFor(KeptWriteFinding finding)
{
    switch (finding) {
    case KeptWriteFinding::applied:
        return appliedText();
    case KeptWriteFinding::notApplied:
        return notAppliedText();
    case KeptWriteFinding::cannotTell:
        return cannotTellText();
    }
    return cannotTellText();
}
