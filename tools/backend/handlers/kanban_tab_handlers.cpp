// The writes of a card's tabs. Each is stored on the card with a history line and confirmed
// with "1", so what a user adds is there after a restart. Attached files keep their bytes and
// are served back under /kanban-files/<id>, an id nobody can guess, with a short-lived token of
// a live session of the card's company.
#include "handlers/kanban_tab_handlers.h"

#include "handler_registry.h"
#include "field_rule_words.h"
#include "handlers/kanban_card_sample_data.h"
#include "handlers/value_checks.h"
#include "platform/field_rules.h"
#include "print_tokens.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

namespace {

// Stores what users add or change on a card's tabs, tells which rights a user has on a card, and
// serves attached files over GET. A write first resolves its card with kanbanTabCard, then asks
// kanbanRequire where a right applies, checks its fields, runs one SQL statement, adds a history
// line and confirms. Refusals are thrown as HandlerError, so the steps after a failed check do not
// run. The handlers share no state in memory: they meet in the kanban tables, where a file stored
// by one request is later read by kanbanFileBytes through the address that kanbanFileAddress
// builds.
constexpr qsizetype kanbanTabMaxFileBytes = 4 * 1024 * 1024;
const char *const kanbanFilesPath = "/kanban-files/";

// Local time, year first and zero-padded, so stored stamps compare by date and time as plain text.
// Seconds are the finest step: two writes within one second carry the same stamp.
QString kanbanTabNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A random UUID, only hex digits and hyphens once the braces are off, so a file's id can stand in
// a URL path without escaping. Notes, files and links all take their ids here.
QString kanbanTabNewId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// One row with one field. The write handlers return it last, after their own statement and the
// history line.
SoapReply kanbanTabConfirmed()
{
    return SoapReply::jqRows({{{QStringLiteral("Confirmado"), QStringLiteral("1")}}});
}

// The card in the query, refused unless it belongs to the signed-in company.
QString kanbanTabCard(HandlerContext &context)
{
    // The card's id travels in the field "Query".
    const QString id = context.field(QStringLiteral("Query")).trimmed();
    // Id and company are matched together, so a card of another company gets the same answer as
    // one that does not exist. SELECT 1 gives a value only when a row matches, which makes isValid
    // the existence test used throughout these handlers.
    if (!context.scalar(QStringLiteral("SELECT 1 FROM kanban_cards WHERE id = ? AND company = ?"), {id, context.company()})
             .isValid()) {
        throw HandlerError(QStringLiteral("Erro_Cartao"), QStringLiteral("O cartão indicado não existe."));
    }
    return id;
}

// Returns the trimmed value, so a field holding only spaces counts as missing. The message is the
// caller's, worded for the user.
QString kanbanTabRequired(HandlerContext &context, const QString &name, const QString &message)
{
    const QString value = context.field(name).trimmed();
    if (value.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Campo"), message);
    }
    return value;
}

// Takes the signed-in user from the session and reads the clock itself. The history stamp can
// therefore be a second later than the one stored on the note, file or link it tells of.
void kanbanTabHistory(HandlerContext &context, const QString &card, const QString &what)
{
    KanbanCardSampleData::addHistory(context, card, context.session().user, what, kanbanTabNow());
}

// Tells whether the name is a user of the signed-in company. Adding a user turns a no into an
// error, while kanbanPermissions answers it with no row.
bool kanbanTabCompanyUser(HandlerContext &context, const QString &user)
{
    return context
        .scalar(QStringLiteral("SELECT 1 FROM user_companies WHERE user_name = ? AND company = ?"), {user, context.company()})
        .isValid();
}

SoapReply kanbanUserAdd(HandlerContext &context)
{
    const QString card = kanbanTabCard(context);
    // Asked before the user field is read: without the right the answer is the permission error,
    // whatever else was sent.
    kanbanRequire(context, card, QStringLiteral("User.Insert"), QStringLiteral("juntar utilizadores a este cartão"));
    const QString user = kanbanTabRequired(context, QStringLiteral("User"), QStringLiteral("Escolha um utilizador."));
    if (!kanbanTabCompanyUser(context, user)) {
        throw HandlerError(QStringLiteral("Erro_Utilizador"), QStringLiteral("O utilizador indicado não existe."));
    }
    // Adding the same user twice gets a worded error here and never reaches the insert.
    if (context.scalar(QStringLiteral("SELECT 1 FROM kanban_card_users WHERE card = ? AND user_id = ?"), {card, user})
            .isValid()) {
        throw HandlerError(QStringLiteral("Erro_Utilizador"), QStringLiteral("O utilizador já está no cartão."));
    }
    // Only "1" makes a co-owner. A missing field or another word such as "true" stores 0.
    const bool coOwner = context.field(QStringLiteral("CoOwner")).trimmed() == QLatin1String("1");
    // MAX without GROUP BY gives one row even for a card with no users, so the first user gets
    // position 1 through COALESCE. With positions 1, 2 and 5 taken, the next is 6: gaps are not
    // filled. The card is bound twice, once as the value to store and once for the WHERE that
    // finds its highest position.
    context.exec(QStringLiteral("INSERT INTO kanban_card_users (card, position, user_id, created, views, co_owner) "
                                "SELECT ?, COALESCE(MAX(position), 0) + 1, ?, date('now'), 0, ? "
                                "FROM kanban_card_users WHERE card = ?"),
                 {card, user, coOwner ? 1 : 0, card});
    kanbanTabHistory(context, card, QStringLiteral("Adicionou o utilizador %1").arg(user));
    return kanbanTabConfirmed();
}

// Takes a user off one card, refusing a name that is not on it, so a history line is written only
// for a removal that had a row to remove.
SoapReply kanbanUserDelete(HandlerContext &context)
{
    const QString card = kanbanTabCard(context);
    kanbanRequire(context, card, QStringLiteral("User.Delete"), QStringLiteral("retirar utilizadores deste cartão"));
    const QString user = kanbanTabRequired(context, QStringLiteral("User"), QStringLiteral("Escolha um utilizador."));
    // "All" is turned away before the table is looked at, with the same answer as a user who is
    // not on the card.
    if (user == QLatin1String("All")
        || !context.scalar(QStringLiteral("SELECT 1 FROM kanban_card_users WHERE card = ? AND user_id = ?"), {card, user})
                .isValid()) {
        throw HandlerError(QStringLiteral("Erro_Utilizador"), QStringLiteral("O utilizador não está no cartão."));
    }
    // Matches card and user, so the user's rows on other cards stay. The positions of those left
    // are not renumbered.
    context.exec(QStringLiteral("DELETE FROM kanban_card_users WHERE card = ? AND user_id = ?"), {card, user});
    kanbanTabHistory(context, card, QStringLiteral("Removeu o utilizador %1").arg(user));
    return kanbanTabConfirmed();
}

// Stores a note under a new id. The author comes from the session, not from a field of the
// request, so a note cannot be sent in another user's name.
SoapReply kanbanNoteAdd(HandlerContext &context)
{
    const QString card = kanbanTabCard(context);
    kanbanRequire(context, card, QStringLiteral("Note.Insert"), QStringLiteral("escrever notas neste cartão"));
    const QString message = kanbanTabRequired(context, QStringLiteral("Message"), QStringLiteral("Escreva a nota."));
    // The length is checked on the trimmed text, the same value that is stored.
    ValueChecks::cardTextLengths({{QStringLiteral("Message"), message}});
    // Optional: an empty recipient is stored as an empty string.
    const QString to = context.field(QStringLiteral("To")).trimmed();
    context.exec(QStringLiteral("INSERT INTO kanban_notes (id, card, from_user, to_user, message, created) "
                                "VALUES (?, ?, ?, ?, ?, ?)"),
                 {kanbanTabNewId(), card, context.session().user, to, message, kanbanTabNow()});
    kanbanTabHistory(context, card, QStringLiteral("Escreveu uma nota"));
    return kanbanTabConfirmed();
}

// Sets the like and dislike flags of a note. They are overwritten as a pair and not counted, so
// the latest reaction replaces the one before it.
SoapReply kanbanNoteReact(HandlerContext &context)
{
    const QString card = kanbanTabCard(context);
    const QString note = kanbanTabRequired(context, QStringLiteral("IDMessage"), QStringLiteral("Falta a nota."));
    // The note must hang on the card already matched to the company. That ties the note to the
    // company too, and lets the update below find it by id alone.
    if (!context.scalar(QStringLiteral("SELECT 1 FROM kanban_notes WHERE id = ? AND card = ?"), {note, card}).isValid()) {
        throw HandlerError(QStringLiteral("Erro_Nota"), QStringLiteral("A nota indicada não existe."));
    }
    // Reads a flag as exactly "1" or "0". A field left out gives "0", so sending only Like=1 also
    // clears an earlier dislike.
    const auto flag = [&context](const QString &name) {
        return context.field(name).trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
    };
    const QString like = flag(QStringLiteral("Like"));
    const QString dislike = flag(QStringLiteral("Dislike"));
    context.exec(QStringLiteral("UPDATE kanban_notes SET likes = ?, dislikes = ? WHERE id = ?"), {like, dislike, note});
    kanbanTabHistory(context, card,
                     like == QLatin1String("1") ? QStringLiteral("Gostou de uma nota") : QStringLiteral("Não gostou de uma nota"));
    return kanbanTabConfirmed();
}

// Only these types are stored as sent; anything else is served as plain bytes, so a file
// cannot become a page of this server.
QString kanbanTabFileType(const QString &sent)
{
    // Compared exactly, case included: "image/png" is kept, while "IMAGE/PNG" or "text/plain;
    // charset=utf-8" becomes application/octet-stream. The result is stored with the file and is
    // the content type kanbanFileBytes later sends.
    static const QStringList known = {QStringLiteral("application/pdf"), QStringLiteral("image/png"),
                                      QStringLiteral("image/jpeg"), QStringLiteral("text/plain"),
                                      QStringLiteral("text/csv")};
    return known.contains(sent) ? sent : QStringLiteral("application/octet-stream");
}

// Takes the file as base64 in the field "Conteudo" and stores the decoded bytes in the database.
// Every check comes before the insert, so a refused file leaves no row and no history line.
SoapReply kanbanFileAdd(HandlerContext &context)
{
    const QString card = kanbanTabCard(context);
    kanbanRequire(context, card, QStringLiteral("File.Insert"), QStringLiteral("anexar ficheiros a este cartão"));
    const QString name =
        kanbanTabRequired(context, QStringLiteral("Nome_Ficheiro"), QStringLiteral("Falta o nome do ficheiro."));
    ValueChecks::cardTextLengths(
        {{QStringLiteral("Nome_Ficheiro"), name}, {QStringLiteral("Descricao"), context.field(QStringLiteral("Descricao"))}});
    // Base64 is plain ASCII, so Latin-1 loses nothing of valid content.
    const QByteArray encoded = context.field(QStringLiteral("Conteudo")).trimmed().toLatin1();
    // Without the abort option the decoder skips characters it does not know, and a damaged upload
    // would be stored as different bytes. With it, a line break inside the text is refused as
    // well.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // The limit is on the decoded bytes: 4 * 1024 * 1024 = 4194304 is still accepted, and takes
    // 5592408 characters of base64 to send. A file without content is refused too.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > kanbanTabMaxFileBytes) {
        throw HandlerError(QStringLiteral("Erro_Ficheiro"),
                           QStringLiteral("O conteúdo do ficheiro não é válido ou passa de 4 MB."));
    }
    // The url column stays empty because the bytes sit in the row itself. The type is passed
    // through kanbanTabFileType, so what the client named is not stored unless it is on that list.
    context.exec(QStringLiteral("INSERT INTO kanban_files (id, card, file_name, description, created, url, type, content) "
                                "VALUES (?, ?, ?, ?, ?, '', ?, ?)"),
                 {kanbanTabNewId(), card, name, context.field(QStringLiteral("Descricao")).trimmed(), kanbanTabNow(),
                  kanbanTabFileType(context.field(QStringLiteral("Tipo")).trimmed()), decoded.decoded});
    kanbanTabHistory(context, card, QStringLiteral("Anexou o ficheiro %1").arg(name));
    return kanbanTabConfirmed();
}

