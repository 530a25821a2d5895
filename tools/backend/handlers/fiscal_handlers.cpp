// Electronic fiscal documents: the documents the point of sale issued (each also an office
// document, whose internal number the print path knows) and the office's own documents that
// carry an ATCUD, with the state of their submission
// to the tax authority, the customers they name, the e-mail mark and the summary descriptor.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "print_tokens.h"
#include "soap_reply.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>

#include <optional>

// File-local, named so that a unity build can join this file with the other areas.
namespace FiscalActions {

// The first six issued documents: four communicated, one rejected, one still pending. A
// document without a stored state (every sale closed since) is pending.
void seedStates(QSqlDatabase &db)
{
    QSqlQuery issued = runSql(db, QStringLiteral("SELECT id, company, issued_at FROM documents ORDER BY id LIMIT 6"));
    int k = 0;
    while (issued.next()) {
        const QDateTime at = QDateTime::fromString(issued.value(2).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QString registered = issued.value(2).toString();
        const QString sent = at.addSecs(300).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QString state = QStringLiteral("Comunicado");
        QString sentAt = sent;
        int error = 0;
        QString errorText;
        if (k == 4) {
            state = QStringLiteral("Rejeitado");
            error = 1;
            errorText = QStringLiteral("Documento de origem não comunicado: FS 2025/12.");
        } else if (k == 5) {
            state = QStringLiteral("Pendente");
            sentAt.clear();
        }
        runSql(db,
               QStringLiteral("INSERT INTO fiscal_states (company, document, state, registered_at, sent_at, error, "
                              "error_text, email) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
               {issued.value(1), issued.value(0), state, registered, sentAt, error, errorText});
        ++k;
    }
}

QString fiscalServer(const HandlerContext &context)
{
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9.\\[\\]:-]+$"));
    const QString host = QString::fromUtf8(context.request().header("Host")).trimmed();
    return plainHost.match(host).hasMatch() ? QStringLiteral("https://%1/").arg(host) : QString();
}

QString fiscalDate(const HandlerContext &context, const QString &name)
{
    const QString text = context.field(name).trimmed().left(10);
    if (!QDate::fromString(text, Qt::ISODate).isValid()) {
        throw HandlerError(QStringLiteral("Erro_Data"), QStringLiteral("Indique as datas inicial e final."));
    }
    return text;
}

// The office's own documents that carry an ATCUD: closed and numbered in a series with a
// validation code. A till's document is listed by its own row.
QString officeFiscalFrom()
{
    return QStringLiteral("FROM office_documents o JOIN series r ON r.company = o.company "
                          "AND r.document_type = o.document_type AND r.series = o.series "
                          "LEFT JOIN office_fiscal_states s ON s.company = o.company AND s.document = o.id "
                          "WHERE o.company = ? AND o.side = 'C' AND o.pos_document IS NULL AND o.closed = 1 "
                          "AND o.number > 0 AND r.validation_code <> ''");
}

// One row per issued document's customer, in issue order: codes repeat, "0" (the final
// consumer) included; then each customer of an office document that carries an ATCUD.
SoapReply entities(HandlerContext &context)
{
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT Entidade, Nome FROM (SELECT o.entity AS Entidade, o.entity_name AS Nome, 0 AS part, "
                       "p.id AS position FROM documents p JOIN office_documents o ON o.pos_document = p.id "
                       "WHERE p.company = ? UNION ALL SELECT o.entity, MIN(o.entity_name), 1, MIN(o.id) ")
            + officeFiscalFrom() + QStringLiteral(" GROUP BY o.entity) ORDER BY part, position"),
        {context.company(), context.company()}));
}

