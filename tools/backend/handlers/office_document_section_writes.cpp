/*
 * Keeps three sections of an office document: its instalments, its attached files and its seals,
 * each in a table that refers to office_documents. The handlers find the document through
 * sectionDocument, which looks only within the signed-in company; queries take it in any state,
 * while the writes go through liveDocument and refuse an annulled one. Creating instalments
 * replaces the whole set, whereas files and seals are added one at a time. The tables and their
 * sample rows come from migrations, and registerHandlers binds the handlers to their "JQ" names.
 */
#include "office_document_section_writes.h"

#include "debt_receipt_writes.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "office_document_rows.h"
#include "pos_common.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

namespace OfficeDocumentSectionWrites {

// Highest value wholeField accepts, which bounds the number of instalments, the days between them
// and the days to protest.
constexpr int kMaxWhole = 32767;
constexpr int kMaxSeal = 50;
// An overlong name or type is refused, but a description beyond its limit is cut without a
// message.
constexpr int kMaxFileName = 255;
constexpr int kMaxFileType = 100;
constexpr int kMaxFileDescription = 255;

QString sectionText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Builds the error without throwing it; the caller writes the throw. Use it for the general
// document error, since openDocument reports a closed document under a code of its own.
HandlerError sectionError(const QString &text)
{
    return HandlerError(sectionText("Erro_Documento"), text);
}

// The open three-line invoice of Ana Martins in each company.
QString sampleInvoices()
{
    // MIN with GROUP BY gives one id for each company that has such an invoice, the lowest one.
    // Documents copied from the point of sale are left out by the pos_document test.
    return sectionText("SELECT MIN(id) FROM office_documents WHERE side = 'C' AND entity = 'C0001' AND closed = 0 "
                       "AND annulled = 0 AND document_type = 'FT' AND pos_document IS NULL AND line_count = 3 "
                       "GROUP BY company");
}

// Rows of the three tables are declared to go with their document through ON DELETE CASCADE, which
// SQLite applies only while foreign keys are enforced. Money is held in whole cents; weights and
// measures are text and may be empty but not null.
QStringList schema()
{
    return {
        sectionText("CREATE TABLE office_document_duplicates (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "document INTEGER NOT NULL REFERENCES office_documents(id) ON DELETE CASCADE, "
                    "sequence INTEGER NOT NULL, amount_cents INTEGER NOT NULL, due_on TEXT NOT NULL, "
                    "protest_on TEXT NOT NULL, place TEXT NOT NULL, created_on TEXT NOT NULL)"),
        sectionText("CREATE TABLE office_document_files (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "document INTEGER NOT NULL REFERENCES office_documents(id) ON DELETE CASCADE, "
                    "name TEXT NOT NULL, description TEXT NOT NULL, mime TEXT NOT NULL, size INTEGER NOT NULL, "
                    "content BLOB NOT NULL, created_at TEXT NOT NULL, user_id TEXT NOT NULL)"),
        sectionText("CREATE TABLE office_document_seals (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                    "document INTEGER NOT NULL REFERENCES office_documents(id) ON DELETE CASCADE, "
                    "seal TEXT NOT NULL, net_weight TEXT NOT NULL, gross_weight TEXT NOT NULL, height TEXT NOT NULL, "
                    "length TEXT NOT NULL, width TEXT NOT NULL, created_at TEXT NOT NULL, user_id TEXT NOT NULL)"),
    };
}

// Gives the sample invoices two instalments, one file and one seal. It reads office_documents, so
// the sample documents must be stored first; with no matching invoice the statements insert
// nothing.
void seed(QSqlDatabase &db)
{
    const QString where = sectionText(" FROM office_documents WHERE id IN (") + sampleInvoices() + sectionText(")");
    // Two instalments that add up to the total: 15 and 30 days after the issue, protest 4 days later.
    runSql(db, sectionText("INSERT INTO office_document_duplicates (document, sequence, amount_cents, due_on, protest_on, "
                           "place, created_on) SELECT id, 1, total_cents - total_cents / 2, date(issued_on, '+15 days'), "
                           "date(issued_on, '+19 days'), 'Lisboa', issued_on")
                   + where);
    // This one takes half the total rounded down and the first one the rest, so an odd cent is not
    // lost: 10.01 splits into 5.01 and 5.00.
    runSql(db, sectionText("INSERT INTO office_document_duplicates (document, sequence, amount_cents, due_on, protest_on, "
                           "place, created_on) SELECT id, 2, total_cents / 2, date(issued_on, '+30 days'), "
                           "date(issued_on, '+34 days'), 'Lisboa', issued_on")
                   + where);
    // The size is measured on the text cast to a BLOB because SQLite's length counts bytes there,
    // but characters in plain text.
    runSql(db, sectionText("INSERT INTO office_document_files (document, name, description, mime, size, content, created_at, "
                           "user_id) SELECT id, 'condicoes-entrega.txt', 'Condições de entrega', 'text/plain', "
                           "length(CAST('Entrega em 48 horas.' AS BLOB)), CAST('Entrega em 48 horas.' AS BLOB), "
                           "issued_on || ' 10:00:00', 'demo'")
                   + where);
    runSql(db, sectionText("INSERT INTO office_document_seals (document, seal, net_weight, gross_weight, height, length, "
                           "width, created_at, user_id) SELECT id, 'LAC-000123', '12.500', '13.200', '0.40', '1.20', "
                           "'0.80', issued_on || ' 10:05:00', 'demo'")
                   + where);
}

// What the handlers need to know of a document, read once at the start of a request: its state
// decides whether a write may go on, the total limits the instalments and the issue date is the
// base for counting days.
struct SectionDocument
{
    qint64 id = 0;
    bool closed = false;
    bool annulled = false;
    qint64 totalCents = 0;
    QString issuedOn;
};

// Finds the document a request names, taking "Query" first and "Documento" when that is blank.
// Throws when the number is malformed, unknown or belongs to another company, with the same
// message in each case.
SectionDocument sectionDocument(const HandlerContext &context)
{
    // Eighteen digits at most, so the conversion to qint64 cannot overflow; a sign, a leading zero
    // or a plain 0 does not match.
    static const QRegularExpression whole(QStringLiteral("^[1-9][0-9]{0,17}$"));
    const QString query = context.field(QStringLiteral("Query")).trimmed();
    const QString asked = query.isEmpty() ? context.field(QStringLiteral("Documento")).trimmed() : query;
    // Text that does not match becomes 0, which the check below refuses while the message still
    // shows what was asked.
    const qint64 id = whole.match(asked).hasMatch() ? asked.toLongLong() : 0;
    const QList<Fields> found = context.rows(
        sectionText("SELECT closed, annulled, total_cents, issued_on FROM office_documents WHERE company = ? AND id = ?"),
        {context.company(), id});
    if (id <= 0 || found.isEmpty()) {
        throw sectionError(sectionText("O documento %1 não existe.").arg(asked));
    }
    const Fields &row = found.constFirst();
    // Fields hold text, so the flags are compared with "1"; the order follows the columns of the
    // SELECT.
    return SectionDocument{id, row[0].second == u"1", row[1].second == u"1", row[2].second.toLongLong(), row[3].second};
}

// For reading: a closed or annulled document still shows its sections.
qint64 storedDocument(const HandlerContext &context)
{
    return sectionDocument(context).id;
}

// The strictest of the lookups: the document must be neither closed nor annulled. It has its own
// error code, so a caller can tell this refusal from a missing document.
qint64 openDocument(const HandlerContext &context)
{
    const SectionDocument document = sectionDocument(context);
    if (document.closed || document.annulled) {
        throw HandlerError(sectionText("Erro_Documento_Fechado"),
                           sectionText("O documento %1 está fechado ou anulado e já não pode ser alterado.").arg(document.id));
    }
    return document.id;
}

// A document that is not annulled: instalments, attachments and seals go on a closed one too.
SectionDocument liveDocument(const HandlerContext &context)
{
    const SectionDocument document = sectionDocument(context);
    if (document.annulled) {
        throw sectionError(sectionText("O documento %1 está anulado.").arg(document.id));
    }
    return document;
}

// A whole number from `lowest` to 32767, or the message that names the field.
int wholeField(const HandlerContext &context, const char *field, const QString &label, int lowest)
{
    // Digits only, so a blank, a sign or a decimal mark leads to -1 and is refused by the range
    // check. That works as long as `lowest` is not negative. "40000" matches but is above the
    // maximum.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    const QString text = context.field(QString::fromLatin1(field)).trimmed();
    const int value = digits.match(text).hasMatch() ? text.toInt() : -1;
    if (value < lowest || value > kMaxWhole) {
        throw sectionError(sectionText("%1: indique um inteiro entre %2 e %3.").arg(label).arg(lowest).arg(kMaxWhole));
    }
    return value;
}

// Local time, to the second, in a form that sorts as text.
QString nowStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Replaces the document's instalments: N from the start date every spacing days, each
// protested some days after it falls due, the cents split so that they add up exactly.
SoapReply duplicateCreate(HandlerContext &context)
{
    const SectionDocument document = liveDocument(context);
    // Zero is allowed and removes the document's instalments; the other fields are then not read
    // at all.
    const int quantity = wholeField(context, "Duplicata_Quantidade", sectionText("Quantidade"), 0);
    QList<QVariantList> instalments;
    if (quantity > 0) {
        const QString startText = context.field(QStringLiteral("Duplicata_Inicio")).trimmed();
        // Only the first ten characters count, so a date followed by a time is accepted too.
        const QDate start = QDate::fromString(startText.left(10), Qt::ISODate);
        if (!start.isValid()) {
            throw sectionError(sectionText("A data de início das duplicatas não é válida: %1.").arg(startText));
        }
        const int spacing = wholeField(context, "Duplicata_Espacamento", sectionText("Espaçamento dias"), 1);
        const int protest = wholeField(context, "Duplicata_Protesto", sectionText("Protesto dias"), 0);
        const QString valueText = context.field(QStringLiteral("Duplicata_Valor")).trimmed();
        const std::optional<qint64> value = PosCommon::cents(valueText);
        // The amount is in cents, so the minimum of 100 is 1,00. The message gives either that
        // minimum or the reason the text did not read.
        if (!value || *value < 100) {
            throw sectionError(sectionText("O valor das duplicatas não é válido: %1. %2")
                                   .arg(valueText, value ? QStringLiteral("O mínimo é 1,00.")
                                                         : PosCommon::centsProblem(valueText)));
        }
        // The value may be less than the document's total, but not more.
        if (*value > document.totalCents) {
            throw sectionError(sectionText("O valor das duplicatas é superior ao total do documento."));
        }
        // Each instalment needs at least one cent: 1,00 can be split into 100 instalments but not
        // into 101.
        if (*value < quantity) {
            throw sectionError(sectionText("O valor não chega para %1 duplicatas.").arg(quantity));
        }
        const QString place = context.field(QStringLiteral("Duplicata_Emissao")).trimmed().left(100);
        // The cents left over by the division go one each to the first instalments: 100,00 in 3 is
        // 10000 cents, share 3333 and 1 left, giving 33.34, 33.33 and 33.33.
        const qint64 share = *value / quantity;
        const qint64 left = *value % quantity;
        for (int n = 0; n < quantity; ++n) {
            // The first instalment falls due on the start date itself; with a spacing of 30 the
            // next ones come 30 and 60 days after it.
            const QDate due = start.addDays(qint64(n) * spacing);
            instalments.append({document.id, n + 1, share + (n < left ? 1 : 0), due.toString(Qt::ISODate),
                                due.addDays(protest).toString(Qt::ISODate), place,
                                QDate::currentDate().toString(Qt::ISODate)});
        }
    }
    // The old instalments go only now, when all the input has been checked and the new set is
    // complete, so a refused request does not reach this point.
    context.exec(sectionText("DELETE FROM office_document_duplicates WHERE document = ?"), {document.id});
    for (const QVariantList &instalment : instalments) {
        context.exec(sectionText("INSERT INTO office_document_duplicates (document, sequence, amount_cents, due_on, "
                                 "protest_on, place, created_on) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     instalment);
    }
    // Placed after the inserts, since it is the new set that the debt book has to match.
    if (document.closed) {
        // A closed document's debt book follows its new instalments.
        DebtReceiptWrites::openInstalments(context, document.id);
    }
    return SoapReply::jqRows({{{sectionText("Documento"), QString::number(document.id)},
                               {sectionText("Quantidade_Criada"), QString::number(quantity)}}});
}

// Lists the instalments in sequence, with the cents written as decimal text. The document may be
// closed or annulled.
SoapReply duplicateQuery(HandlerContext &context)
{
    const SectionDocument document = sectionDocument(context);
    const QList<Fields> stored = context.rows(
        sectionText("SELECT sequence, amount_cents, due_on, protest_on, created_on, place FROM office_document_duplicates "
                    "WHERE document = ? ORDER BY sequence"),
        {document.id});
    // A stored date that does not parse does not fail the query; it leaves "Dia" empty in the rows
    // concerned.
    const QDate issued = QDate::fromString(document.issuedOn.left(10), Qt::ISODate);
    QList<Fields> rows;
    for (const Fields &instalment : stored) {
        const QDate due = QDate::fromString(instalment[2].second, Qt::ISODate);
        rows.append({{sectionText("Documento"), QString::number(document.id)},
                     {sectionText("Sequencia"), instalment[0].second},
                     {sectionText("Valor"), OfficeDocumentRows::amount(instalment[1].second.toLongLong())},
                     {sectionText("Data_Vencimento"), instalment[2].second},
                     {sectionText("Data_Protesto"), instalment[3].second},
                     // Days from the document's date to the due date.
                     {sectionText("Dia"), issued.isValid() && due.isValid() ? QString::number(issued.daysTo(due)) : QString()},
                     {sectionText("Data"), instalment[4].second},
                     {sectionText("Local_Emissao"), instalment[5].second}});
    }
    return SoapReply::jqRows(rows);
}

// Stores one attachment sent in Base64; its stated size must be the size of what arrived.
SoapReply fileSave(HandlerContext &context)
{
    const SectionDocument document = liveDocument(context);
    const QString name = context.field(QStringLiteral("Ficheiro_Nome")).trimmed();
    if (name.isEmpty() || name.size() > kMaxFileName) {
        throw sectionError(sectionText("Indique o nome do ficheiro (até %1 caracteres).").arg(kMaxFileName));
    }
    const QString type = context.field(QStringLiteral("Ficheiro_Tipo")).trimmed();
    if (type.size() > kMaxFileType) {
        throw sectionError(sectionText("O tipo do ficheiro tem mais de %1 caracteres.").arg(kMaxFileType));
    }
    const QByteArray encoded = context.field(QStringLiteral("Ficheiro_Conteudo")).trimmed().toLatin1();
    // Aborting on errors matters: by default Qt skips characters that are not Base64, and a
    // damaged upload would be stored as a different file.
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        throw sectionError(sectionText("O conteúdo do ficheiro não está em Base64."));
    }
    const QString sizeText = context.field(QStringLiteral("Ficheiro_Tamanho")).trimmed();
    // Compared as text, so the size must be written exactly as the number prints: "QUJD" decodes
    // to 3 bytes and needs "3"; "03" or a blank is refused. An empty file needs "0".
    if (sizeText != QString::number(decoded.decoded.size())) {
        throw sectionError(sectionText("O tamanho indicado (%1) não corresponde ao ficheiro recebido (%2 bytes).")
                               .arg(sizeText)
                               .arg(decoded.decoded.size()));
    }
    const QString description = context.field(QStringLiteral("Ficheiro_Descricao")).trimmed().left(kMaxFileDescription);
    // The query is kept because its lastInsertId is the new attachment's number, returned below as
    // "Ficheiro". A blank type is stored as application/octet-stream.
    const QSqlQuery inserted = context.exec(
        sectionText("INSERT INTO office_document_files (document, name, description, mime, size, content, created_at, user_id) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {document.id, name, description, type.isEmpty() ? sectionText("application/octet-stream") : type,
         qint64(decoded.decoded.size()), decoded.decoded, nowStamp(), context.session().user});
    return SoapReply::jqRows({{{sectionText("Documento"), QString::number(document.id)},
                               {sectionText("Ficheiro"), inserted.lastInsertId().toString()},
                               {sectionText("Nome_Ficheiro"), name}}});
}

// Lists the attachments in the order they were stored, without their content. The column aliases
// are the field names of the reply, so renaming one changes what the caller receives.
SoapReply fileQuery(HandlerContext &context)
{
    const qint64 id = storedDocument(context);
    return SoapReply::jqRows(context.rows(
        sectionText("SELECT document AS Documento, id AS Ficheiro, name AS Nome_Ficheiro, description AS Descricao, "
                    "mime AS Tipo_Ficheiro, size AS Tamanho_Ficheiro, created_at AS Data, user_id AS UserID "
                    "FROM office_document_files WHERE document = ? ORDER BY id"),
        {id}));
}

// Adds one seal to the document. Neither this code nor the table stops the same seal from being
// stored twice.
SoapReply sealSave(HandlerContext &context)
{
    const SectionDocument document = liveDocument(context);
    const QString seal = context.field(QStringLiteral("Lacres")).trimmed();
    if (seal.isEmpty() || seal.size() > kMaxSeal) {
        throw sectionError(sectionText("Indique o número do lacre (até %1 caracteres).").arg(kMaxSeal));
    }
    // The request brings only the seal itself; weights and measures are stored as empty text
    // because their columns refuse null.
    context.exec(sectionText("INSERT INTO office_document_seals (document, seal, net_weight, gross_weight, height, length, "
                             "width, created_at, user_id) VALUES (?, ?, '', '', '', '', '', ?, ?)"),
                 {document.id, seal, nowStamp(), context.session().user});
    return SoapReply::jqRows(
        {{{sectionText("Documento"), QString::number(document.id)}, {sectionText("Lacres"), seal}}});
}

// Lists the seals in the order they were stored; the weights and measures are empty for those
// added through sealSave.
SoapReply sealQuery(HandlerContext &context)
{
    const qint64 id = storedDocument(context);
    return SoapReply::jqRows(context.rows(
        sectionText("SELECT document AS Documento, seal AS Lacres, net_weight AS Peso_Liquido, gross_weight AS Peso_Bruto, "
                    "height AS Altura, length AS Comprimento, width AS Largura, created_at AS Data, user_id AS UserID "
                    "FROM office_document_seals WHERE document = ? ORDER BY id"),
        {id}));
}

void registerHandlers(HandlerRegistry &registry)
{
    using Kind = HandlerRegistry::Kind;
    // Creates the tables and fills in the samples. It has to run before the next migration, which
    // updates one of these tables.
    registry.addMigration({sectionText("office-document-duplicates-files-seals-001"), schema(), seed});
    // The first seeds named a text file's kind "application/txt".
    registry.addMigration({sectionText("office-document-files-002-media-types"),
                           {sectionText("UPDATE office_document_files SET mime = 'text/plain' WHERE mime = 'application/txt'")},
                           {}});
    const QString jq = QStringLiteral("JQ");
    // Each name is bound to its handler and marked as a read or a write; a new handler that
    // changes rows belongs under Kind::Write.
    registry.add(jq, QStringLiteral("Document.Duplicate.Query"), {}, Kind::Read, duplicateQuery);
    registry.add(jq, QStringLiteral("Document.Duplicate.Create"), {}, Kind::Write, duplicateCreate);
    registry.add(jq, QStringLiteral("Document.File.Query"), {}, Kind::Read, fileQuery);
    registry.add(jq, QStringLiteral("Document.File.Save"), {}, Kind::Write, fileSave);
    registry.add(jq, QStringLiteral("Document.Seal.Query"), {}, Kind::Read, sealQuery);
    registry.add(jq, QStringLiteral("Document.Seal.Save"), {}, Kind::Write, sealSave);
    OfficeDocumentCommands::registerHandlers(registry);
}

} // namespace OfficeDocumentSectionWrites