// Deletes one file of the card. The name is fetched before the row goes, since the history line
// still needs it.
SoapReply kanbanFileDelete(HandlerContext &context)
{
    const QString card = kanbanTabCard(context);
    kanbanRequire(context, card, QStringLiteral("File.Delete"), QStringLiteral("eliminar ficheiros deste cartão"));
    const QString file = kanbanTabRequired(context, QStringLiteral("Ficheiro"), QStringLiteral("Falta o ficheiro."));
    // One query does two jobs: it finds the name and proves that the file belongs to this card.
    const QVariant name =
        context.scalar(QStringLiteral("SELECT file_name FROM kanban_files WHERE id = ? AND card = ?"), {file, card});
    if (!name.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Ficheiro"), QStringLiteral("O ficheiro indicado não existe."));
    }
    // The id alone is enough here, as the lookup above tied it to the card.
    context.exec(QStringLiteral("DELETE FROM kanban_files WHERE id = ?"), {file});
    kanbanTabHistory(context, card, QStringLiteral("Eliminou o ficheiro %1").arg(name.toString()));
    return kanbanTabConfirmed();
}

// Saves the card's address and coordinates, one row per card. Both coordinates are read and
// checked before the stored address is compared or changed, so a bad longitude leaves the old
// address whole.
SoapReply kanbanMapsSave(HandlerContext &context)
{
    const QString card = kanbanTabCard(context);
    kanbanRequire(context, card, QStringLiteral("Maps.Change"), QStringLiteral("alterar a morada deste cartão"));
    // Coordinates in degrees, either left empty, read as the card's map fields read them.
    const auto coordinate = [&context](const QString &name, const QString &label, const FieldRules::Checked &read) {
        // The reading was made by the caller; this only turns a failed one into an error with the
        // label, the value as sent and the reason in words.
        if (!read.ok()) {
            throw HandlerError(QStringLiteral("Erro_Coordenada"),
                               QStringLiteral("%1: \"%2\" não é aceite. %3").arg(label, context.field(name).trimmed(),
                                                                               fieldRuleWords(read)));
        }
    };
    coordinate(QStringLiteral("X"), QStringLiteral("Latitude"), FieldRules::latitude(context.field(QStringLiteral("X"))));
    coordinate(QStringLiteral("Y"), QStringLiteral("Longitude"), FieldRules::longitude(context.field(QStringLiteral("Y"))));
    ValueChecks::textLengths({{QStringLiteral("Morada"), context.field(QStringLiteral("Morada"))}});
    // Sent with the address as it was read: one chosen before another user's change is refused,
    // never laid over it.
    if (context.request().job.has(QStringLiteral("Before"))) {
        // The fields are taken by place below, so the order address, x, y in this SELECT must
        // stay.
        const QList<Fields> stored =
            context.rows(QStringLiteral("SELECT address, x, y FROM kanban_maps WHERE card = ?"), {card});
        // Three values joined by "|", such as "Rua A|38.7|-9.1". A card with no row gives an empty
        // string, while a row saved with three blanks gives "||", so the client has to send the
        // one that matches what it read.
        const QString now = stored.isEmpty() ? QString()
                                             : QStringList{stored.first().at(0).second, stored.first().at(1).second,
                                                           stored.first().at(2).second}
                                                   .join(QLatin1Char('|'));
        // Trimmed as the insert below trims them, so a repeated request compares equal to what it
        // stored.
        const QString sent = QStringList{context.field(QStringLiteral("Morada")).trimmed(),
                                         context.field(QStringLiteral("X")).trimmed(),
                                         context.field(QStringLiteral("Y")).trimmed()}
                                 .join(QLatin1Char('|'));
        // With "A|1|2" stored, Before "A|1|2" and new address "B|1|2" pass. Sending that request
        // again also passes, since what is stored now equals what is sent. Another request with
        // Before "A|1|2" and address "C|1|2" is refused. Before is compared untrimmed.
        if (now != context.field(QStringLiteral("Before")) && now != sent) {
            throw HandlerError(QStringLiteral("Erro_Alterado"),
                               QStringLiteral("A morada do cartão foi alterada entretanto por outro utilizador para "
                                              "\"%1\": esta morada não foi gravada.")
                                   .arg(stored.isEmpty() ? QString() : stored.first().at(0).second));
        }
    }
    // The first save inserts and later ones overwrite the same row; "excluded" is SQLite's name
    // for the values the insert brought. This rests on card being unique in kanban_maps.
    context.exec(QStringLiteral("INSERT INTO kanban_maps (card, address, x, y) VALUES (?, ?, ?, ?) "
                                "ON CONFLICT (card) DO UPDATE SET address = excluded.address, x = excluded.x, y = excluded.y"),
                 {card, context.field(QStringLiteral("Morada")).trimmed(), context.field(QStringLiteral("X")).trimmed(),
                  context.field(QStringLiteral("Y")).trimmed()});
    kanbanTabHistory(context, card, QStringLiteral("Alterou a morada"));
    return kanbanTabConfirmed();
}

