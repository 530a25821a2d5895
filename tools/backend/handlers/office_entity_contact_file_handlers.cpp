// The customer editor's contact methods (the ways a contact is reached) and the files it
// uploads. A contact method is named by its "Data" stamp, unique within its contact; a file's
// bytes are kept in the database and served at a random address.
#include "entity_file_store.h"
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "pdf_text.h"
#include "print_tokens.h"
#include "soap_reply.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

// This is 25 × 1024 × 1024. It is compared with the decoded bytes, not the longer Base64 text, and
// the error message in entityFileUpload repeats it as 25 MB, so the two have to change together.
constexpr qint64 entityFileMaxBytes = 26214400;

// The checks and the writes take the entity code from here, so both bind the same trimmed text.
QString contactFileEntity(const HandlerContext &context)
{
    return context.field(QStringLiteral("Query")).trimmed();
}

// A value made of blanks becomes empty. The creates refuse that in a required field, while
// contactMethodUpdate takes it as "keep what is stored".
QString contactFileSent(const HandlerContext &context, const QString &name)
{
    return context.field(name).trimmed();
}

// Besides the success flags, the row hands back the key of the written record. After a create this
// is how the client learns the stamp or file number chosen here, which later writes must send.
SoapReply contactFileConfirmed(const QString &key, const QString &value)
{
    return SoapReply::jqRows({{{QStringLiteral("Erro"), QStringLiteral("0")},
                               {QStringLiteral("Confirmado"), QStringLiteral("1")},
                               {key, value}}});
}

// The two creates call this before they insert. Update and delete of a contact method do without
// it, because contactMethodContact already searches by company and entity.
void contactFileRequireEntity(const HandlerContext &context)
{
    // The query yields 1 for an existing row, so a null scalar means that no row matched.
    if (context.scalar(QStringLiteral("SELECT 1 FROM entities WHERE company = ? AND code = ?"),
                       {context.company(), contactFileEntity(context)})
            .isNull()) {
        throw HandlerError(QStringLiteral("Erro_Entidade"),
                           QStringLiteral("A entidade %1 não existe.").arg(contactFileEntity(context)));
    }
}

// Four 32-bit draws of eight hex digits each make a token of 32 characters, the exact shape
// entityFileDownload accepts. Changing the length or the digits here means changing that pattern
// too.
QString entityFileToken()
{
    QString token;
    for (int i = 0; i < 4; ++i) {
        // The zero padding keeps the length fixed: a draw of 255 becomes 000000ff. Unpadded, such
        // a token would be too short and its file would answer 404.
        token += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    }
    return token;
}

// Only the types the editor names are served as such: anything else is plain bytes, so a sent
// type can never make this back end serve a page.
QString entityFileServedType(const QString &sent)
{
    // The match is exact and case-sensitive, so "IMAGE/PNG" or "text/plain; charset=utf-8" falls
    // through to the plain bytes type.
    static const QStringList known{QStringLiteral("application/pdf"), QStringLiteral("text/plain"),
                                   QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("text/csv")};
    return known.contains(sent) ? sent : QStringLiteral("application/octet-stream");
}

// Runs with the migration registered below and needs its new columns and tables. The contents row
// it adds belongs to file 1 of C0001, whose entity_files row comes from seedOfficeEntityRecords;
// the download joins both, so one without the other serves nothing.
void seedContactTypesAndFiles(QSqlDatabase &db)
{
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        // The company is bound once for each of the four rows. The order of the rows matters,
        // because contactTypes lists them by rowid.
        runSql(db,
               QStringLiteral("INSERT INTO entity_contact_types (company, code, description) VALUES "
                              "(?, 'Telefone', 'Telefone'), (?, 'Telemovel', 'Telemóvel'), (?, 'Email', 'E-mail'), "
                              "(?, 'Fax', 'Fax')"),
               {company, company, company, company});
        // Each seeded method gets its own stamp, the name its writes use.
        runSql(db,
               QStringLiteral("UPDATE entity_contact_methods SET date = printf('2025-01-%02d 09:%02d:00', contact + 10, code) "
                              "WHERE company = ?"),
               {company});
        const QList<PdfTextLine> lines{{QStringLiteral("Contrato de manutenção"), true},
                                       {QStringLiteral("Ana Martins (C0001)"), false},
                                       {QStringLiteral("Visita trimestral às máquinas de café e frigoríficos."), false}};
        const QByteArray contract = pdfTextDocument(QStringLiteral("Contrato de manutenção"), {lines});
        // The token is drawn inside the loop because its column is unique over the whole table:
        // one token shared by both companies would make the second insert fail.
        runSql(db,
               QStringLiteral("INSERT INTO entity_file_contents (company, entity, code, token, media_type, bytes) "
                              "VALUES (?, 'C0001', 1, ?, 'application/pdf', ?)"),
               {company, entityFileToken(), contract});
    }
}