// The documents issued from "Inicio" to "Fim" (days), of one customer unless "Entidade" is
// "0", blank or "%".
SoapReply query(HandlerContext &context)
{
    const QString start = fiscalDate(context, QStringLiteral("Inicio"));
    const QString end = fiscalDate(context, QStringLiteral("Fim"));
    QString where = QStringLiteral("p.company = ? AND substr(p.issued_at, 1, 10) BETWEEN ? AND ?");
    QString officeWhere = QStringLiteral(" AND o.issued_on BETWEEN ? AND ?");
    QVariantList values{context.company(), start, end};
    QVariantList officeValues{context.company(), start, end};
    const QString entity = context.field(QStringLiteral("Entidade")).trimmed();
    if (!entity.isEmpty() && entity != u"0" && entity != u"%") {
        where += QStringLiteral(" AND o.entity = ?");
        officeWhere += QStringLiteral(" AND o.entity = ?");
        values << entity;
        officeValues << entity;
    }
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT Documento, Numero_Documento, Nome, Descricao, Data_Registo, Data_Envio, Erro, Erro_, Email, "
                       "Nfe FROM (SELECT o.id AS Documento, p.document_type || ' ' || p.series || '/' || p.number "
                       "AS Numero_Documento, o.entity_name AS Nome, COALESCE(s.state, 'Pendente') AS Descricao, "
                       "COALESCE(s.registered_at, p.issued_at) AS Data_Registo, COALESCE(s.sent_at, '') AS Data_Envio, "
                       "CASE WHEN s.error = 1 THEN '1' ELSE '0' END AS Erro, COALESCE(s.error_text, '') AS Erro_, "
                       "CASE WHEN s.email = 1 THEN '1' ELSE '0' END AS Email, p.atcud AS Nfe, p.issued_at AS issued "
                       "FROM documents p JOIN office_documents o ON o.pos_document = p.id "
                       "LEFT JOIN fiscal_states s ON s.company = p.company AND s.document = p.id WHERE ")
            + where
            + QStringLiteral(" UNION ALL SELECT o.id, o.document_type || ' ' || o.series || '/' || o.number, o.entity_name, "
                             "COALESCE(s.state, 'Pendente'), COALESCE(s.registered_at, o.changed_at), "
                             "COALESCE(s.sent_at, ''), CASE WHEN s.error = 1 THEN '1' ELSE '0' END, "
                             "COALESCE(s.error_text, ''), CASE WHEN s.email = 1 THEN '1' ELSE '0' END, "
                             "r.validation_code || '-' || o.number, o.issued_on || ' ' || substr(o.changed_at, 12) ")
            + officeFiscalFrom() + officeWhere + QStringLiteral(") ORDER BY issued, Documento"),
        values + officeValues));
}

// One chosen fiscal document: its office number and, for a till's document, its own.
struct ChosenFiscal
{
    qint64 office = 0;
    std::optional<qint64> pos;
};

// The documents behind "Documentos" (office numbers joined by ","); every one must be a
// fiscal document of the company: a till's, or an office one that carries an ATCUD.
QList<ChosenFiscal> chosenDocuments(const HandlerContext &context)
{
    static const QRegularExpression whole(QStringLiteral("^[1-9][0-9]{0,17}$"));
    QList<ChosenFiscal> chosen;
    for (const QString &part : context.field(QStringLiteral("Documentos")).split(QLatin1Char(','))) {
        const QString number = part.trimmed();
        if (!whole.match(number).hasMatch()) {
            throw HandlerError(QStringLiteral("Erro_Documentos"), QStringLiteral("Indique os documentos."));
        }
        const qint64 office = number.toLongLong();
        const QVariant pos = context.scalar(QStringLiteral("SELECT o.pos_document FROM office_documents o JOIN documents p "
                                                           "ON p.id = o.pos_document WHERE o.company = ? AND o.id = ?"),
                                            {context.company(), office});
        if (pos.isValid() && !pos.isNull()) {
            chosen.append({office, pos.toLongLong()});
            continue;
        }
        const QVariant own = context.scalar(QStringLiteral("SELECT o.id ") + officeFiscalFrom()
                                                + QStringLiteral(" AND o.id = ?"),
                                            {context.company(), office});
        if (!own.isValid()) {
            throw HandlerError(QStringLiteral("Erro_Documentos"),
                               QStringLiteral("O documento %1 não é um documento fiscal.").arg(number));
        }
        chosen.append({office, std::nullopt});
    }
    return chosen;
}

