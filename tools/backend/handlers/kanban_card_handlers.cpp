// One card of the card board: its data fields (read and saved with change stamps), the hold
// flag, and its users, notes, files, history, address and links. All stored, so a saved value
// reads back after a restart.
#include "handlers/kanban_card_handlers.h"

#include "handler_registry.h"
#include "field_rule_words.h"
#include "handlers/kanban_card_sample_data.h"
#include "handlers/kanban_tab_handlers.h"
#include "handlers/office_document_rows.h"
#include "handlers/value_checks.h"
#include "platform/field_rules.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QXmlStreamReader>

namespace {

// Local time as text that runs from year down to second, so sorting a created column as text also
// sorts it by time. kanbanHistoryRows counts on that for its order.
QString kanbanNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The first eight hexadecimal digits of a new random UUID. A stamp carries no time and no order:
// it is only compared for equality, so a new one has to be written with each stored value.
QString kanbanStamp()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

// The card's id as the query; refused unless it is a card of the signed-in company.
QString kanbanCardOf(HandlerContext &context)
{
    const QString id = context.field(QStringLiteral("Query")).trimmed();
    // The company is part of the search, so a card of another company gets the same answer as an
    // id that does not exist. The handlers here call this first, which is why their later queries
    // can go by the card id alone.
    if (!context.scalar(QStringLiteral("SELECT 1 FROM kanban_cards WHERE id = ? AND company = ?"), {id, context.company()})
             .isValid()) {
        throw HandlerError(QStringLiteral("Erro_Cartao"), QStringLiteral("O cartão indicado não existe."));
    }
    return id;
}

// The user comes from the session and not from the request. It is called after the change itself,
// so a request refused earlier adds no history row.
void kanbanHistory(HandlerContext &context, const QString &card, const QString &what)
{
    KanbanCardSampleData::addHistory(context, card, context.session().user, what, kanbanNow());
}

// A single row with Confirmado set to 1. There is no matching row for failure: a refused request
// leaves its handler through HandlerError before it gets here.
SoapReply kanbanConfirmed()
{
    return SoapReply::jqRows({{{QStringLiteral("Confirmado"), QStringLiteral("1")}}});
}

// One row per data field: the field as strict JSON, its label and its change stamp.
SoapReply kanbanRead(HandlerContext &context)
{
    const QString card = kanbanCardOf(context);
    QList<Fields> rows;
    // The loop reads the columns by position, from 0 for bind to 8 for stamp, so a column added to
    // or moved in this SELECT shifts the numbers used below.
    for (const Fields &field : context.rows(
             QStringLiteral("SELECT bind, label, type, options, read_only, required, object, value, stamp "
                            "FROM kanban_fields WHERE card = ? ORDER BY position"),
             {card})) {
        // ReadOnly goes out as a JSON boolean, while required and object go out as the texts true
        // and false. Keep the two kinds apart, because changing either changes what a client
        // receives.
        QJsonObject payload{{QStringLiteral("bind"), field.at(0).second},
                            {QStringLiteral("label"), field.at(1).second},
                            {QStringLiteral("type"), field.at(2).second},
                            {QStringLiteral("ReadOnly"), field.at(4).second == QLatin1String("1")},
                            {QStringLiteral("required"), field.at(5).second == QLatin1String("1") ? "true" : "false"},
                            {QStringLiteral("object"), field.at(6).second == QLatin1String("1") ? "true" : "false"},
                            {QStringLiteral("value"), field.at(7).second}};
        // Options are stored as JSON text. Only text that parses to an array adds the key, so a
        // field without a list has no options key at all rather than an empty one.
        const QJsonDocument options = QJsonDocument::fromJson(field.at(3).second.toUtf8());
        if (options.isArray()) {
            payload.insert(QStringLiteral("options"), options.array());
        }
        // The stamp travels beside the payload, and a client has to send it back with the new
        // value for kanbanSave to accept the change.
        rows.append({{QStringLiteral("Payload"), QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))},
                     {QStringLiteral("Descricao"), field.at(1).second},
                     {QStringLiteral("Stamp"), field.at(8).second}});
    }
    return SoapReply::jqRows(rows);
}