// The types come out in the order they were inserted, not by name, so the seed decides what the
// editor shows first.
SoapReply contactTypes(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(QStringLiteral("SELECT code AS Tipo_Contacto, description AS Descricao "
                                                         "FROM entity_contact_types WHERE company = ? ORDER BY rowid"),
                                          {context.company()}));
}

// The contact of a write, which must be one of the entity's.
QString contactMethodContact(const HandlerContext &context)
{
    // The stored code is compared as text, so the contact must be written exactly as it is stored:
    // for code 7, "7" matches but "07" and "7a" do not. This also guards contactMethodCreate,
    // which later turns the text into a number.
    const QString contact = contactFileSent(context, QStringLiteral("Contacto"));
    if (contact.isEmpty()
        || context
               .scalar(QStringLiteral("SELECT 1 FROM entity_contacts WHERE company = ? AND entity = ? AND "
                                      "CAST(code AS TEXT) = ?"),
                       {context.company(), contactFileEntity(context), contact})
               .isNull()) {
        throw HandlerError(QStringLiteral("Erro_Contacto"), QStringLiteral("O contacto %1 não existe.").arg(contact));
    }
    return contact;
}

// Expects a type that is already trimmed. An empty one is the caller's business: create refuses it
// beforehand and update skips this check.
void contactMethodRequireType(const HandlerContext &context, const QString &type)
{
    if (context.scalar(QStringLiteral("SELECT 1 FROM entity_contact_types WHERE company = ? AND code = ?"),
                       {context.company(), type})
            .isNull()) {
        throw HandlerError(QStringLiteral("Erro_Tipo"), QStringLiteral("O tipo de contacto %1 não existe.").arg(type));
    }
}

// Every check comes before the insert, so a refused request leaves no row behind. The method gets
// two identifiers: a small running code and the stamp, and update and delete find it by the stamp.
SoapReply contactMethodCreate(HandlerContext &context)
{
    // Checked before the contact so that an unknown entity is reported as such, and not as a
    // missing contact.
    contactFileRequireEntity(context);
    const QString contact = contactMethodContact(context);
    const QString type = contactFileSent(context, QStringLiteral("Tipo_Contacto"));
    const QString number = contactFileSent(context, QStringLiteral("Numero"));
    if (type.isEmpty() || number.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Campo"), QStringLiteral("Indique o tipo e o número."));
    }
    contactMethodRequireType(context, type);
    // Shared by the two queries below. The values must stay in the order of the placeholders,
    // since the second query appends the stamp as its fourth.
    const QVariantList where{context.company(), contactFileEntity(context), contact};
    // Numbering is per contact: codes 1, 2 and 5 give 6, and a contact without methods gives 0 + 1
    // = 1. Deleting the highest code makes its number available again.
    const int code = context.scalar(QStringLiteral("SELECT COALESCE(MAX(code), 0) + 1 FROM entity_contact_methods "
                                                   "WHERE company = ? AND entity = ? AND CAST(contact AS TEXT) = ?"),
                                    where)
                         .toInt();
    // The stamp names the method: one a millisecond later when the contact already has it.
    QDateTime when = QDateTime::currentDateTimeUtc();
    QString stamp;
    do {
        stamp = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        // The clock moves on before the test, so a retry formats the next value: if 10:15:30.120
        // is taken, the next pass tries 10:15:30.121. When the loop ends, stamp holds the free
        // value and when is already one millisecond past it.
        when = when.addMSecs(1);
    } while (!context
                  .scalar(QStringLiteral("SELECT 1 FROM entity_contact_methods WHERE company = ? AND entity = ? AND "
                                         "CAST(contact AS TEXT) = ? AND date = ?"),
                          where + QVariantList{stamp})
                  .isNull());
    // System is written as '0', which is what lets contactMethodDelete remove the row later.
    context.exec(QStringLiteral("INSERT INTO entity_contact_methods (company, entity, contact, code, kind, value, notes, "
                                "extension, date, system) VALUES (?, ?, ?, ?, ?, ?, '', ?, ?, '0')"),
                 {context.company(), contactFileEntity(context), contact.toInt(), code, type, number,
                  contactFileSent(context, QStringLiteral("Extensao")), stamp});
    return contactFileConfirmed(QStringLiteral("Data"), stamp);
}

