#include "repair/records/kanban_kept_writes.h"

#include "core/client/kept_write_rule.h"
#include "core/errors/quenzor_exception.h"
#include "repair/records/kanban_board.h"
#include "repair/records/kanban_service.h"

#include "platform/data/ordered_json.h"

namespace {

// Whether a kept write on `record` is one of those asked for under `prefix` ("Card/" all cards,
// "Card/<id>" one card and its rows).
bool keptUnder(const QString &record, const QString &prefix)
{
    return prefix.endsWith(QLatin1Char('/')) ? record.startsWith(prefix)
                                             : record == prefix || record.startsWith(prefix + QLatin1Char('/'));
}

// The stamp a write went with: the column the card was in, the colour the column had.
QString kanbanStampField(const QString &operation)
{
    return operation == u"Move" ? QStringLiteral("From")
         : operation == u"Column.Color" ? QStringLiteral("Before")
                                        : QString();
}

std::optional<Row> keptRowOf(const Rows &rows, const QString &kind, const QString &id)
{
    for (const Row &row : rows) {
        if (row.contains(kind) && row.value(kind) == id) {
            return row;
        }
    }
    return std::nullopt;
}

QString keptTitleOf(const Rows &rows, const QString &column)
{
    const std::optional<Row> found = keptRowOf(rows, QStringLiteral("Column"), column);
    const QString title = found ? found->value(QStringLiteral("Title")).trimmed() : QString();
    return title.isEmpty() ? column : title;
}

// The write as the clerk knows it.
QString keptNamed(const OutboxWrite &write, const OutboxWrite::OfficeRequest &request, const Rows &rows)
{
    if (write.action == u"Move") {
        return QStringLiteral("A mudança do cartão para %1")
            .arg(keptTitleOf(rows, request.fields.value(QStringLiteral("State")).trimmed()));
    }
    if (write.action == u"Column.Color") {
        return QStringLiteral("A cor %1 da coluna %2")
            .arg(request.fields.value(QStringLiteral("Color")).trimmed(), keptTitleOf(rows, request.query.trimmed()));
    }
    if (write.action == u"Create") {
        return QStringLiteral("A criação de um cartão");
    }
    if (write.action == u"Delete") {
        return QStringLiteral("A eliminação de um cartão");
    }
    return QStringLiteral("Uma alteração do cartão");
}

QString keptDoneText(const QString &name)
{
    return name + QStringLiteral(", que tinha ficado sem resposta do servidor, ficou feita, uma só vez.");
}

QString keptRefusedText(const QString &name, const QString &why)
{
    return name + QStringLiteral(", que tinha ficado sem resposta do servidor, não foi feita: ") + why;
}

QString keptStillText(const QString &name)
{
    return name + QStringLiteral(" continua sem resposta do servidor: fica guardada neste computador e nunca se "
                                 "repete.");
}

} // namespace

WriteOutbox KanbanKeptWrites::outbox(const KanbanService &client)
{
    return WriteOutbox(client.outboxOwner());
}

QString KanbanKeptWrites::cardRecord(const QString &card, const QString &operation, const QString &comId)
{
    const QString record = QStringLiteral("Card/") + card;
    static const QStringList ofTheCard{QStringLiteral("Create"), QStringLiteral("Move"), QStringLiteral("Save"),
                                       QStringLiteral("Wait"), QStringLiteral("Delete")};
    if (ofTheCard.contains(operation)) {
        return record;
    }
    if (operation == u"Maps.Save") {
        return record + QStringLiteral("/Map");
    }
    return record + QLatin1Char('/') + operation + QLatin1Char('/') + comId;
}

QString KanbanKeptWrites::keep(const KanbanService &client, const QString &record, const QString &operation,
                               const QString &query, const QuenzorActionId &id, const QString &comId, const Row &fields,
                               bool secret)
{
    const WriteOutbox kept = outbox(client);
    if (secret) {
        kept.settle(comId);
        return id.held() && id.current() == comId ? WriteOutbox::notKeptText(WriteOutbox::Kept::holdsSecret)
                                                  : QString();
    }
    if (id.held() && id.current() == comId) {
        QString stamp = fields.value(kanbanStampField(operation));
        // The store takes no missing text: a write without a stamp has an empty one.
        stamp = stamp.isNull() ? QStringLiteral("") : stamp;
        return WriteOutbox::notKeptText(kept.keep({record, operation, comId, OutboxWrite::officeRequest(query, fields), stamp, 0}));
    }
    kept.settle(comId);
    return QString();
}