// The card's own columns that a field of the same bind keeps in step, so the board shows it.
QString kanbanCardColumn(const QString &bind)
{
    // Each bind maps to a column of the same name, but the table also serves as the list of
    // columns that a save may write on kanban_cards. A bind added here needs a column there.
    static const QHash<QString, QString> columns = {
        {QStringLiteral("progress"), QStringLiteral("progress")},   {QStringLiteral("priority"), QStringLiteral("priority")},
        {QStringLiteral("color"), QStringLiteral("color")},         {QStringLiteral("description"), QStringLiteral("description")},
        {QStringLiteral("end_date"), QStringLiteral("end_date")},   {QStringLiteral("label"), QStringLiteral("label")},
        {QStringLiteral("title"), QStringLiteral("title")}};
    // A bind outside the table, such as budget, gives an empty string, which kanbanSave takes to
    // mean that the value lives in kanban_fields only.
    return columns.value(bind);
}

// Applies a `<fields>` document: each field's new value, when its stamp is still the stored one.
// A value the field's type cannot hold is refused with the field's label and the reason.
// A list's value is one of the field's own options.
void kanbanCheckValue(const QString &type, const QString &label, const QString &value, const QString &options)
{
    FieldRules::Checked read = FieldRules::typedValue(type, value);
    // The list check runs only once the type check has passed, so a first failure keeps its own
    // reason. For the other types the options are ignored.
    if (read.ok() && type == QLatin1String("lov")) {
        QStringList allowed;
        // What counts is the value key of each option, not its Name: for the sample priorities
        // High is in the list and Alta is not. Options that are not a JSON array leave the list
        // empty.
        for (const QJsonValue &option : QJsonDocument::fromJson(options.toUtf8()).array()) {
            allowed.append(option.toObject().value(QStringLiteral("value")).toString());
        }
        read = FieldRules::choice(value, allowed);
    }
    if (!read.ok()) {
        throw HandlerError(QStringLiteral("Erro_Valor"),
                           QStringLiteral("%1: \"%2\" não é aceite. %3").arg(label, quotedValue(value), fieldRuleWords(read)));
    }
}