// An empty stamp must not reach the queries: the date column defaults to an empty text, so it
// could match methods that were never given a stamp.
QString contactMethodStamp(const HandlerContext &context)
{
    const QString stamp = contactFileSent(context, QStringLiteral("Data"));
    if (stamp.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Campo"), QStringLiteral("Indique a forma de contacto."));
    }
    return stamp;
}

// The stamp itself is left as it is, so the name the client holds stays valid after the edit.
// Sending just Numero turns the blank type and extension into NULL through NULLIF, and COALESCE
// then puts the stored values back.
SoapReply contactMethodUpdate(HandlerContext &context)
{
    const QString contact = contactMethodContact(context);
    const QString stamp = contactMethodStamp(context);
    const QString type = contactFileSent(context, QStringLiteral("Tipo_Contacto"));
    // An empty type means "keep the stored one", so there is nothing to look up; checking it would
    // refuse edits that change only the number.
    if (!type.isEmpty()) {
        contactMethodRequireType(context, type);
    }
    // Blanks are not sent: what was not sent keeps its value.
    const QSqlQuery changed = context.exec(
        QStringLiteral("UPDATE entity_contact_methods SET kind = COALESCE(NULLIF(?, ''), kind), "
                       "value = COALESCE(NULLIF(?, ''), value), extension = COALESCE(NULLIF(?, ''), extension) "
                       "WHERE company = ? AND entity = ? AND CAST(contact AS TEXT) = ? AND date = ?"),
        {type, contactFileSent(context, QStringLiteral("Numero")), contactFileSent(context, QStringLiteral("Extensao")),
         context.company(), contactFileEntity(context), contact, stamp});
    // SQLite counts the rows the WHERE clause matched, even when the new values equal the old
    // ones. Saving without changes therefore still succeeds, and zero means that no such method
    // exists.
    if (changed.numRowsAffected() < 1) {
        throw HandlerError(QStringLiteral("Erro_Registo"), QStringLiteral("A forma de contacto não existe."));
    }
    return contactFileConfirmed(QStringLiteral("Data"), stamp);
}

// The system test is part of the DELETE itself, so one statement both checks and removes.
SoapReply contactMethodDelete(HandlerContext &context)
{
    const QString contact = contactMethodContact(context);
    const QString stamp = contactMethodStamp(context);
    const QSqlQuery removed = context.exec(
        QStringLiteral("DELETE FROM entity_contact_methods WHERE company = ? AND entity = ? AND CAST(contact AS TEXT) = ? "
                       "AND date = ? AND system <> '1'"),
        {context.company(), contactFileEntity(context), contact, stamp});
    // Zero rows can mean an unknown stamp or a system method. The statement cannot tell them
    // apart, which is why the message names both.
    if (removed.numRowsAffected() < 1) {
        throw HandlerError(QStringLiteral("Erro_Registo"), QStringLiteral("A forma de contacto não existe ou é do sistema."));
    }
    return contactFileConfirmed(QStringLiteral("Data"), stamp);
}