QString KanbanKeptWrites::storedColor(const KanbanBoard &board)
{
    const OrderedJson &data = board.data();
    const bool named = data.is_object() && data.contains("color") && !data.at("color").is_null();
    return named ? board.color() : QStringLiteral("");
}

QCoro::Task<Rows> KanbanKeptWrites::readBoards(std::shared_ptr<KanbanService> client, QStringList templates)
{
    Rows rows;
    for (const QString &code : templates) {
        // Every day: a card's place is looked for wherever it is, not only in the board's period.
        const Row fields{{QStringLiteral("Cards"), code},
                         {QStringLiteral("User"), client->session().user},
                         {QStringLiteral("Begin"), QStringLiteral("2000-01-01")},
                         {QStringLiteral("End"), QStringLiteral("9999-12-31")},
                         {QStringLiteral("Open"), QStringLiteral("0")},
                         {QStringLiteral("Agenda"), QStringLiteral("0")}};
        const QList<KanbanBoard> boards = co_await client->boards(fields);
        for (const KanbanBoard &board : boards) {
            rows.append(Row{{QStringLiteral("Column"), board.id()},
                            {QStringLiteral("Title"), board.title()},
                            {QStringLiteral("Color"), storedColor(board)}});
            for (const KanbanCard &card : board.cards()) {
                rows.append(Row{{QStringLiteral("Card"), card.id()}, {QStringLiteral("Column"), board.id()}});
            }
        }
    }
    co_return rows;
}

Row KanbanKeptWrites::following(const QString &operation, const Row &before, Row fields)
{
    if (operation == u"Move" && fields.contains(QStringLiteral("From"))) {
        fields.insert(QStringLiteral("From"), before.value(QStringLiteral("State")));
    } else if (operation == u"Column.Color" && fields.contains(QStringLiteral("Before"))) {
        fields.insert(QStringLiteral("Before"), before.value(QStringLiteral("Color")));
    }
    return fields;
}

namespace {
// Sends a kept write again exactly as first sent, under its id.
QCoro::Task<Rows> keptResend(std::shared_ptr<KanbanService> client, OutboxWrite write)
{
    const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(write.request);
    co_return co_await client->write(write.action, request->query, request->fields, write.comId);
}
} // namespace

QCoro::Task<KanbanKeptOutcome> KanbanKeptWrites::decide(std::shared_ptr<KanbanService> client,
                                                        QStringList operations, QString recordPrefix,
                                                        QStringList templates)
{
    KanbanKeptOutcome outcome;
    const WriteOutbox kept = outbox(*client);
    struct Answered
    {
        OutboxWrite write;
        OutboxWrite::OfficeRequest request;
        KeptWriteAnswer answer;
        QString words;
    };
    QList<Answered> answers;
    // A record whose earlier write is still unanswered: its later writes wait behind it.
    QStringList waiting;
    for (const OutboxWrite &write : kept.all()) {
        if (!operations.contains(write.action) || !keptUnder(write.record, recordPrefix)) {
            continue;
        }
        const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(write.request);
        if (!request) {
            // Not a request this program wrote: nothing could send it as it went.
            kept.settle(write.comId);
            continue;
        }
        if (waiting.contains(write.record)) {
            continue;
        }
        // Settled only by the answer to its own id: the back end applies it once, or turns it down
        // in words (a move or colour chosen before another user's change is refused by its stamp).
        KeptWriteRule::Resend resend;
        resend.send = [client](OutboxWrite sent) { return keptResend(client, sent); };
        const KeptWriteRule::Answer answer = co_await KeptWriteRule::settleByItsId(kept, write, resend);
        if (answer.answer == KeptWriteAnswer::unanswered) {
            waiting.append(write.record);
        } else {
            outcome.answered = true;
        }
        answers.append({write, *request, answer.answer, answer.refusedText});
    }
    if (answers.isEmpty()) {
        co_return outcome;
    }
    // Read only to name the columns as the clerk knows them; a failed read names them by code.
    Rows board;
    try {
        board = co_await readBoards(client, templates);
    } catch (...) {
        board.clear();
    }
    for (const Answered &answered : answers) {
        const QString name = keptNamed(answered.write, answered.request, board);
        switch (answered.answer) {
        case KeptWriteAnswer::applied:
            outcome.done.append(keptDoneText(name));
            break;
        case KeptWriteAnswer::refused:
            outcome.said.append(keptRefusedText(name, answered.words));
            break;
        case KeptWriteAnswer::unanswered:
            outcome.said.append(keptStillText(name));
            break;
        }
    }
    co_return outcome;
}
