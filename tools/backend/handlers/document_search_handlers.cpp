// The document search of the office and the print descriptors of its finance grids: the
// documents of any customer by period, customer, type, currency or number, the customers it
// filters by, and the descriptors the print server of this back end answers.
#include "office_document_rows.h"

#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "print_tokens.h"
#include "soap_reply.h"

#include <QRegularExpression>

// File-local, named so that a unity build can join this file with the other areas.
namespace DocumentSearchActions {
constexpr int kSearchPageSize = 50;

bool isAll(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed == u"%";
}

SoapReply documentSearch(HandlerContext &context)
{
    QString where = QStringLiteral("d.company = ? AND d.side = 'C'");
    QVariantList values{context.company()};
    const QString number = context.field(QStringLiteral("Numero_Documento")).trimmed();
    if (!isAll(number)) {
        // "12" finds that number in every type and series; "A/12" and "FT A/12", as the lists
        // write a document, that one series and type too.
        static const QRegularExpression named(
            QStringLiteral("^(?:([A-Za-z]{1,4})\\s+)?(?:([A-Za-z0-9]{1,10})\\s*/\\s*)?0*([1-9][0-9]{0,17})$"));
        const QRegularExpressionMatch m = named.match(number);
        if (!m.hasMatch()) {
            throw HandlerError(QStringLiteral("Erro_Numero"),
                               QStringLiteral("Escreva o número do documento como na lista: 12, A/12 ou FT A/12."));
        }
        where += QStringLiteral(" AND d.number > 0 AND d.number = ?");
        values.append(m.captured(3).toLongLong());
        if (m.hasCaptured(1)) {
            where += QStringLiteral(" AND upper(d.document_type) = ?");
            values.append(m.captured(1).toUpper());
        }
        if (m.hasCaptured(2)) {
            where += QStringLiteral(" AND upper(d.series) = ?");
            values.append(m.captured(2).toUpper());
        }
    }
    const QList<std::pair<const char *, const char *>> exact{
        {"Entidade", "d.entity"}, {"Tipo_Documento", "d.document_type"}, {"Moeda", "d.currency"}};
    for (const auto &[field, column] : exact) {
        const QString value = context.field(QString::fromUtf8(field)).trimmed();
        if (!isAll(value)) {
            where += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf8(column));
            values.append(value);
        }
    }
    const QString from = context.field(QStringLiteral("Inicio")).trimmed();
    if (!isAll(from)) {
        where += QStringLiteral(" AND d.issued_on >= ?");
        values.append(from.left(10));
    }
    const QString to = context.field(QStringLiteral("Fim")).trimmed();
    if (!isAll(to)) {
        where += QStringLiteral(" AND d.issued_on <= ?");
        values.append(to.left(10));
    }
    const int total = context.scalar(QStringLiteral("SELECT COUNT(*) FROM office_documents d WHERE ") + where, values).toInt();
    const int page = qMax(0, context.field(QStringLiteral("Page")).toInt());
    QList<Fields> rows = context.rows(QStringLiteral("SELECT ") + OfficeDocumentRows::selectColumns()
                                          + QStringLiteral(", d.issued_on AS Data_Documento FROM office_documents d WHERE ")
                                          + where + QStringLiteral(" ORDER BY d.issued_on DESC, d.id DESC LIMIT ? OFFSET ?"),
                                      values + QVariantList{kSearchPageSize, qint64(page) * kSearchPageSize});
    if (!rows.isEmpty()) {
        rows.first().append({QStringLiteral("Total"), QString::number(total)});
    }
    return SoapReply::jqRows(rows);
}

