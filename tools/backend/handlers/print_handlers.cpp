// The print server of the sample back end: the addresses of the print descriptors answer a
// PDF of what was asked (one office document, a current-account statement, fiscal
// documents), for a live session of the company named in the address only, named there by a
// short-lived print token.
#include "handler_areas.h"
#include "handler_context.h"
#include "handler_registry.h"
#include "office_document_page.h"
#include "office_document_totals.h"
#include "pdf_text.h"
#include "print_tokens.h"
#include "soap_reply.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

namespace {

using PrintQuery = QHash<QString, QString>;

// A refusal goes out as plain text instead of a PDF, and names UTF-8 because the sentences passed
// in carry accented letters.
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
    // An address without a query still gives one empty piece here; it has no name and is dropped
    // below, so the result is an empty map.
    for (QByteArray pair : query.split('&')) {
        // Plus signs turn into spaces before the percent escapes are decoded. The other way round,
        // an escaped plus would be lost: "a%2Bb+c" has to come out as "a+b c".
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
    return OfficeDocumentPage::money(cents, currency);
}

QString entityName(const HandlerContext &context, const QString &company, const QString &entity)
{
    return context.scalar(QStringLiteral("SELECT name FROM entities WHERE company = ? AND code = ?"), {company, entity})
        .toString();
}

// The QR code stays empty for the statement and the fiscal list; a single document passes the one
// its page carries.
SoapReply pdfReply(const QString &title, const QList<PdfTextLine> &lines, const QString &qrCode = QString())
{
    return SoapReply{200, pdfTextDocument(title, pdfTextPages(lines), qrCode), "application/pdf"};
}

// Relies on printDocument having matched `company` to the token, since it queries by that company
// without a check of its own.
SoapReply statement(const HandlerContext &context, const PrintQuery &query, const QString &company)
{
    const QString entity = query.value(QStringLiteral("ent"));
    // The heading prints both ends as they were sent, while the query takes their first ten
    // characters: "2024-03-01 08:30" selects from 2024-03-01. Both end days are included.
    const QString from = query.value(QStringLiteral("i"));
    const QString to = query.value(QStringLiteral("f"));
    // An empty currency or "%" lets documents of any currency through. Otherwise the code is
    // matched in upper case, so "eur" finds EUR.
    const QString currency = query.value(QStringLiteral("moeda"));
    QList<PdfTextLine> lines{
        {QStringLiteral("Extrato de conta corrente"), true},
        {QStringLiteral("Entidade: %1 %2").arg(entity, entityName(context, company, entity))},
        {QStringLiteral("Período: %1 a %2").arg(from, to)},
        {QStringLiteral("Moeda: %1   Morada: %2").arg(currency, query.value(QStringLiteral("morada")))},
        {QString()},
    };
    // Counted in whole cents, so adding up brings no rounding. It starts at zero for the period:
    // the closing figure is the sum of the movements listed, with nothing carried over from before
    // the first day.
    qint64 balance = 0;
    // The same movements as the current account: closed customer documents, internal ones left out.
    const QList<Fields> documents = context.rows(
        QStringLiteral("SELECT d.issued_on, d.document_type, d.series, d.number, d.debit_cents, d.credit_cents, "
                       "d.debt_cents, ")
            + OfficeDocumentTotals::byReceiptsSql()
            + QStringLiteral(" FROM office_documents d WHERE d.company = ? AND d.side = 'C' AND d.entity = ? "
                             "AND d.issued_on BETWEEN ? AND ? AND d.annulled = 0 AND d.closed = 1 AND d.internal = 0 "
                             "AND (? IN ('', '%') OR d.currency = ?) ORDER BY d.issued_on, d.id"),
        {company, entity, from.left(10), to.left(10), currency, currency.toUpper()});
    for (const Fields &row : documents) {
        // Columns are read by position, 4 to 7 being debit, credit, debt and the value
        // byReceiptsSql() adds to the select. Moving a column in the query means changing these
        // indexes too.
        const OfficeDocumentTotals::Movement movement =
            OfficeDocumentTotals::movementOf(row[1].second, row[4].second.toLongLong(), row[5].second.toLongLong(),
                                             row[6].second.toLongLong(), row[7].second.toLongLong());
        const qint64 debit = movement.debit;
        const qint64 credit = movement.credit;
        // A debit raises the balance and a credit lowers it, and the line shows the balance after
        // its own movement: a debit of 10000 cents, then a credit of 4000, print 100 and then 60.
        // This depends on the query's order by date and id.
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

// The fiscal documents the session chose last, in the order they were chosen.
SoapReply fiscalSummary(const HandlerContext &context, const QString &company, const QString &session)
{
    QList<PdfTextLine> lines{{QStringLiteral("Documentos fiscais"), true}, {QString()}};
    // The selection is one text of document ids parted by commas, kept under the session id that
    // the print token led to.
    const QString chosen =
        context.scalar(QStringLiteral("SELECT documents FROM fiscal_print_selections WHERE session = ?"), {session}).toString();
    for (const QString &number : chosen.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Asking for one id at a time keeps the order of choice, which a single query over the
        // whole list would not promise. The company in the condition leaves out an id that belongs
        // to another company.
        const QList<Fields> found = context.rows(
            QStringLiteral("SELECT issued_on, document_type, series, number, entity_name, total_cents, currency, annulled "
                           "FROM office_documents WHERE company = ? AND id = ?"),
            {company, number.toLongLong()});
        // An annulled document is still listed, marked ANULADO, and the amount is written in the
        // document's own currency.
        for (const Fields &row : found) {
            lines.append({QStringLiteral("%1  %2 %3/%4  %5  %6%7")
                              .arg(row[0].second, row[1].second, row[2].second, row[3].second, row[4].second,
                                   money(row[5].second.toLongLong(), row[6].second),
                                   row[7].second == u"1" ? QStringLiteral("  ANULADO") : QString())});
        }
    }
    // Two is the heading and the blank line laid down at the start, so nothing was added: either
    // no selection or no id found in this company. Change this number along with the opening
    // lines.
    if (lines.size() == 2) {
        lines.append({QStringLiteral("Nenhum documento escolhido.")});
    }
    return pdfReply(QStringLiteral("Documentos fiscais"), lines);
}

// Checks the token before looking at what is asked, so the three kinds of print share one gate and
// the functions below can take the company as proven.
SoapReply printDocument(HandlerContext &context)
{
    const PrintQuery query = printQuery(context);
    const QString company = query.value(QStringLiteral("e"));
    // The address carries a print token, never the session: only a live session of the company
    // it names, still within the idle limit, may print.
    const std::optional<QString> session = PrintTokens::session(context, query.value(QStringLiteral("s")), company);
    // A missing, unknown or expired token, an idle session and a wrong company get the same
    // answer, which does not tell them apart.
    if (!session) {
        return printRefused(403, "Sessão inválida ou terminada.");
    }
    const QString mode = query.value(QStringLiteral("m"));
    // "debt" and "fiscal" have their own layouts; any other mode, an empty one included, goes on
    // to print the single document named by "d".
    if (mode == u"debt") {
        return statement(context, query, company);
    }
    if (mode == u"fiscal") {
        return fiscalSummary(context, company, *session);
    }
    const QString number = query.value(QStringLiteral("d")).trimmed();
    // The mode "fiscal-document" changes just the heading passed on; the lookup by company and
    // number is the same.
    const OfficeDocumentPage::Page page = OfficeDocumentPage::page(
        context, company, number,
        mode == u"fiscal-document" ? QStringLiteral("Documento fiscal") : QStringLiteral("Impressão de documento"));
    // A page without lines is how a document that was not found shows itself here, so it must be
    // tested before a PDF is made.
    if (page.lines.isEmpty()) {
        return printRefused(404, "Documento não encontrado.");
    }
    return pdfReply(QStringLiteral("Documento %1").arg(number), page.lines, page.qrCode);
}

} // namespace

void registerPrintHandlers(HandlerRegistry &registry)
{
    // The token table is declared along with the handlers because printDocument reads it before
    // anything else.
    registry.addMigration({QStringLiteral("print-tokens-001"), PrintTokens::schema(), nullptr});
    // The descriptors name "/print"; a fiscal address without a path of its own asks "/login.aspx".
    registry.addGet(QStringLiteral("/print"), printDocument);
    registry.addGet(QStringLiteral("/login.aspx"), printDocument);
}