// Stores a web link with an optional note. The address is checked before its length, so text that
// is no link gets the error about links.
SoapReply kanbanLinkAdd(HandlerContext &context)
{
    const QString card = kanbanTabCard(context);
    kanbanRequire(context, card, QStringLiteral("Link.Insert"), QStringLiteral("adicionar links a este cartão"));
    const QString url = kanbanTabRequired(context, QStringLiteral("URL"), QStringLiteral("Escreva o endereço do link."));
    // Only web addresses: a "javascript:" or "file:" link would run or open something on the
    // machine of whoever clicks it.
    if (!FieldRules::webAddress(url)) {
        throw HandlerError(QStringLiteral("Erro_Link"),
                           QStringLiteral("O link tem de ser um endereço http:// ou https://: \"%1\".").arg(url));
    }
    ValueChecks::cardTextLengths(
        {{QStringLiteral("URL"), url}, {QStringLiteral("Observacao"), context.field(QStringLiteral("Observacao"))}});
    context.exec(QStringLiteral("INSERT INTO kanban_links (id, card, url, note, created) VALUES (?, ?, ?, ?, ?)"),
                 {kanbanTabNewId(), card, url, context.field(QStringLiteral("Observacao")).trimmed(), kanbanTabNow()});
    kanbanTabHistory(context, card, QStringLiteral("Adicionou o link %1").arg(url));
    return kanbanTabConfirmed();
}