// Works through the document one field element at a time: look up the stored field, check that it
// may change, check the value, compare the stamp, then write. The first field that fails ends the
// request with an error naming that field, and a single history row covers the fields that were
// changed.
SoapReply kanbanSave(HandlerContext &context)
{
    const QString card = kanbanCardOf(context);
    kanbanRequire(context, card, QStringLiteral("Change"), QStringLiteral("alterar este cartão"));
    QXmlStreamReader xml(context.field(QStringLiteral("Values")));
    QStringList labels;
    while (!xml.atEnd()) {
        // Only the start of a field element matters; the root element, blank text and end tags are
        // passed over.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("field")) {
            continue;
        }
        // Both attributes have to be read before readElementText, which moves the reader on to the
        // end tag, where they are no longer available.
        const QString bind = xml.attributes().value(QStringLiteral("id")).toString();
        const QString stamp = xml.attributes().value(QStringLiteral("stamp")).toString();
        const QString value = xml.readElementText();
        const QList<Fields> stored =
            context.rows(QStringLiteral("SELECT label, stamp, read_only, object, type, options FROM kanban_fields "
                                        "WHERE card = ? AND bind = ?"),
                         {card, bind});
        // An unknown bind, a read-only field and an object field are all refused with the same
        // error. The check is made against the stored row, so it holds whatever the client let the
        // user edit.
        if (stored.isEmpty() || stored.first().at(2).second == QLatin1String("1")
            || stored.first().at(3).second == QLatin1String("1")) {
            throw HandlerError(QStringLiteral("Erro_Campo"), QStringLiteral("O campo %1 não pode ser alterado.").arg(bind));
        }
        kanbanCheckValue(stored.first().at(4).second, stored.first().at(0).second, value, stored.first().at(5).second);
        // Two users read a field with the same stamp. The first save replaces the stamp, so the
        // second one no longer matches and is refused instead of overwriting the first. A field
        // listed twice in one document with the same stamp fails here the second time for the same
        // reason.
        if (stored.first().at(1).second != stamp) {
            throw HandlerError(QStringLiteral("Erro_Alterado"),
                               QStringLiteral("O campo %1 foi alterado entretanto. Atualize antes de repetir.")
                                   .arg(stored.first().at(0).second));
        }
        // Value and stamp change in one statement, so a new value is never stored under the old
        // stamp. The reply does not carry the new stamp; a client gets it by reading the card
        // again.
        context.exec(QStringLiteral("UPDATE kanban_fields SET value = ?, stamp = ? WHERE card = ? AND bind = ?"),
                     {value, kanbanStamp(), card, bind});
        const QString column = kanbanCardColumn(bind);
        // The card's progress is a whole number held between 0 and 100: 62.6 becomes 63, and text
        // that is not a number would become 0. The field row keeps the text as it was sent; only
        // the copy on the card is rounded.
        if (!column.isEmpty()) {
            // The column name comes from the fixed table above, never from the request.
            const QVariant cardValue =
                column == QLatin1String("progress") ? QVariant(qBound(0, qRound(value.toDouble()), 100)) : QVariant(value);
            // A column name cannot be bound as a parameter, so it is put into the SQL text, while
            // the value and the id stay bound.
            context.exec(QStringLiteral("UPDATE kanban_cards SET %1 = ? WHERE id = ?").arg(column), {cardValue, card});
        }
        labels.append(stored.first().at(0).second);
    }
    // The reader reports a parse error only when it reaches the faulty place, and atEnd() is then
    // true, which ends the loop. Without this check a broken document would look like one that had
    // simply ended.
    if (xml.hasError()) {
        throw HandlerError(QStringLiteral("Erro_Valores"), QStringLiteral("A lista de campos não é válida."));
    }
    // One row for the whole save, using labels and not binds, for example Alterou Cor, Progresso.
    // A valid document without any field is confirmed and leaves no history.
    if (!labels.isEmpty()) {
        kanbanHistory(context, card, QStringLiteral("Alterou %1").arg(labels.join(QStringLiteral(", "))));
    }
    return kanbanConfirmed();
}

// Sets or clears the hold flag. Any text in the wait column that is not blank counts as waiting,
// so yes sets it and an empty value clears it. A Wait other than 1 asks for release.
SoapReply kanbanWait(HandlerContext &context)
{
    const QString card = kanbanCardOf(context);
    kanbanRequire(context, card, QStringLiteral("Change"), QStringLiteral("alterar este cartão"));
    const bool wait = context.field(QStringLiteral("Wait")).trimmed() == QLatin1String("1");
    // Sent with the state it was read in: one chosen before another user's change is refused,
    // never laid over it.
    const bool waitingNow = !context.scalar(QStringLiteral("SELECT wait FROM kanban_cards WHERE id = ?"), {card})
                                 .toString()
                                 .trimmed()
                                 .isEmpty();
    const QString from = context.field(QStringLiteral("From")).trimmed();
    // The refusal needs a From that differs from the stored state and a Wait that would change
    // that state. From 1 with Wait 1 on a card no longer waiting is refused; From 0 with Wait 1 on
    // a card already waiting passes, as the flag stays the same. An empty From skips the check.
    if (!from.isEmpty() && (from == QLatin1String("1")) != waitingNow && waitingNow != wait) {
        throw HandlerError(QStringLiteral("Erro_Alterado"),
                           waitingNow ? QStringLiteral("O cartão foi posto em espera entretanto por outro utilizador: "
                                                       "esta alteração não foi feita.")
                                      : QStringLiteral("O cartão foi retirado de espera entretanto por outro "
                                                       "utilizador: esta alteração não foi feita."));
    }
    context.exec(QStringLiteral("UPDATE kanban_cards SET wait = ? WHERE id = ?"),
                 {wait ? QStringLiteral("yes") : QString(), card});
    kanbanHistory(context, card, wait ? QStringLiteral("Colocou o cartão em espera") : QStringLiteral("Retirou o cartão de espera"));
    return kanbanConfirmed();
}

