// The print server of the sample back end: the addresses of the print descriptors answer a
// PDF of what was asked (one office document, a current-account statement, fiscal
// documents), for a live session of the company named in the address only.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "pdf_text.h"
#include "soap_reply.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

namespace {

using PrintQuery = QHash<QString, QString>;

SoapReply printRefused(int status, const QByteArray &text)
{
    return SoapReply{status, text, "text/plain; charset=utf-8"};
}

// The form-encoded query of the request's address ("+" is a space).
PrintQuery printQuery(const HandlerContext &context)
{
    PrintQuery out;
    const QByteArray &path = context.request().path;
    const qsizetype mark = path.indexOf('?');
    const QByteArray query = mark < 0 ? QByteArray() : path.mid(mark + 1);
    for (QByteArray pair : query.split('&')) {
        pair.replace('+', ' ');
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        const QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        if (!name.isEmpty() && !out.contains(QString::fromUtf8(name))) {
            out.insert(QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value));
        }
    }
    return out;
}

QString money(qint64 cents, const QString &currency)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 a = qAbs(cents);
    return QStringLiteral("%1%2.%3 %4").arg(sign).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0')).arg(currency);
}

QString entityName(const HandlerContext &context, const QString &company, const QString &entity)
{
    return context.scalar(QStringLiteral("SELECT name FROM entities WHERE company = ? AND code = ?"), {company, entity})
        .toString();
}

const QString documentColumns = QStringLiteral(
    "id, description, document_type, series, number, entity, entity_name, currency, issued_on, due_on, "
    "tax_cents, total_cents, closed, annulled, pos_document");

// The lines of one document, header and totals; empty when the company has no such document.
QList<PdfTextLine> documentLines(const HandlerContext &context, const QString &company, const QString &number,
                                 const QString &heading)
{
    const QList<Fields> found =
        context.rows(QStringLiteral("SELECT %1 FROM office_documents WHERE company = ? AND id = ?").arg(documentColumns),
                     {company, number});
    if (found.isEmpty()) {
        return {};
    }
    QHash<QString, QString> d;
    for (const auto &[name, value] : found.constFirst()) {
        d.insert(name, value);
    }
    const QString currency = d.value(QStringLiteral("currency"));
    QList<PdfTextLine> lines{
        {heading, true},
        {QStringLiteral("%1 %2 %3/%4")
             .arg(d.value(QStringLiteral("description")), d.value(QStringLiteral("document_type")),
                  d.value(QStringLiteral("series")), d.value(QStringLiteral("number"))),
         true},
        {QStringLiteral("Documento n.º %1").arg(d.value(QStringLiteral("id")))},
        {QStringLiteral("Data: %1   Vencimento: %2").arg(d.value(QStringLiteral("issued_on")), d.value(QStringLiteral("due_on")))},
        {QStringLiteral("Cliente: %1 %2").arg(d.value(QStringLiteral("entity")), d.value(QStringLiteral("entity_name")))},
        {QString()},
    };
    if (d.value(QStringLiteral("annulled")) == u"1") {
        lines.append({QStringLiteral("ANULADO"), true});
    }
    const QString posDocument = d.value(QStringLiteral("pos_document"));
    if (!posDocument.isEmpty()) {
        const QList<Fields> sold = context.rows(
            QStringLiteral("SELECT l.reference, l.description, l.quantity, l.unit_cents FROM ticket_lines l "
                           "JOIN documents p ON p.ticket = l.ticket WHERE p.id = ? ORDER BY l.line_no, l.id"),
            {posDocument});
        if (!sold.isEmpty()) {
            lines.append({QStringLiteral("Linhas"), true});
        }
        for (const Fields &line : sold) {
            lines.append({QStringLiteral("%1  %2  %3 x %4")
                              .arg(line[0].second, line[1].second, line[2].second,
                                   money(line[3].second.toLongLong(), currency))});
        }
        lines.append({QString()});
    }
    const qint64 total = d.value(QStringLiteral("total_cents")).toLongLong();
    const qint64 tax = d.value(QStringLiteral("tax_cents")).toLongLong();
    lines.append({QStringLiteral("Total sem imposto: %1").arg(money(total - tax, currency))});
    lines.append({QStringLiteral("Imposto: %1").arg(money(tax, currency))});
    lines.append({QStringLiteral("Total: %1").arg(money(total, currency)), true});
    return lines;
}

SoapReply pdfReply(const QString &title, const QList<PdfTextLine> &lines)
{
    return SoapReply{200, pdfTextDocument(title, pdfTextPages(lines)), "application/pdf"};
}