// Deletes one link of the card. As with files, the lookup proves the link is on this card and
// keeps its url for the history line.
SoapReply kanbanLinkDelete(HandlerContext &context)
{
    const QString card = kanbanTabCard(context);
    kanbanRequire(context, card, QStringLiteral("Link.Delete"), QStringLiteral("eliminar links deste cartão"));
    const QString link = kanbanTabRequired(context, QStringLiteral("Link"), QStringLiteral("Falta o link."));
    const QVariant url = context.scalar(QStringLiteral("SELECT url FROM kanban_links WHERE id = ? AND card = ?"), {link, card});
    if (!url.isValid()) {
        throw HandlerError(QStringLiteral("Erro_Link"), QStringLiteral("O link indicado não existe."));
    }
    context.exec(QStringLiteral("DELETE FROM kanban_links WHERE id = ?"), {link});
    kanbanTabHistory(context, card, QStringLiteral("Eliminou o link %1").arg(url.toString()));
    return kanbanTabConfirmed();
}

// The ownership test behind both kanbanPermissions, for a named user, and kanbanMay, for the
// signed-in one. Sharing it keeps the rights shown in step with the rights enforced. It does not
// look at the company; the handlers here settle that first with kanbanTabCard.
bool kanbanCreatedBy(HandlerContext &context, const QString &card, const QString &user)
{
    return context.scalar(QStringLiteral("SELECT 1 FROM kanban_cards WHERE id = ? AND user = ?"), {card, user}).isValid();
}