// Rows of one of the card's tables, named as the client reads them.
SoapReply kanbanRows(HandlerContext &context, const QString &sql, const QStringList &names)
{
    // The SQL given must have exactly one placeholder, for the card, since that is the only value
    // bound here.
    const QString card = kanbanCardOf(context);
    QList<Fields> rows;
    for (const Fields &stored : context.rows(sql, {card})) {
        Fields row;
        // Names and columns are paired by position, and the shorter of the two ends the row. The
        // order of names must therefore follow the SELECT, or values go out under the wrong name
        // without an error.
        for (qsizetype i = 0; i < names.size() && i < stored.size(); ++i) {
            row.append({names.at(i), stored.at(i).second});
        }
        rows.append(row);
    }
    return SoapReply::jqRows(rows);
}

SoapReply kanbanUsers(HandlerContext &context)
{
    return kanbanRows(context, QStringLiteral("SELECT user_id, created, views FROM kanban_card_users WHERE card = ? ORDER BY position"),
                      {QStringLiteral("UserID"), QStringLiteral("Data_Criacao"), QStringLiteral("Views")});
}

SoapReply kanbanNotes(HandlerContext &context)
{
    return kanbanRows(context,
                      QStringLiteral("SELECT id, from_user, to_user, message, created, likes, dislikes FROM kanban_notes "
                                     "WHERE card = ? ORDER BY created, id"),
                      {QStringLiteral("IDMessage"), QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Message"),
                       QStringLiteral("Data"), QStringLiteral("Like"), QStringLiteral("Dislike")});
}

// Builds its rows itself instead of using kanbanRows, because HL is worked out for each file: the
// sixth column is 1 when the row holds content, and the stored url is used otherwise.
SoapReply kanbanFiles(HandlerContext &context)
{
    const QString card = kanbanCardOf(context);
    QList<Fields> rows;
    for (const Fields &stored :
         context.rows(QStringLiteral("SELECT id, file_name, description, created, url, content IS NOT NULL FROM kanban_files "
                                     "WHERE card = ? ORDER BY created, id"),
                      {card})) {
        // A file attached here is served by this back end; the seeded ones name an address of their own.
        const QString address =
            stored.at(5).second == QLatin1String("1") ? kanbanFileAddress(context, stored.at(0).second) : stored.at(4).second;
        rows.append({{QStringLiteral("Ficheiro"), stored.at(0).second},
                     {QStringLiteral("Nome_Ficheiro"), stored.at(1).second},
                     {QStringLiteral("Nome"), stored.at(2).second},
                     {QStringLiteral("Data"), stored.at(3).second},
                     {QStringLiteral("HL"), address}});
    }
    return SoapReply::jqRows(rows);
}

// Newest first. Times are kept to the second, so the growing id decides between two entries made
// within the same second.
SoapReply kanbanHistoryRows(HandlerContext &context)
{
    return kanbanRows(context,
                      QStringLiteral("SELECT user, description, created FROM kanban_history WHERE card = ? "
                                     "ORDER BY created DESC, id DESC"),
                      {QStringLiteral("Utilizador"), QStringLiteral("Descricao"), QStringLiteral("Data")});
}

// The card is the primary key of kanban_maps, so this answers one row at most.
SoapReply kanbanMaps(HandlerContext &context)
{
    return kanbanRows(context, QStringLiteral("SELECT address, x, y FROM kanban_maps WHERE card = ?"),
                      {QStringLiteral("Morada"), QStringLiteral("X"), QStringLiteral("Y")});
}

SoapReply kanbanLinks(HandlerContext &context)
{
    return kanbanRows(context,
                      QStringLiteral("SELECT id, url, note, created FROM kanban_links WHERE card = ? ORDER BY created, id"),
                      {QStringLiteral("Link"), QStringLiteral("URL"), QStringLiteral("Observacao"), QStringLiteral("Data")});
}

// Fits the seed function to the form the migration takes, adding the date that the sample links
// are given.
void seedKanbanCards(QSqlDatabase &db)
{
    KanbanCardSampleData::seed(db, OfficeDocumentRows::createdOn(db));
}

} // namespace