// The company's customers (the anonymous "0" left out), at most `Limite`.
SoapReply searchEntities(HandlerContext &context)
{
    bool isNumber = false;
    const int asked = context.field(QStringLiteral("Limite")).trimmed().toInt(&isNumber);
    const int limit = isNumber && asked > 0 ? qMin(asked, 5000) : 1000;
    return SoapReply::jqRows(context.rows(QStringLiteral("SELECT code AS Entidade, name AS Nome, tax_id AS Contribuinte FROM entities "
                                                         "WHERE company = ? AND code <> '0' ORDER BY name, code LIMIT ?"),
                                          {context.company(), limit}));
}

// This back end's own address as the client reached it, as the session's Caminho is built.
QString printServer(const HandlerContext &context, const QString &path)
{
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9.\\[\\]:-]+$"));
    const QString host = QString::fromUtf8(context.request().header("Host")).trimmed();
    return plainHost.match(host).hasMatch() ? QStringLiteral("https://%1%2").arg(host, path) : QString();
}

qint64 askedDocument(const HandlerContext &context)
{
    static const QRegularExpression whole(QStringLiteral("^[1-9][0-9]{0,17}$"));
    QString text = context.field(QStringLiteral("Documento")).trimmed();
    if (text.isEmpty()) {
        text = context.field(QStringLiteral("Query")).trimmed();
    }
    return whole.match(text).hasMatch() ? text.toLongLong() : 0;
}

// The stored document's type and customer with the session's company, country, language and
// user e-mail; empty for an unknown document, or a system one when `printableOnly`.
QList<Fields> descriptorBase(const HandlerContext &context, bool printableOnly)
{
    const qint64 document = askedDocument(context);
    if (document <= 0) {
        return {};
    }
    const SessionInfo &session = context.session();
    return context.rows(
        QStringLiteral("SELECT d.id AS Documento, d.document_type AS Tipo_Documento, d.entity AS Entidade, "
                       "c.country AS Pais, ? AS Sessao, ? AS Empresa, ? AS Utilizador, ? AS Codigo_Lingua, "
                       "COALESCE((SELECT u.alt_email FROM users u WHERE u.name = ?), '') AS E_Mail_Utilizador "
                       "FROM office_documents d JOIN companies c ON c.code = d.company "
                       "WHERE d.company = ? AND d.id = ?")
            + (printableOnly ? QStringLiteral(" AND d.system = 0") : QString()),
        {PrintTokens::issue(context), session.company, session.user, session.language.isEmpty() ? QStringLiteral("PT") : session.language,
         session.user, session.company, document});
}

SoapReply documentPrintQuery(HandlerContext &context)
{
    QList<Fields> rows = descriptorBase(context, true);
    for (Fields &row : rows) {
        row.prepend({QStringLiteral("Relatorio"), QStringLiteral("documento")});
        row.prepend({QStringLiteral("Servidor"), printServer(context, QStringLiteral("/print"))});
    }
    return SoapReply::jqRows(rows);
}

// A fiscal document's descriptor: the print server's root, where fiscal addresses go.
SoapReply fiscalPrintQuery(HandlerContext &context)
{
    QList<Fields> rows = descriptorBase(context, false);
    for (Fields &row : rows) {
        row.prepend({QStringLiteral("Relatorio"), QStringLiteral("fiscal")});
        row.prepend({QStringLiteral("Servidor"), printServer(context, QStringLiteral("/"))});
    }
    return SoapReply::jqRows(rows);
}
} // namespace DocumentSearchActions

void registerDocumentSearchHandlers(HandlerRegistry &registry)
{
    using namespace DocumentSearchActions;
    using Kind = HandlerRegistry::Kind;
    const QString jq = QStringLiteral("JQ");
    registry.add(jq, QStringLiteral("Document.Search"), {}, Kind::Read, documentSearch);
    registry.add(jq, QStringLiteral("Document.Search.Entity.Query"), {}, Kind::Read, searchEntities);
    registry.add(jq, QStringLiteral("Document.Print.Query"), {}, Kind::Read, documentPrintQuery);
    registry.add(jq, QStringLiteral("Fiscal.Document.Print.Query"), {}, Kind::Read, fiscalPrintQuery);
}