// One row for a user of the company: whoever created the card may do everything, anyone else
// may only look. No row for a name that is not one of the company's users.
SoapReply kanbanPermissions(HandlerContext &context)
{
    const QString card = kanbanTabCard(context);
    const QString user = context.field(QStringLiteral("User")).trimmed();
    // An unknown user is answered with an empty list and not with an error.
    if (user.isEmpty() || !kanbanTabCompanyUser(context, user)) {
        return SoapReply::jqRows({});
    }
    const bool creator = kanbanCreatedBy(context, card, user);
    // These become the field names of the reply, so the client sees them exactly as spelled,
    // "Permisson" included. Respelling one renames a field.
    static const char *const names[] = {"File.View",       "File.Insert",      "File.Delete",   "User.View",
                                        "User.Insert",     "User.Delete",      "Note.View",     "Note.Insert",
                                        "Note.Delete",     "Agenda.Insert",    "Agenda.Delete", "History.View",
                                        "Permisson.View",  "Permisson.Change", "Link.View",     "Link.Insert",
                                        "Link.Delete",     "Maps.View",        "Maps.Change",   "Change",
                                        "State.Change"};
    Fields row;
    for (const char *name : names) {
        // The same suffix rule as in kanbanMay: for someone who did not create the card,
        // "File.View" is 1 while "File.Insert" and "State.Change" are 0. A new right meant for
        // looking must end in ".View", or it goes to the creator alone.
        const bool view = QByteArrayView(name).endsWith(".View");
        row.append({QString::fromLatin1(name), creator || view ? QStringLiteral("1") : QStringLiteral("0")});
    }
    return SoapReply::jqRows({row});
}