void registerKanbanCardHandlers(HandlerRegistry &registry)
{
    // The field definitions exist twice: kanban_template_fields holds them per template, and
    // kanban_fields holds each card's own copy with value and stamp, so a later change to a
    // template leaves existing cards as they are. The seed reads kanban_cards and kanban_boards,
    // which must already exist and be filled when it runs.
    registry.addMigration(
        {QStringLiteral("kanban-002-card"),
         {QStringLiteral("CREATE TABLE kanban_template_fields (company TEXT NOT NULL, template TEXT NOT NULL, "
                         "position INTEGER NOT NULL, bind TEXT NOT NULL, label TEXT NOT NULL, type TEXT NOT NULL, "
                         "options TEXT NOT NULL DEFAULT '', read_only INTEGER NOT NULL DEFAULT 0, "
                         "required INTEGER NOT NULL DEFAULT 0, object INTEGER NOT NULL DEFAULT 0, "
                         "value TEXT NOT NULL DEFAULT '', PRIMARY KEY (company, template, bind))"),
          QStringLiteral("CREATE TABLE kanban_fields (card TEXT NOT NULL REFERENCES kanban_cards(id), "
                         "position INTEGER NOT NULL, bind TEXT NOT NULL, label TEXT NOT NULL, type TEXT NOT NULL, "
                         "options TEXT NOT NULL DEFAULT '', read_only INTEGER NOT NULL DEFAULT 0, "
                         "required INTEGER NOT NULL DEFAULT 0, object INTEGER NOT NULL DEFAULT 0, "
                         "value TEXT NOT NULL DEFAULT '', stamp TEXT NOT NULL, PRIMARY KEY (card, bind))"),
          QStringLiteral("CREATE TABLE kanban_card_users (card TEXT NOT NULL, position INTEGER NOT NULL, "
                         "user_id TEXT NOT NULL, created TEXT NOT NULL, views INTEGER NOT NULL DEFAULT 0)"),
          QStringLiteral("CREATE TABLE kanban_notes (id TEXT PRIMARY KEY, card TEXT NOT NULL, from_user TEXT NOT NULL, "
                         "to_user TEXT NOT NULL, message TEXT NOT NULL, created TEXT NOT NULL, "
                         "likes TEXT NOT NULL DEFAULT '0', dislikes TEXT NOT NULL DEFAULT '0')"),
          QStringLiteral("CREATE TABLE kanban_files (id TEXT PRIMARY KEY, card TEXT NOT NULL, file_name TEXT NOT NULL, "
                         "description TEXT NOT NULL DEFAULT '', created TEXT NOT NULL, url TEXT NOT NULL DEFAULT '')"),
          QStringLiteral("CREATE TABLE kanban_history (id INTEGER PRIMARY KEY AUTOINCREMENT, card TEXT NOT NULL, "
                         "user TEXT NOT NULL, description TEXT NOT NULL, created TEXT NOT NULL)"),
          QStringLiteral("CREATE TABLE kanban_maps (card TEXT PRIMARY KEY, address TEXT NOT NULL, x TEXT NOT NULL, "
                         "y TEXT NOT NULL)"),
          QStringLiteral("CREATE TABLE kanban_links (id TEXT PRIMARY KEY, card TEXT NOT NULL, url TEXT NOT NULL, "
                         "note TEXT NOT NULL DEFAULT '', created TEXT NOT NULL)")},
         seedKanbanCards});
    using Kind = HandlerRegistry::Kind;
    // The two actions that change the card are registered as Write and the rest as Read; an action
    // that starts to store something has to change its kind as well.
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.Read"), {}, Kind::Read, kanbanRead);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.Save"), {}, Kind::Write, kanbanSave);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.Wait"), {}, Kind::Write, kanbanWait);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.Users"), {}, Kind::Read, kanbanUsers);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.Notes"), {}, Kind::Read, kanbanNotes);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.Files"), {}, Kind::Read, kanbanFiles);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.History"), {}, Kind::Read, kanbanHistoryRows);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.Maps"), {}, Kind::Read, kanbanMaps);
    registry.add(QStringLiteral("JQ"), QStringLiteral("Kanban.Links"), {}, Kind::Read, kanbanLinks);
    registerKanbanTabHandlers(registry);
}
