// Point of sale, documents sent by e-mail: the SMTP payload of a document, the addresses
// of earlier documents of a tax id, and the entity reads the recipient suggestions use.
#include "handler_areas.h"
#include "handler_registry.h"
#include "mail_account.h"
#include "pos_common.h"

#include <QXmlStreamWriter>

namespace {

// Keeps ASCII letters and digits and drops the rest, accented letters included, so "PT
// 501.234-567" becomes "PT501234567". Case and a country prefix stay as they are. The result may
// be empty.
QString letters(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() && c.unicode() < 128) {
            out.append(c);
        }
    }
    return out;
}

// Shared by both ReadEntity versions. `where` is pasted into the SQL as it stands, so it must be
// fixed text with `?` placeholders, never request input; `values` fills those placeholders in
// order, after the company. A condition with OR needs its own parentheses: AND binds tighter, so
// without them the later alternatives would match entities of other companies. At most 50 rows
// come back, the lowest codes first.
QList<Fields> entityRows(const HandlerContext &context, const QString &where, const QVariantList &values)
{
    QSqlQuery q = context.exec(QStringLiteral("SELECT code, name, tax_id, address, postal_code, city, email, phone "
                                              "FROM entities WHERE company = ? AND ")
                                   + where + QStringLiteral(" ORDER BY code LIMIT 50"),
                               QVariantList{context.company()} + values);
    QList<Fields> rows;
    // Values are read by position, so a change to the SELECT list has to be mirrored in these
    // indexes.
    while (q.next()) {
        rows.append({{QStringLiteral("Entidade"), q.value(0).toString()},
                     {QStringLiteral("Nome"), q.value(1).toString()},
                     {QStringLiteral("Contribuinte"), q.value(2).toString()},
                     {QStringLiteral("Morada"), q.value(3).toString()},
                     {QStringLiteral("Codigo_Postal"), q.value(4).toString()},
                     {QStringLiteral("Localidade"), q.value(5).toString()},
                     {QStringLiteral("Email"), q.value(6).toString()},
                     {QStringLiteral("Telefone"), q.value(7).toString()}});
    }
    return rows;
}

// ReadEntity 1.0: one entity's record by code.
SoapReply readEntity(HandlerContext &context)
{
    // The code must match exactly once the request's outer spaces are trimmed. An unknown code
    // gives a reply without rows, not an error.
    return PosCommon::rows(
        entityRows(context, QStringLiteral("code = ?"), {context.field(QStringLiteral("Query")).trimmed()}));
}

// ReadEntity 2.0: entities whose tax id (letters and digits) or name matches.
SoapReply searchEntities(HandlerContext &context)
{
    const QString search = context.field(QStringLiteral("Query")).trimmed();
    QString pattern = search;
    // The backslash has to be doubled first. Done last, it would also double the ones added for %
    // and _, turning "\%" into an escaped backslash followed by a live wildcard. In this order
    // "50%_a" becomes "50\%\_a" and matches only that literal text.
    pattern.replace(u'\\', QStringLiteral("\\\\"));
    pattern.replace(u'%', QStringLiteral("\\%"));
    pattern.replace(u'_', QStringLiteral("\\_"));
    // The tax id is compared both as typed and stripped by letters(), so "501 234 567" also finds
    // a stored "501234567". Only the search text is stripped, not the column. The name matches
    // anywhere within it, and a blank search therefore becomes "%%", which fits any name that is
    // not NULL, up to the row limit.
    return PosCommon::rows(entityRows(context,
                                      QStringLiteral("(tax_id = ? OR tax_id = ? OR name LIKE ? ESCAPE '\\')"),
                                      {search, letters(search), QStringLiteral("%") + pattern + QStringLiteral("%")}));
}