// /kanban-files/<id>?t=<token>: the stored bytes of an attached file, for a live session of the
// card's company only.
SoapReply kanbanFileBytes(HandlerContext &context)
{
    // The request path still carries its query. "/kanban-files/ab12?t=xyz" is cut at the first "?"
    // into the path "/kanban-files/ab12" and the query "t=xyz".
    const QString address = QString::fromUtf8(context.request().path);
    const QString path = address.section(QLatin1Char('?'), 0, 0);
    const QUrlQuery query(address.section(QLatin1Char('?'), 1));
    // Cuts off the prefix this handler is registered under, leaving "ab12" in that example.
    const QString id = path.mid(qsizetype(qstrlen(kanbanFilesPath)));
    const QString token = query.queryItemValue(QStringLiteral("t"));
    // The company is the one the token was stored with, not one the request names. The same value
    // limits the file query below.
    const QString company = context.scalar(QStringLiteral("SELECT company FROM print_tokens WHERE token = ?"), {token}).toString();
    // Checked before the file is looked up, so without a live session the answer is the same
    // whether or not the id exists.
    if (!PrintTokens::session(context, token, company)) {
        return SoapReply{403, "Sessão inválida ou terminada.", "text/plain; charset=utf-8"};
    }
    // The join reaches the company through the file's card. Rows whose content is NULL, as those
    // from before the column was added, are answered as not found.
    QSqlQuery found = context.exec(QStringLiteral("SELECT f.type, f.content FROM kanban_files f JOIN kanban_cards c "
                                                  "ON c.id = f.card WHERE f.id = ? AND c.company = ? AND f.content IS NOT NULL"),
                                   {id, company});
    if (!found.next()) {
        return SoapReply{404, "not found", "text/plain"};
    }
    // The body is the second column and the content type the first.
    return SoapReply{200, found.value(1).toByteArray(), found.value(0).toString().toLatin1()};
}

} // namespace