// Marks the documents for e-mail (a document never stated is pending until then).
SoapReply emailSelect(HandlerContext &context)
{
    const QList<ChosenFiscal> chosen = chosenDocuments(context);
    for (const ChosenFiscal &document : chosen) {
        if (document.pos) {
            context.exec(QStringLiteral("INSERT OR IGNORE INTO fiscal_states (company, document, state, registered_at, "
                                        "sent_at, error, error_text, email) SELECT company, id, 'Pendente', issued_at, '', "
                                        "0, '', 0 FROM documents WHERE id = ?"),
                         {*document.pos});
            context.exec(QStringLiteral("UPDATE fiscal_states SET email = 1 WHERE company = ? AND document = ?"),
                         {context.company(), *document.pos});
            continue;
        }
        context.exec(QStringLiteral("INSERT OR IGNORE INTO office_fiscal_states (company, document, state, registered_at, "
                                    "sent_at, error, error_text, email) SELECT company, id, 'Pendente', changed_at, '', "
                                    "0, '', 0 FROM office_documents WHERE id = ?"),
                     {document.office});
        context.exec(QStringLiteral("UPDATE office_fiscal_states SET email = 1 WHERE company = ? AND document = ?"),
                     {context.company(), document.office});
    }
    return SoapReply::jqRows({{{QStringLiteral("Success"), QStringLiteral("1")},
                               {QStringLiteral("Marcados"), QString::number(chosen.size())}}});
}

// The descriptor of the fiscal summary on the print server, for the chosen documents: the
// session keeps them, in the order sent, and the summary prints exactly those.
SoapReply printPrepare(HandlerContext &context)
{
    QStringList chosen;
    for (const ChosenFiscal &document : chosenDocuments(context)) {
        const QString office = QString::number(document.office);
        if (!chosen.contains(office)) {
            chosen.append(office);
        }
    }
    context.exec(QStringLiteral("INSERT OR REPLACE INTO fiscal_print_selections (session, documents) VALUES (?, ?)"),
                 {context.session().id, chosen.join(QLatin1Char(','))});
    const SessionInfo &session = context.session();
    return SoapReply::jqRows(context.rows(
        QStringLiteral("SELECT ? AS Servidor, 'fiscal' AS Relatorio, ? AS Sessao, code AS Empresa, ? AS Utilizador, "
                       "country AS Pais, ? AS Codigo_Lingua FROM companies WHERE code = ?"),
        {fiscalServer(context), PrintTokens::issue(context), session.user,
         session.language.isEmpty() ? QStringLiteral("PT") : session.language, context.company()}));
}

} // namespace FiscalActions

void registerFiscalHandlers(HandlerRegistry &registry)
{
    using namespace FiscalActions;
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    registry.addMigration(
        {QStringLiteral("fiscal-documents-001"),
         {QStringLiteral("CREATE TABLE fiscal_states (company TEXT NOT NULL, document INTEGER NOT NULL "
                         "REFERENCES documents(id), state TEXT NOT NULL, registered_at TEXT NOT NULL, "
                         "sent_at TEXT NOT NULL, error INTEGER NOT NULL, error_text TEXT NOT NULL, "
                         "email INTEGER NOT NULL, PRIMARY KEY (company, document))")},
         seedStates});
    registry.add(jq, QStringLiteral("Fiscal.Entity.Query"), {}, Kind::Read, entities);
    registry.add(jq, QStringLiteral("Fiscal.Query"), {}, Kind::Read, query);
    registry.add(jq, QStringLiteral("Fiscal.Email.Select"), {}, Kind::Write, emailSelect);
    registry.addMigration({QStringLiteral("fiscal-documents-002-print-selection"),
                           {QStringLiteral("CREATE TABLE fiscal_print_selections (session TEXT PRIMARY KEY, "
                                           "documents TEXT NOT NULL)")},
                           {}});
    registry.add(jq, QStringLiteral("Fiscal.Print.Prepare"), {}, Kind::Read, printPrepare);
    // The office's own documents with an ATCUD keep their submission state beside the till's.
    registry.addMigration(
        {QStringLiteral("fiscal-documents-003-office-states"),
         {QStringLiteral("CREATE TABLE office_fiscal_states (company TEXT NOT NULL, document INTEGER NOT NULL "
                         "REFERENCES office_documents(id) ON DELETE CASCADE, state TEXT NOT NULL, "
                         "registered_at TEXT NOT NULL, sent_at TEXT NOT NULL, error INTEGER NOT NULL, "
                         "error_text TEXT NOT NULL, email INTEGER NOT NULL, PRIMARY KEY (company, document))")},
         {}});
}
