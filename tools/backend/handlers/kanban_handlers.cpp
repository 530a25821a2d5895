// The card board: templates of boards (columns) per company, their cards, and the company's
// sign-in users as the board's users. Boards and cards are stored, so a card created on the
// board is still there after a restart.
#include "handler_areas.h"
#include "handler_registry.h"
#include "handlers/kanban_card_handlers.h"
#include "handlers/kanban_card_sample_data.h"
#include "handlers/kanban_sample_data.h"
#include "handlers/kanban_tab_handlers.h"
#include "handlers/office_document_rows.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace {

// Board replies are written the way the real back end varies them: some boards in strict
// JSON, others with bare keys, apostrophes and trailing commas.
class KanbanJsonWriter
{
public:
    explicit KanbanJsonWriter(bool relaxed)
        : m_relaxed(relaxed)
    {
    }

    QString text(const QString &value) const
    {
        const QChar quote = m_relaxed ? QLatin1Char('\'') : QLatin1Char('"');
        QString out = quote;
        for (const QChar c : value) {
            if (c == quote || c == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                out += c;
            } else if (c.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
        return out + quote;
    }

    // Relaxed names go out bare and unescaped, so they have to be plain identifiers. The names
    // used here are fixed strings or column names from a SELECT, which meet that rule.
    QString key(const QString &name) const { return m_relaxed ? name : text(name); }

    // `{k: v, ...}` from entries whose values are already written.
    QString object(const QList<std::pair<QString, QString>> &entries) const
    {
        // Values are inserted exactly as given, so the caller must pass strings through `text()`
        // and nested parts through `list()` or `object()` first. That is also how numbers stay
        // unquoted: they are simply handed over as they are.
        QStringList parts;
        for (const auto &[name, value] : entries) {
            parts.append(key(name) + QLatin1Char(':') + value);
        }
        return QLatin1Char('{') + join(parts) + QLatin1Char('}');
    }

    QString list(const QStringList &values) const { return QLatin1Char('[') + join(values) + QLatin1Char(']'); }

private:
    // Relaxed output gets a trailing comma after the last part, as in `{id:'A',}`. An empty list
    // is exempt, because `[,]` would no longer mean an empty array; it stays `[]` in both modes.
    QString join(const QStringList &parts) const
    {
        QString out = parts.join(QLatin1Char(','));
        return m_relaxed && !parts.isEmpty() ? out + QLatin1Char(',') : out;
    }

    // Fixed for the writer's life, so quotes, keys and commas within one object always follow the
    // same style.
    bool m_relaxed;
};

// Turns one card row into an object whose keys are the row's column names. Empty values are left
// out to keep the reply short, so a reader has to treat a missing key as empty. `progress` is the
// exception: it is always present and unquoted, with 0 standing in for an empty value.
QString kanbanCardObject(const KanbanJsonWriter &writer, const Fields &card)
{
    QList<std::pair<QString, QString>> entries;
    for (const auto &[name, value] : card) {
        if (name == QLatin1String("progress")) {
            entries.append({name, value.isEmpty() ? QStringLiteral("0") : value});
        } else if (!value.isEmpty()) {
            entries.append({name, writer.text(value)});
        }
    }
    return writer.object(entries);
}

// Templates ("Template") and the company's sign-in users ("User").
SoapReply kanbanLookup(HandlerContext &context)
{
    // Both kinds go into one flat list with the same three columns, and `Kind` is what tells them
    // apart. Values are picked by their place in the SELECT, so reordering its columns would swap
    // code and label.
    QList<Fields> rows;
    for (const Fields &row : context.rows(QStringLiteral("SELECT code, label FROM kanban_templates WHERE company = ? "
                                                         "ORDER BY position"),
                                          {context.company()})) {
        rows.append({{QStringLiteral("Kind"), QStringLiteral("Template")},
                     {QStringLiteral("Code"), row.at(0).second},
                     {QStringLiteral("Label"), row.at(1).second}});
    }
    for (const Fields &row : context.rows(QStringLiteral("SELECT user_name FROM user_companies WHERE company = ? "
                                                         "ORDER BY position, user_name"),
                                          {context.company()})) {
        // Users have no separate display name here, so the sign-in name serves as both code and
        // label.
        rows.append({{QStringLiteral("Kind"), QStringLiteral("User")},
                     {QStringLiteral("Code"), row.at(0).second},
                     {QStringLiteral("Label"), row.at(0).second}});
    }
    return SoapReply::jqRows(rows);
}

// The template's boards, one per row, each with the cards open at some time in the period.
SoapReply kanbanQuery(HandlerContext &context)
{
    const QString templateCode = context.field(QStringLiteral("Cards")).trimmed();
    const QDate begin = QDate::fromString(context.field(QStringLiteral("Begin")).trimmed(), Qt::ISODate);
    const QDate end = QDate::fromString(context.field(QStringLiteral("End")).trimmed(), Qt::ISODate);
    // A missing or malformed date parses to an invalid QDate and is refused like a reversed
    // period. Begin and end may be equal, which asks for a single day.
    if (!begin.isValid() || !end.isValid() || begin > end) {
        throw HandlerError(QStringLiteral("Erro_Periodo"), QStringLiteral("Verifique o intervalo de datas."));
    }
    // Only the exact value "1" narrows the reply to unfinished cards; an absent field or any other
    // text keeps finished ones in.
    const bool openOnly = context.field(QStringLiteral("Open")).trimmed() == QLatin1String("1");
    const QList<Fields> boards =
        context.rows(QStringLiteral("SELECT id, title, color, capacity, drag_to FROM kanban_boards "
                                    "WHERE company = ? AND template = ? ORDER BY position"),
                     {context.company(), templateCode});
    QList<Fields> rows;
    for (qsizetype i = 0; i < boards.size(); ++i) {
        const Fields &board = boards.at(i);
        // The style alternates with the board's place in the result: the first board is strict,
        // the second relaxed, the third strict again. The one writer serves the board and its
        // cards, so a payload never mixes styles.
        const KanbanJsonWriter writer(i % 2 == 1);
        QStringList cards;
        // A card belongs to the period if it started by its end and was not finished before its
        // begin. One that ran from the 5th to the 12th is found for the 10th to the 20th, but not
        // for the 13th to the 20th. The dates are compared as text, which works because yyyy-MM-dd
        // sorts in date order. The aliases `Wait` and `Canceled` matter too, since column names
        // become the keys of the card object.
        const QList<Fields> found = context.rows(
            QStringLiteral("SELECT id, label, title, description, color, priority, progress, start_date, end_date, "
                           "wait AS Wait, canceled AS Canceled, user FROM kanban_cards "
                           "WHERE company = ? AND board = ? AND start_date <= ? "
                           "AND (finished_on IS NULL OR finished_on >= ?) AND (? = 0 OR finished_on IS NULL) "
                           "ORDER BY position, start_date, id"),
            {context.company(), board.at(0).second, end.toString(Qt::ISODate), begin.toString(Qt::ISODate),
             openOnly ? 1 : 0});
        for (const Fields &card : found) {
            cards.append(kanbanCardObject(writer, card));
        }
        QStringList targets;
        // `drag_to` is a comma-separated list of board ids. Skipping empty parts makes an empty
        // column give no targets, where a plain split would give one empty id.
        for (const QString &target : board.at(4).second.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            targets.append(writer.text(target));
        }
        QList<std::pair<QString, QString>> entries = {{QStringLiteral("id"), writer.text(board.at(0).second)},
                                                      {QStringLiteral("title"), writer.text(board.at(1).second)}};
        if (!board.at(2).second.isEmpty()) {
            entries.append({QStringLiteral("color"), writer.text(board.at(2).second)});
        }
        // The capacity is stored as text but written without quotes, so "5" reaches the client as
        // the number 5. A board without a limit has an empty capacity and gets no `max` key at
        // all.
        if (!board.at(3).second.isEmpty()) {
            entries.append({QStringLiteral("max"), board.at(3).second});
        }
        // Unlike colour and capacity, these two lists are written even when empty, so a last
        // column still carries `dragTo` and an unused one still carries `item`.
        entries.append({QStringLiteral("dragTo"), writer.list(targets)});
        entries.append({QStringLiteral("item"), writer.list(cards)});
        rows.append({{QStringLiteral("Payload"), writer.object(entries)}});
    }
    return SoapReply::jqRows(rows);
}

// A new card with the id the client chose, on the template's first board. The same id again
// is confirmed without a second card: a client that lost the answer repeats the request.
SoapReply kanbanCreate(HandlerContext &context)
{
    const QString id = context.field(QStringLiteral("Query")).trimmed();
    const QString templateCode = context.field(QStringLiteral("Cards")).trimmed();
    if (id.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Cartao"), QStringLiteral("Falta o identificador do cartão."));
    }
    // Looked up by id alone, because card ids are unique across all companies. The owner then
    // separates a repeated request, which is confirmed, from an id held by another company, which
    // is refused before the INSERT could hit the primary key.
    const QVariant owner = context.scalar(QStringLiteral("SELECT company FROM kanban_cards WHERE id = ?"), {id});
    if (owner.isValid()) {
        if (owner.toString() != context.company()) {
            throw HandlerError(QStringLiteral("Erro_Cartao"), QStringLiteral("Este identificador já está em uso."));
        }
        return SoapReply::jqRows({{{QStringLiteral("Confirmado"), QStringLiteral("1")}}});
    }
    // The board with the lowest position in the template is the entry column. No row means the
    // template is unknown to this company or has no boards, and both are answered with the same
    // error.
    const QVariant first = context.scalar(QStringLiteral("SELECT id FROM kanban_boards WHERE company = ? AND "
                                                         "template = ? ORDER BY position LIMIT 1"),
                                          {context.company(), templateCode});
    if (!first.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Quadro"), QStringLiteral("O quadro Kanban indicado não existe."));
    }
    // The new card goes to the end of the column. COALESCE turns the NULL that MAX gives for an
    // empty board into 0, so the first card there gets position 1.
    const QVariant last = context.scalar(QStringLiteral("SELECT COALESCE(MAX(position), 0) FROM kanban_cards "
                                                        "WHERE company = ? AND board = ?"),
                                         {context.company(), first});
    // The name the user gave it; a card made without one still reads as new.
    QString label = context.field(QStringLiteral("Label")).trimmed().left(120);
    if (label.isEmpty()) {
        label = QStringLiteral("Novo cartão");
    }
    // `finished_on` is not set and stays NULL, which is what marks the card as open in
    // `kanbanQuery`. The session's user is stored as the card's creator.
    context.exec(QStringLiteral("INSERT INTO kanban_cards (id, company, board, label, progress, start_date, user, "
                                "position) VALUES (?, ?, ?, ?, 0, ?, ?, ?)"),
                 {id, context.company(), first, label, QDate::currentDate().toString(Qt::ISODate),
                  context.session().user, last.toInt() + 1});
    // Has to run before the UPDATE below, which changes a field row of this card and would find
    // nothing to change if the template's fields were not there yet.
    KanbanCardSampleData::addTemplateFields(context, id, templateCode);
    // The name is kept twice: on the card and in the data field bound to `label`. A card without a
    // name of its own leaves that field at the template's default instead of filling it with the
    // placeholder text.
    if (label != QStringLiteral("Novo cartão")) {
        context.exec(QStringLiteral("UPDATE kanban_fields SET value = ? WHERE card = ? AND bind = 'label'"), {label, id});
    }
    KanbanCardSampleData::addHistory(context, id, context.session().user, QStringLiteral("Criou o cartão"),
                                     QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return SoapReply::jqRows({{{QStringLiteral("Confirmado"), QStringLiteral("1")}}});
}

// Moves a stored card to a board that its own board lists among its destinations; any other
// target is refused, so a stale client cannot skip a stage.
SoapReply kanbanMove(HandlerContext &context)
{
    const QString id = context.field(QStringLiteral("Query")).trimmed();
    const QString target = context.field(QStringLiteral("State")).trimmed();
    // The card is joined to its present board to get both the allowed destinations and the
    // template. A card of another company yields no row, so it is answered as if it did not exist.
    const QList<Fields> found = context.rows(QStringLiteral("SELECT b.drag_to, b.template FROM kanban_cards c "
                                                            "JOIN kanban_boards b ON b.company = c.company AND b.id = c.board "
                                                            "WHERE c.id = ? AND c.company = ?"),
                                             {id, context.company()});
    if (found.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Cartao"), QStringLiteral("O cartão indicado não existe."));
    }
    const QStringList destinations = found.first().at(0).second.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // `drag_to` is plain text that no foreign key guards, so being listed there does not prove
    // that a board exists. This lookup checks that the target is a real board of the same template
    // and company.
    const QVariant sameTemplate = context.scalar(QStringLiteral("SELECT 1 FROM kanban_boards WHERE company = ? AND id = ? "
                                                                "AND template = ?"),
                                                 {context.company(), target, found.first().at(1).second});
    // A move carries the column the card was in when it was chosen: one chosen before another
    // user moved the card is refused, never laid over that later move.
    const QString from = context.field(QStringLiteral("From")).trimmed();
    const QString now = context.scalar(QStringLiteral("SELECT board FROM kanban_cards WHERE id = ? AND company = ?"),
                                       {id, context.company()})
                            .toString();
    // Checked before the destination rule so that a stale move gets the more useful answer. If two
    // clients both move a card from ENTRADA to DIAGNOSTICO, the second is told where the card went
    // instead of being told that the column is not allowed. A request without `From` skips this
    // check.
    if (!from.isEmpty() && from != now) {
        const QVariant title = context.scalar(QStringLiteral("SELECT title FROM kanban_boards WHERE company = ? AND "
                                                             "id = ?"),
                                              {context.company(), now});
        throw HandlerError(QStringLiteral("Erro_Alterado"),
                           QStringLiteral("O cartão foi movido entretanto para %1 por outro utilizador: esta mudança "
                                          "não foi feita.")
                               .arg(title.toString()));
    }
    if (!destinations.contains(target) || !sameTemplate.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Movimento"),
                           QStringLiteral("Este cartão não pode passar para a coluna indicada."));
    }
    // Asked before the capacity check and before anything is written, so a refusal here leaves the
    // card where it was.
    kanbanRequire(context, id, QStringLiteral("State.Change"), QStringLiteral("mover este cartão"));
    const QList<Fields> column = context.rows(QStringLiteral("SELECT title, capacity FROM kanban_boards "
                                                             "WHERE company = ? AND id = ?"),
                                              {context.company(), target});
    bool limited = false;
    // An empty or non-numeric capacity leaves `limited` false, and zero or less is ignored as
    // well, so all of these mean a column without a limit.
    const int capacity = column.isEmpty() ? 0 : column.first().at(1).second.trimmed().toInt(&limited);
    if (limited && capacity > 0) {
        // The card itself is left out of the count, and finished cards in the column are counted
        // too. With a capacity of 4 and 3 other cards the move goes through; with 4 others it is
        // refused.
        const int held = context.scalar(QStringLiteral("SELECT COUNT(*) FROM kanban_cards WHERE company = ? AND "
                                                       "board = ? AND id <> ?"),
                                        {context.company(), target, id})
                             .toInt();
        if (held >= capacity) {
            throw HandlerError(QStringLiteral("Erro_Capacidade"),
                               QStringLiteral("A coluna %1 está cheia (%2 de %3 cartões): liberte um lugar antes de mover.")
                                   .arg(column.first().at(0).second)
                                   .arg(held)
                                   .arg(capacity));
        }
    }
    const QVariant last = context.scalar(QStringLiteral("SELECT COALESCE(MAX(position), 0) FROM kanban_cards "
                                                        "WHERE company = ? AND board = ?"),
                                         {context.company(), target});
    // The card joins the end of the target column, one past the highest position there. The
    // positions left behind in the old column are not closed up, since only their order is used.
    context.exec(QStringLiteral("UPDATE kanban_cards SET board = ?, position = ? WHERE id = ? AND company = ?"),
                 {target, last.toInt() + 1, id, context.company()});
    const QVariant title = context.scalar(QStringLiteral("SELECT title FROM kanban_boards WHERE company = ? AND id = ?"),
                                          {context.company(), target});
    // Written after the move has been stored, with the title of the new column, so the history
    // reads in the words the user sees on the board.
    KanbanCardSampleData::addHistory(context, id, context.session().user,
                                     QStringLiteral("Moveu para %1").arg(title.toString()),
                                     QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return SoapReply::jqRows({{{QStringLiteral("Confirmado"), QStringLiteral("1")}}});
}

// Deletes a card and everything kept on it; only whoever created it may.
SoapReply kanbanDelete(HandlerContext &context)
{
    const QString id = context.field(QStringLiteral("Query")).trimmed();
    // This check ties the card to the company. The deletes in the loop below go by card id alone,
    // so without it they could strip the data of a card that belongs to another company.
    if (!context.scalar(QStringLiteral("SELECT 1 FROM kanban_cards WHERE id = ? AND company = ?"), {id, context.company()})
             .isValid()) {
        throw HandlerError(QStringLiteral("Erro_Cartao"), QStringLiteral("O cartão indicado não existe."));
    }
    kanbanRequire(context, id, QStringLiteral("Delete"), QStringLiteral("eliminar este cartão"));
    // The rows that point to the card go first and the card itself last, so none of them is left
    // referring to a card that is gone. A new table keyed by `card` has to be added to this list.
    for (const char *table : {"kanban_fields", "kanban_card_users", "kanban_notes", "kanban_files", "kanban_history",
                              "kanban_maps", "kanban_links"}) {
        // The table names are the fixed list above, never from the request.
        context.exec(QStringLiteral("DELETE FROM %1 WHERE card = ?").arg(QLatin1String(table)), {id});
    }
    context.exec(QStringLiteral("DELETE FROM kanban_cards WHERE id = ? AND company = ?"), {id, context.company()});
    return SoapReply::jqRows({{{QStringLiteral("Confirmado"), QStringLiteral("1")}}});
}

// The colour of one board of a template, as "#RRGGBB".
SoapReply kanbanColumnColor(HandlerContext &context)
{
    const QString id = context.field(QStringLiteral("Query")).trimmed();
    const QString templateCode = context.field(QStringLiteral("Cards")).trimmed();
    const QString color = context.field(QStringLiteral("Color")).trimmed();
    // Accepts only a hash and six hex digits, so colour names are refused here even though stored
    // columns may have one, as the sample boards do.
    static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!rgb.match(color).hasMatch()) {
        throw HandlerError(QStringLiteral("Erro_Cor"), QStringLiteral("Indique uma cor válida."));
    }
    // The board must belong to the template named in the request as well as to the company; a
    // valid id under the wrong template is refused.
    const QVariant board = context.scalar(QStringLiteral("SELECT id FROM kanban_boards WHERE company = ? AND "
                                                         "template = ? AND id = ?"),
                                          {context.company(), templateCode, id});
    if (!board.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Quadro"), QStringLiteral("O quadro Kanban indicado não existe."));
    }
    // A colour carries the one the column had when it was chosen: a colour chosen before another
    // user's change is refused, never laid over it.
    if (context.request().job.has(QStringLiteral("Before"))) {
        const QString before = context.field(QStringLiteral("Before")).trimmed();
        const QString stored = context.scalar(QStringLiteral("SELECT color FROM kanban_boards WHERE company = ? AND "
                                                             "id = ?"),
                                              {context.company(), id})
                                   .toString();
        // Refused only if the stored colour differs from both the earlier one and the new one.
        // With `Before` #111111 and new #222222, a stored #333333 is a conflict, while a stored
        // #222222 passes, so repeating a request whose answer was lost does no harm. Case is
        // ignored because colours are saved in upper case but may arrive in lower case.
        if (stored.compare(before, Qt::CaseInsensitive) != 0 && stored.compare(color, Qt::CaseInsensitive) != 0) {
            const QString title = context.scalar(QStringLiteral("SELECT title FROM kanban_boards WHERE company = ? AND "
                                                                "id = ?"),
                                                 {context.company(), id})
                                      .toString();
            throw HandlerError(QStringLiteral("Erro_Alterado"),
                               QStringLiteral("A cor da coluna %1 foi mudada entretanto por outro utilizador para %2: "
                                              "a cor %3 não foi gravada.")
                                   .arg(title, stored.isEmpty() ? QStringLiteral("nenhuma") : stored, color.toUpper()));
        }
    }
    context.exec(QStringLiteral("UPDATE kanban_boards SET color = ? WHERE company = ? AND template = ? AND id = ?"),
                 {color.toUpper(), context.company(), templateCode, id});
    return SoapReply::jqRows({{{QStringLiteral("Confirmado"), QStringLiteral("1")}}});
}

// Run as the last part of the migration below. Dates are counted from the day the database was
// created, so the sample periods fit that day.
void seedKanban(QSqlDatabase &db)
{
    KanbanSampleData::seed(db, OfficeDocumentRows::createdOn(db));
}

} // namespace

void registerKanbanHandlers(HandlerRegistry &registry)
{
    // Templates come before boards and boards before cards, following the foreign keys. A board id
    // is unique within a company, not just within a template, so two templates cannot share one;
    // this is why the handlers can find a board by company and id. Card ids are unique over all
    // companies. `finished_on` is the one column that may be NULL, and NULL there means open. The
    // index serves reading a column in order and finding its highest position.
    registry.addMigration(
        {QStringLiteral("kanban-001"),
         {QStringLiteral("CREATE TABLE kanban_templates (company TEXT NOT NULL REFERENCES companies(code), "
                         "code TEXT NOT NULL, label TEXT NOT NULL, position INTEGER NOT NULL, "
                         "PRIMARY KEY (company, code))"),
          QStringLiteral("CREATE TABLE kanban_boards (company TEXT NOT NULL, template TEXT NOT NULL, id TEXT NOT NULL, "
                         "title TEXT NOT NULL, color TEXT NOT NULL DEFAULT '', capacity TEXT NOT NULL DEFAULT '', "
                         "drag_to TEXT NOT NULL DEFAULT '', position INTEGER NOT NULL, PRIMARY KEY (company, id), "
                         "FOREIGN KEY (company, template) REFERENCES kanban_templates(company, code))"),
          QStringLiteral("CREATE TABLE kanban_cards (id TEXT PRIMARY KEY, company TEXT NOT NULL, board TEXT NOT NULL, "
                         "label TEXT NOT NULL, title TEXT NOT NULL DEFAULT '', description TEXT NOT NULL DEFAULT '', "
                         "color TEXT NOT NULL DEFAULT '', priority TEXT NOT NULL DEFAULT '', "
                         "progress INTEGER NOT NULL DEFAULT 0, start_date TEXT NOT NULL, "
                         "end_date TEXT NOT NULL DEFAULT '', wait TEXT NOT NULL DEFAULT '', "
                         "canceled TEXT NOT NULL DEFAULT '', user TEXT NOT NULL DEFAULT '', finished_on TEXT, "
                         "position INTEGER NOT NULL, FOREIGN KEY (company, board) REFERENCES kanban_boards(company, id))"),
          QStringLiteral("CREATE INDEX kanban_cards_board ON kanban_cards (company, board, position)")},
         seedKanban});
    using Kind = HandlerRegistry::Kind;
    // The first two only read and are registered as such; the other four change stored rows and
    // are marked as writes.
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.Lookup"), {}, Kind::Read, kanbanLookup);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.Query"), {}, Kind::Read, kanbanQuery);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.Create"), {}, Kind::Write, kanbanCreate);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.Move"), {}, Kind::Write, kanbanMove);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.Delete"), {}, Kind::Write, kanbanDelete);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.Column.Color"), {}, Kind::Write, kanbanColumnColor);
    registerKanbanCardHandlers(registry);
}