// POS.Email.Candidates: the addresses of the company's documents for a tax id, newest first.
SoapReply emailCandidates(HandlerContext &context)
{
    // VatNumber wins; when it is blank or only spaces, Query is used instead.
    QString vat = context.field(QStringLiteral("VatNumber")).trimmed();
    if (vat.isEmpty()) {
        vat = context.field(QStringLiteral("Query")).trimmed();
    }
    // Grouping by lower(email) offers an address once even if documents spell it with different
    // capitals. The email column is neither grouped nor aggregated: SQLite takes such a column
    // from the row that holds MAX(id), so the spelling returned is that of the newest document.
    // MAX(id) also gives the newest-first order.
    QSqlQuery q = context.exec(QStringLiteral("SELECT email, MAX(id) FROM documents WHERE company = ? AND "
                                              "(customer_tax_id = ? OR customer_tax_id = ?) AND email <> '' "
                                              "GROUP BY lower(email) ORDER BY MAX(id) DESC LIMIT 20"),
                               {context.company(), vat, letters(vat)});
    QList<Fields> rows;
    while (q.next()) {
        rows.append({{QStringLiteral("Email"), q.value(0).toString()}});
    }
    return PosCommon::rows(rows);
}

// `d` must already stand on a row, and its columns are read by position: 0 to 11 in the order of
// the SELECT in documentEmailPayload, where 5 and 6 are the issuing company's description and tax
// id. Both have to change together. The stream writer escapes characters such as & and < in names.
QString documentXml(const QSqlQuery &d)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("Documento"));
    writer.writeTextElement(QStringLiteral("Tipo"), d.value(0).toString());
    writer.writeTextElement(QStringLiteral("Serie"), d.value(1).toString());
    writer.writeTextElement(QStringLiteral("Numero"), d.value(2).toString());
    writer.writeTextElement(QStringLiteral("Data"), d.value(3).toString());
    writer.writeTextElement(QStringLiteral("ATCUD"), d.value(4).toString());
    writer.writeTextElement(QStringLiteral("Emitente"), d.value(5).toString());
    writer.writeTextElement(QStringLiteral("NIF_Emitente"), d.value(6).toString());
    writer.writeStartElement(QStringLiteral("Cliente"));
    writer.writeTextElement(QStringLiteral("Nome"), d.value(7).toString());
    writer.writeTextElement(QStringLiteral("NIF"), d.value(8).toString());
    writer.writeEndElement();
    // The amounts are stored as whole cents and written with a decimal point, so 1250 gives
    // "12.50".
    writer.writeTextElement(QStringLiteral("Total_Liquido"), PosCommon::money(d.value(9).toLongLong()));
    writer.writeTextElement(QStringLiteral("Total_Impostos"), PosCommon::money(d.value(10).toLongLong()));
    writer.writeTextElement(QStringLiteral("Total"), PosCommon::money(d.value(11).toLongLong()));
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

// ReadDocumentEmailPayload: the company's mail server and the document's label and XML.
SoapReply documentEmailPayload(HandlerContext &context)
{
    QString id = context.field(QStringLiteral("Document")).trimmed();
    if (id.isEmpty()) {
        id = context.field(QStringLiteral("Query")).trimmed();
    }
    // The point of sale names a document by the ticket it was issued from (its newest
    // document); a document's own id is taken too.
    const QVariant byTicket =
        context.scalar(QStringLiteral("SELECT id FROM documents WHERE company = ? AND ticket = ? ORDER BY id DESC LIMIT 1"),
                       {context.company(), id.toLongLong()});
    // The ticket reading takes precedence when a number fits both. If document 12 was issued from
    // ticket 7, a request for "7" returns document 12 even though a document with id 7 exists.
    // Text that is not a whole number converts to 0 in both lookups.
    const qint64 document = byTicket.isValid() && !byTicket.isNull() ? byTicket.toLongLong() : id.toLongLong();
    // The company is checked here again because an id taken straight from the request has not been
    // tied to the session's company yet.
    QSqlQuery d = context.exec(
        QStringLiteral("SELECT d.document_type, d.series, d.number, d.issued_at, d.atcud, c.description, c.tax_id, "
                       "d.customer_name, d.customer_tax_id, d.net_cents, d.tax_cents, d.total_cents "
                       "FROM documents d JOIN companies c ON c.code = d.company WHERE d.company = ? AND d.id = ?"),
        {context.company(), document});
    // The message quotes the identifier as requested, not the document id it was resolved to.
    if (!d.next()) {
        return SoapReply::mob(SoapReply::element(QStringLiteral("Error"),
                                                 QStringLiteral("O documento %1 não existe.").arg(id)));
    }
    // The company is the table's primary key, so there is one account at most. Having none is not
    // an error: the document is still returned, with the server fields empty.
    QSqlQuery a = context.exec(QStringLiteral("SELECT host, port, user_name, password, from_email, implicit_tls "
                                              "FROM mail_accounts WHERE company = ?"),
                               {context.company()});
    const bool hasAccount = a.next();
    const bool implicitTls = hasAccount && a.value(5).toBool();
    const QString type = d.value(0).toString();
    const QString series = d.value(1).toString();
    const QString number = d.value(2).toString();
    // One flag feeds both security fields: implicit TLS gives "1" and "SSL", otherwise "0" and
    // "TLS", which is also what a company without an account gets. The label is filled by a single
    // arg() call with three texts, so a "%1" inside a series is not substituted again; type FT,
    // series A and number 15 give "FT A/15".
    const Fields row{
        {QStringLiteral("SmtpHost"), hasAccount ? a.value(0).toString() : QString()},
        {QStringLiteral("SmtpPort"), hasAccount ? a.value(1).toString() : QString()},
        {QStringLiteral("SmtpUser"), hasAccount ? a.value(2).toString() : QString()},
        {QStringLiteral("SmtpPassword"), hasAccount ? a.value(3).toString() : QString()},
        {QStringLiteral("FromEmail"), hasAccount ? a.value(4).toString() : QString()},
        {QStringLiteral("SmtpSecure"), implicitTls ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("SmtpSecurity"), implicitTls ? QStringLiteral("SSL") : QStringLiteral("TLS")},
        {QStringLiteral("DocumentXml"), documentXml(d)},
        {QStringLiteral("DocumentType"), type},
        {QStringLiteral("DocumentSeries"), series},
        {QStringLiteral("DocumentNumber"), number},
        {QStringLiteral("DocumentLabel"), QStringLiteral("%1 %2/%3").arg(type, series, number)},
        {QStringLiteral("CompanyName"), d.value(5).toString()},
    };
    return PosCommon::rows({row});
}

} // namespace