// Decodes and checks the whole content before writing, then adds two rows under the same number:
// the listing in entity_files and the bytes in entity_file_contents. The reply carries the number,
// which officeFileDelete expects back as Ficheiro.
SoapReply entityFileUpload(HandlerContext &context)
{
    contactFileRequireEntity(context);
    const QString name = contactFileSent(context, QStringLiteral("Nome_Ficheiro"));
    if (name.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Ficheiro"), QStringLiteral("Indique o nome do ficheiro."));
    }
    // Without the abort option Qt skips characters that are not Base64 and would return damaged
    // bytes as if they were good. With it, a stray character inside the text, a line break
    // included, makes the result false.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        context.field(QStringLiteral("Conteudo")).trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw HandlerError(QStringLiteral("Erro_Ficheiro"), QStringLiteral("O conteúdo do ficheiro não é Base64 válido."));
    }
    const QByteArray &bytes = *decoded;
    bool sized = false;
    // The flag separates a missing or non-numeric size from a real number, since toLongLong
    // returns 0 when it fails.
    const qint64 declared = contactFileSent(context, QStringLiteral("Tamanho_Ficheiro")).toLongLong(&sized);
    // A file of exactly 26214400 bytes passes and one byte more is refused. Its Base64 text is
    // about 35 million characters long, so a limit on the request has to leave room for that.
    if (bytes.isEmpty() || bytes.size() > entityFileMaxBytes) {
        throw HandlerError(QStringLiteral("Erro_Ficheiro"), QStringLiteral("O ficheiro tem de ter entre 1 byte e 25 MB."));
    }
    // The declared size counts decoded bytes, which exposes content cut short on the way: "TWFu"
    // decodes to three bytes, so 3 is accepted and 4 is not.
    if (!sized || declared != bytes.size()) {
        throw HandlerError(QStringLiteral("Erro_Ficheiro"), QStringLiteral("O tamanho do ficheiro não corresponde ao conteúdo."));
    }
    const QString description = contactFileSent(context, QStringLiteral("Descricao"));
    // Numbers run per entity and start at 1. If the highest file has been deleted, its number is
    // given out again.
    const int code = context.scalar(QStringLiteral("SELECT COALESCE(MAX(code), 0) + 1 FROM entity_files WHERE company = ? "
                                                   "AND entity = ?"),
                                    {context.company(), contactFileEntity(context)})
                         .toInt();
    // The list shows the description when there is one and the file name otherwise; file_name
    // keeps the sent name in both cases. System '0' leaves the file open to officeFileDelete.
    context.exec(QStringLiteral("INSERT INTO entity_files (company, entity, code, name, file_name, system, date) "
                                "VALUES (?, ?, ?, ?, ?, '0', date('now'))"),
                 {context.company(), contactFileEntity(context), code, description.isEmpty() ? name : description, name});
    // Because file numbers can be reused, a contents row still held under this number is replaced
    // instead of stopping the upload on the primary key. The new bytes get a new token, so an
    // address made for the earlier content does not lead to them.
    context.exec(QStringLiteral("INSERT OR REPLACE INTO entity_file_contents (company, entity, code, token, media_type, "
                                "bytes) VALUES (?, ?, ?, ?, ?, ?)"),
                 {context.company(), contactFileEntity(context), code, entityFileToken(),
                  entityFileServedType(contactFileSent(context, QStringLiteral("Tipo_Ficheiro"))), bytes});
    return contactFileConfirmed(QStringLiteral("Ficheiro"), QString::number(code));
}

// /entity-files/<token>?t=<print token>: the stored bytes of a file row that still exists, for a
// live session of the record's company only; the file's own token alone opens nothing.
SoapReply entityFileDownload(HandlerContext &context)
{
    const QString address = QString::fromUtf8(context.request().path);
    const QString path = address.section(QLatin1Char('?'), 0, 0);
    // The path begins with a slash, so section 0 is empty, section 1 is "entity-files" and the
    // token starts at section 2. Further slashes stay in the token and make it fail the pattern.
    const QString token = path.section(QLatin1Char('/'), 2);
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
    // A malformed token is answered here, before the database is asked anything.
    if (!shape.match(token).hasMatch()) {
        return SoapReply{404, "not found", "text/plain"};
    }
    const QString printToken = QUrlQuery(address.section(QLatin1Char('?'), 1)).queryItemValue(QStringLiteral("t"));
    // The company comes from the print token's own row, not from the request, and then limits the
    // file query below. An unknown print token leaves it empty.
    const QString company =
        context.scalar(QStringLiteral("SELECT company FROM print_tokens WHERE token = ?"), {printToken}).toString();
    // The session is checked before the file is looked up, so a 403 is the same whether or not the
    // file exists.
    if (!PrintTokens::session(context, printToken, company)) {
        return SoapReply{403, "Sessão inválida ou terminada.", "text/plain; charset=utf-8"};
    }
    // The inner join demands a row in entity_files, so bytes without a listing are not served. A
    // file of another company gives the same 404 as an unknown token.
    QSqlQuery found = context.exec(
        QStringLiteral("SELECT c.media_type, c.bytes FROM entity_file_contents c JOIN entity_files f ON "
                       "f.company = c.company AND f.entity = c.entity AND f.code = c.code WHERE c.token = ? "
                       "AND c.company = ?"),
        {token, company});
    if (!found.next()) {
        return SoapReply{404, "not found", "text/plain"};
    }
    return SoapReply{200, found.value(1).toByteArray(), found.value(0).toString().toLatin1()};
}

} // namespace