// The one decision on rights. A ".View" right is granted without a query; for others the signed-in
// user must be the card's creator.
bool kanbanMay(HandlerContext &context, const QString &card, const QString &right)
{
    return right.endsWith(QLatin1String(".View")) || kanbanCreatedBy(context, card, context.session().user);
}

// Returns only when the right is granted, so it has to come before the write it guards. The text
// in `what` completes the Portuguese sentence, as in "anexar ficheiros a este cartão".
void kanbanRequire(HandlerContext &context, const QString &card, const QString &right, const QString &what)
{
    if (!kanbanMay(context, card, right)) {
        throw HandlerError(QStringLiteral("Erro_Permissao"),
                           QStringLiteral("Não tem permissão para %1: só quem o criou o pode fazer.").arg(what));
    }
}

QString kanbanFileAddress(const HandlerContext &context, const QString &file)
{
    // Letters, digits, dots, hyphens, colons and brackets cover a host name, a port and a
    // bracketed IPv6 address. A missing header, a slash, an "@" or a space fails the match.
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9.\\[\\]:-]+$"));
    const QString host = QString::fromUtf8(context.request().header("Host")).trimmed();
    // The token is issued only after the host has passed, so a refused host leaves none behind.
    // All four values are filled in by one arg call, so a "%" sequence inside one is not taken for
    // a place marker.
    return plainHost.match(host).hasMatch()
        ? QStringLiteral("https://%1%2%3?t=%4").arg(host, QLatin1String(kanbanFilesPath), file, PrintTokens::issue(context))
        : QString();
}

// Adds the tab columns and ties each action name to its handler. Kanban.Permissions is registered
// as a read and the other actions as writes.
void registerKanbanTabHandlers(HandlerRegistry &registry)
{
    // The ALTER statements need both tables to exist already. SQLite accepts a new NOT NULL column
    // only with a default, so type and co_owner have one; content may stay NULL, which
    // kanbanFileBytes takes as no stored bytes.
    registry.addMigration({QStringLiteral("kanban-003-card-tabs"),
                           {QStringLiteral("ALTER TABLE kanban_files ADD COLUMN type TEXT NOT NULL DEFAULT ''"),
                            QStringLiteral("ALTER TABLE kanban_files ADD COLUMN content BLOB"),
                            QStringLiteral("ALTER TABLE kanban_card_users ADD COLUMN co_owner INTEGER NOT NULL DEFAULT 0")},
                           nullptr});
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("Kanban.User.Add"), {}, Kind::Write, kanbanUserAdd);
    registry.add(jq, QStringLiteral("Kanban.User.Delete"), {}, Kind::Write, kanbanUserDelete);
    registry.add(jq, QStringLiteral("Kanban.Note.Add"), {}, Kind::Write, kanbanNoteAdd);
    registry.add(jq, QStringLiteral("Kanban.Note.React"), {}, Kind::Write, kanbanNoteReact);
    registry.add(jq, QStringLiteral("Kanban.File.Add"), {}, Kind::Write, kanbanFileAdd);
    registry.add(jq, QStringLiteral("Kanban.File.Delete"), {}, Kind::Write, kanbanFileDelete);
    registry.add(jq, QStringLiteral("Kanban.Maps.Save"), {}, Kind::Write, kanbanMapsSave);
    registry.add(jq, QStringLiteral("Kanban.Link.Add"), {}, Kind::Write, kanbanLinkAdd);
    registry.add(jq, QStringLiteral("Kanban.Link.Delete"), {}, Kind::Write, kanbanLinkDelete);
    registry.add(jq, QStringLiteral("Kanban.Permissions"), {}, Kind::Read, kanbanPermissions);
    // Uses the same constant that kanbanFileBytes strips and kanbanFileAddress writes, so the
    // three stay in step.
    registry.addGet(QString::fromLatin1(kanbanFilesPath), kanbanFileBytes);
}
