#include "repair/records/kanban_kept_writes.h"

#include "core/client/kept_write_rule.h"
#include "core/errors/office_failure_text.h"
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

// The writes whose effect the board shows, so that reading it tells whether they were applied.
bool keptOnTheBoard(const QString &operation)
{
    return operation == u"Move" || operation == u"Column.Color" || operation == u"Delete";
}

// The stamp a write went with: the column the card was in, the colour the column had.
QString kanbanStampField(const QString &operation)
{
    return operation == u"Move" ? QStringLiteral("From")
         : operation == u"Column.Color" ? QStringLiteral("Before")
                                        : QString();
}

struct keptBoardReading
{
    bool done = false;
    Rows rows;
    std::exception_ptr failure;
};

// One reading of the boards for every kept write decided together.
QCoro::Task<Rows> keptReadOnce(std::shared_ptr<KanbanService> client, QStringList templates,
                           std::shared_ptr<keptBoardReading> reading)
{
    if (!reading->done) {
        try {
            reading->rows = co_await KanbanKeptWrites::readBoards(client, templates);
        } catch (...) {
            reading->failure = std::current_exception();
        }
        reading->done = true;
    }
    if (reading->failure) {
        std::rethrow_exception(reading->failure);
    }
    co_return reading->rows;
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

KeptWriteFinding keptRecogniseOnBoard(const OutboxWrite &write, const Rows &rows)
{
    const std::optional<OutboxWrite::OfficeRequest> request = OutboxWrite::readOfficeRequest(write.request);
    if (!request) {
        return KeptWriteFinding::cannotTell;
    }
    const QString id = request->query.trimmed();
    if (write.action == u"Move") {
        const std::optional<Row> card = keptRowOf(rows, QStringLiteral("Card"), id);
        const bool there = card && card->value(QStringLiteral("Column")) == request->fields.value(QStringLiteral("State"));
        return there ? KeptWriteFinding::applied : KeptWriteFinding::notApplied;
    }
    if (write.action == u"Column.Color") {
        const std::optional<Row> column = keptRowOf(rows, QStringLiteral("Column"), id);
        const bool there = column
            && column->value(QStringLiteral("Color"))
                       .compare(request->fields.value(QStringLiteral("Color")).trimmed(), Qt::CaseInsensitive)
                   == 0;
        return there ? KeptWriteFinding::applied : KeptWriteFinding::notApplied;
    }
    // A deletion: gone from every board it could be on.
    return keptRowOf(rows, QStringLiteral("Card"), id) ? KeptWriteFinding::notApplied : KeptWriteFinding::applied;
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

// What the card or column holds now, as the board was read: nothing when it is not there.
std::optional<QString> keptHeldNow(const OutboxWrite &write, const OutboxWrite::OfficeRequest &request, const Rows &rows)
{
    const bool move = write.action == u"Move";
    const std::optional<Row> row = keptRowOf(rows, move ? QStringLiteral("Card") : QStringLiteral("Column"),
                                         request.query.trimmed());
    if (!row) {
        return std::nullopt;
    }
    return row->value(move ? QStringLiteral("Column") : QStringLiteral("Color")).trimmed();
}

// A kept move or colour is never laid over a change the board shows since it was chosen: it is
// let go, and the clerk told what the board holds now.
QString keptNotOnTheBoardText(const QString &name, const OutboxWrite &write, const QString &now, const Rows &rows)
{
    if (write.action == u"Move") {
        return name
            + QStringLiteral(" ficou sem resposta do servidor e não está no quadro: o cartão foi movido entretanto "
                             "para %1. Mova-o outra vez, se ainda for preciso.")
                  .arg(keptTitleOf(rows, now));
    }
    return name
        + QStringLiteral(" ficou sem resposta do servidor e não está no quadro: a coluna passou entretanto a %1. "
                         "Escolha-a outra vez, se ainda for preciso.")
              .arg(now.isEmpty() ? QStringLiteral("não ter cor própria") : QStringLiteral("ter a cor ") + now);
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

void KanbanKeptWrites::keep(const KanbanService &client, const QString &record, const QString &operation,
                            const QString &query, const QuenzorActionId &id, const QString &comId, const Row &fields)
{
    const WriteOutbox kept = outbox(client);
    if (id.held() && id.current() == comId) {
        QString stamp = fields.value(kanbanStampField(operation));
        // The store takes no missing text: a write without a stamp has an empty one.
        stamp = stamp.isNull() ? QStringLiteral("") : stamp;
        kept.keep({record, operation, comId, OutboxWrite::officeRequest(query, fields), stamp, 0});
    } else {
        kept.settle(comId);
    }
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

QCoro::Task<KanbanKeptOutcome> KanbanKeptWrites::decide(std::shared_ptr<KanbanService> client,
                                                        QStringList operations, QString recordPrefix,
                                                        QStringList templates)
{
    KanbanKeptOutcome outcome;
    const WriteOutbox kept = outbox(*client);
    const std::shared_ptr<keptBoardReading> reading = std::make_shared<keptBoardReading>();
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
        Rows board;
        if (keptOnTheBoard(write.action)) {
            KeptWriteRule::Area area;
            area.read = [client, templates, reading](OutboxWrite) { return keptReadOnce(client, templates, reading); };
            area.recognise = keptRecogniseOnBoard;
            const KeptWriteRule::Decision decision = co_await KeptWriteRule::decide(kept, write, area);
            board = decision.record;
            const QString name = keptNamed(write, *request, board);
            if (decision.finding == KeptWriteFinding::applied) {
                outcome.answered = true;
                outcome.said.append(keptDoneText(name));
                continue;
            }
            if (decision.finding == KeptWriteFinding::cannotTell) {
                outcome.said.append(KeptWriteRule::cannotTellText());
                continue;
            }
            // Sent again only over what it was chosen over; the back end checks that stamp too, for
            // a change made between this read and the send.
            const QString stamp = kanbanStampField(write.action);
            const std::optional<QString> now = keptHeldNow(write, *request, board);
            const bool stamped = !stamp.isEmpty() && request->fields.contains(stamp);
            const bool changed = now && (!stamped || now->compare(request->fields.value(stamp).trimmed(),
                                                                 Qt::CaseInsensitive) != 0);
            if (write.action != u"Delete" && changed) {
                kept.settle(write.comId);
                outcome.said.append(keptNotOnTheBoardText(name, write, *now, board));
                continue;
            }
        }
        // As itself, under its id: the back end applies it once, or refuses it in words.
        const QString name = keptNamed(write, *request, board);
        try {
            co_await client->write(write.action, request->query, request->fields, write.comId);
            kept.settle(write.comId);
            outcome.answered = true;
            outcome.said.append(keptDoneText(name));
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            if (QuenzorActionId::mayHaveBeenApplied(failure)) {
                outcome.said.append(keptStillText(name));
            } else {
                kept.settle(write.comId);
                outcome.said.append(keptRefusedText(name, OfficeFailureText::describe(failure)));
            }
        }
    }
    co_return outcome;
}