// Turns a stored file token into the absolute address officeFiles puts in its list. A print token
// is issued for each call with a token, so a list with three stored files issues three.
QString EntityFileStore::address(const HandlerContext &context, const QString &token)
{
    // officeFiles passes an empty token for a file without stored bytes; the empty address tells
    // the client that there is nothing to open.
    if (token.isEmpty()) {
        return QString();
    }
    // The host the client reached; anything that is not a plain host and port is not echoed.
    QString host = QString::fromLatin1(context.request().header("Host")).trimmed();
    // "localhost:8443" passes. A slash, a blank, an "@" or a bracketed IPv6 address does not, and
    // the address then uses localhost without a port. The port is checked for one to five digits,
    // not for its range.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$"));
    if (!plain.match(host).hasMatch()) {
        host = QStringLiteral("localhost");
    }
    // A short-lived token of the session that read the list: the address kept by a browser's
    // history opens nothing once it has expired or the session has ended.
    return QStringLiteral("https://") + host + QStringLiteral("/entity-files/") + token + QStringLiteral("?t=")
         + QString::fromLatin1(QUrl::toPercentEncoding(PrintTokens::issue(context)));
}

void registerOfficeEntityContactFileHandlers(HandlerRegistry &registry)
{
    using Kind = HandlerRegistry::Kind;
    // The added columns are NOT NULL, and SQLite accepts that on an existing table only with a
    // default. The seed writes to these columns and tables, so it depends on the statements listed
    // before it.
    registry.addMigration(
        {QStringLiteral("office-entity-contacts-files-001"),
         {QStringLiteral("ALTER TABLE entity_contact_methods ADD COLUMN extension TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("ALTER TABLE entity_contact_methods ADD COLUMN date TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("ALTER TABLE entity_contact_methods ADD COLUMN system TEXT NOT NULL DEFAULT '0'"),
          QStringLiteral("CREATE TABLE entity_contact_types (company TEXT NOT NULL, code TEXT NOT NULL, description TEXT "
                         "NOT NULL, PRIMARY KEY (company, code))"),
          QStringLiteral("CREATE TABLE entity_file_contents (company TEXT NOT NULL, entity TEXT NOT NULL, code INTEGER NOT "
                         "NULL, token TEXT NOT NULL UNIQUE, media_type TEXT NOT NULL, bytes BLOB NOT NULL, "
                         "PRIMARY KEY (company, entity, code))")},
         seedContactTypesAndFiles});
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("Lookup.EntityContactType"), {}, Kind::Read, contactTypes);
    registry.add(jq, QStringLiteral("Entity.ContactMethod.Create"), {}, Kind::Write, contactMethodCreate);
    registry.add(jq, QStringLiteral("Entity.ContactMethod.Update"), {}, Kind::Write, contactMethodUpdate);
    registry.add(jq, QStringLiteral("Entity.ContactMethod.Delete"), {}, Kind::Write, contactMethodDelete);
    registry.add(jq, QStringLiteral("Entity.File.Upload"), {}, Kind::Write, entityFileUpload);
    // The prefix is tied to two other places: EntityFileStore::address writes it, and
    // entityFileDownload counts its slashes to find the token.
    registry.addGet(QStringLiteral("/entity-files/"), entityFileDownload);
}