// Gives every company now in the table the same account, replacing whatever accounts were stored.
// The companies must exist beforehand: with none, no account is written, and one added later has
// none until this runs again.
void setSampleMailAccount(const QSqlDatabase &database, const SampleMailAccount &account)
{
    // The old rows go first because the company is the primary key, and inserting over an existing
    // account would violate it.
    runSql(database, QStringLiteral("DELETE FROM mail_accounts"));
    runSql(database,
           QStringLiteral("INSERT INTO mail_accounts (company, host, port, user_name, password, from_email, "
                          "implicit_tls) SELECT code, ?, ?, ?, ?, ?, ? FROM companies"),
           {account.host, account.port, account.user, account.password, account.fromEmail, account.implicitTls});
}

// Adds the account table and the handlers, registered as reads since they only run SELECTs. find()
// can only see what has been registered up to this call, so an entity area that answers ReadEntity
// itself has to register before it. The two versions are checked separately, so one may come from
// there and the other from here.
void registerPosEmailHandlers(HandlerRegistry &registry)
{
    using Kind = HandlerRegistry::Kind;
    // The primary key on company is what limits a company to one account, which
    // documentEmailPayload counts on when it reads a single row.
    registry.addMigration({QStringLiteral("pos-email-001"),
                           {QStringLiteral("CREATE TABLE mail_accounts (company TEXT PRIMARY KEY REFERENCES "
                                           "companies(code), host TEXT NOT NULL, port INTEGER NOT NULL, "
                                           "user_name TEXT NOT NULL, password TEXT NOT NULL, "
                                           "from_email TEXT NOT NULL, implicit_tls INTEGER NOT NULL)")},
                           {}});
    const QString mob = QStringLiteral("Mob");
    registry.add(mob, QStringLiteral("ReadDocumentEmailPayload"), {}, Kind::Read, documentEmailPayload);
    registry.add(mob, QStringLiteral("POS.Email.Candidates"), {}, Kind::Read, emailCandidates);
    // The entity area may answer these itself; only fill the gap.
    if (!registry.find(mob, QStringLiteral("ReadEntity"), QStringLiteral("1.0"))) {
        registry.add(mob, QStringLiteral("ReadEntity"), QStringLiteral("1.0"), Kind::Read, readEntity);
    }
    if (!registry.find(mob, QStringLiteral("ReadEntity"), QStringLiteral("2.0"))) {
        registry.add(mob, QStringLiteral("ReadEntity"), QStringLiteral("2.0"), Kind::Read, searchEntities);
    }
}