SoapReply statement(const HandlerContext &context, const PrintQuery &query, const QString &company)
{
    const QString entity = query.value(QStringLiteral("ent"));
    const QString from = query.value(QStringLiteral("i"));
    const QString to = query.value(QStringLiteral("f"));
    const QString currency = query.value(QStringLiteral("moeda"));
    QList<PdfTextLine> lines{
        {QStringLiteral("Extrato de conta corrente"), true},
        {QStringLiteral("Entidade: %1 %2").arg(entity, entityName(context, company, entity))},
        {QStringLiteral("Período: %1 a %2").arg(from, to)},
        {QStringLiteral("Moeda: %1   Morada: %2").arg(currency, query.value(QStringLiteral("morada")))},
        {QString()},
    };
    qint64 balance = 0;
    const QList<Fields> documents = context.rows(
        QStringLiteral("SELECT issued_on, document_type, series, number, debit_cents, credit_cents FROM office_documents "
                       "WHERE company = ? AND entity = ? AND issued_on BETWEEN ? AND ? AND annulled = 0 "
                       "ORDER BY issued_on, id"),
        {company, entity, from.left(10), to.left(10)});
    for (const Fields &row : documents) {
        const qint64 debit = row[4].second.toLongLong();
        const qint64 credit = row[5].second.toLongLong();
        balance += debit - credit;
        lines.append({QStringLiteral("%1  %2 %3/%4  débito %5  crédito %6  saldo %7")
                          .arg(row[0].second, row[1].second, row[2].second, row[3].second, money(debit, currency),
                               money(credit, currency), money(balance, currency))});
    }
    if (documents.isEmpty()) {
        lines.append({QStringLiteral("Sem movimentos no período.")});
    }
    lines.append({QString()});
    lines.append({QStringLiteral("Saldo: %1").arg(money(balance, currency)), true});
    return pdfReply(QStringLiteral("Extrato %1").arg(entity), lines);
}

SoapReply fiscalSummary(const HandlerContext &context, const QString &company)
{
    QList<PdfTextLine> lines{{QStringLiteral("Documentos fiscais"), true}, {QString()}};
    const QList<Fields> documents = context.rows(
        QStringLiteral("SELECT id, issued_on, document_type, series, number, entity_name, total_cents, currency "
                       "FROM office_documents WHERE company = ? AND side = 'C' AND closed = 1 "
                       "ORDER BY issued_on DESC, id DESC LIMIT 60"),
        {company});
    for (const Fields &row : documents) {
        lines.append({QStringLiteral("%1  %2  %3 %4/%5  %6  %7")
                          .arg(row[0].second, row[1].second, row[2].second, row[3].second, row[4].second,
                               row[5].second, money(row[6].second.toLongLong(), row[7].second))});
    }
    return pdfReply(QStringLiteral("Documentos fiscais"), lines);
}

SoapReply printDocument(HandlerContext &context)
{
    const PrintQuery query = printQuery(context);
    const QString company = query.value(QStringLiteral("e"));
    // The address carries the session: only a live one of the company it names may print.
    const QVariant sessionCompany = context.scalar(QStringLiteral("SELECT company FROM sessions WHERE id = ?"),
                                                   {query.value(QStringLiteral("s"))});
    if (query.value(QStringLiteral("s")).isEmpty() || sessionCompany.isNull() || sessionCompany.toString() != company) {
        return printRefused(403, "Sessão inválida ou terminada.");
    }
    const QString mode = query.value(QStringLiteral("m"));
    if (mode == u"debt") {
        return statement(context, query, company);
    }
    if (mode == u"fiscal") {
        return fiscalSummary(context, company);
    }
    const QString number = query.value(QStringLiteral("d")).trimmed();
    const QList<PdfTextLine> lines = documentLines(
        context, company, number,
        mode == u"fiscal-document" ? QStringLiteral("Documento fiscal") : QStringLiteral("Impressão de documento"));
    if (lines.isEmpty()) {
        return printRefused(404, "Documento não encontrado.");
    }
    return pdfReply(QStringLiteral("Documento %1").arg(number), lines);
}

} // namespace

void registerPrintHandlers(HandlerRegistry &registry)
{
    // The descriptors name "/print"; a fiscal address without a path of its own asks "/login.aspx".
    registry.addGet(QStringLiteral("/print"), printDocument);
    registry.addGet(QStringLiteral("/login.aspx"), printDocument);
}
