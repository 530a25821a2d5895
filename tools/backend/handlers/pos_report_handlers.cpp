// Point of sale: the four sales summaries (Pos.Report) and a few documents issued before the
// first start, so that the history and the reports have something to show.
#include "handler_areas.h"
#include "handler_registry.h"
#include "office_document_rows.h"
#include "pos_common.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {
using namespace PosCommon;

// Report amounts as the back end prints them: a decimal comma, no thousands separator.
QString reportMoney(qint64 cents)
{
    // money writes a dot before the cents, and here it becomes a comma: 12.50 is printed as 12,50.
    // The hash text in seedIssuedDocuments calls money directly and so keeps the dot.
    return money(cents).replace(QLatin1Char('.'), QLatin1Char(','));
}

// A sum kept in the order its key first appeared.
struct Summary
{
    // A QHash has no order of its own, so the reports walk this list to keep the order in which
    // their SQL delivered the rows.
    QList<QStringList> keys;
    // Cents stay integers so that totals add up exactly; the quantity is a double because the
    // lines store it as one.
    QHash<QString, std::pair<double, qint64>> sums; // quantity, cents

    void add(const QStringList &key, double quantity, qint64 cents)
    {
        // The separator keeps the parts of a key apart: {"A", "BC"} and {"AB", "C"} would
        // otherwise give the same id. at() has to join with the same character.
        const QString id = key.join(QChar(0x1f));
        // This test must come before sums[id] below, which inserts a zero pair for a missing id;
        // after that the key would look known and would be left out of the list.
        if (!sums.contains(id)) {
            keys.append(key);
        }
        auto &sum = sums[id];
        sum.first += quantity;
        sum.second += cents;
    }
    // value() gives a zero pair for an unknown key and inserts nothing, so a lookup can't change
    // the summary.
    std::pair<double, qint64> at(const QStringList &key) const { return sums.value(key.join(QChar(0x1f))); }
};

// Credit notes count against the sales they correct; table previews are no sale.
QString fiscalDocuments()
{
    // The caller puts its columns in front and its ORDER BY behind, and binds the company to the
    // one placeholder. The join also drops documents whose type the company does not have in
    // document_types.
    return QStringLiteral("FROM documents d JOIN document_types t ON t.company = d.company AND t.code = d.document_type "
                          "WHERE d.company = ? AND t.fiscal = 1");
}

// Amounts are stored positive on credit notes too, so the sign is applied only when reading: 300
// cents on an NC count as -300, on an FS as 300.
qint64 signedCents(const QString &type, qint64 cents)
{
    return type == u"NC" ? -cents : cents;
}

// What a document was paid with, by payment type, as much as its total: the ticket's
// payments when it has them (the change given back comes off the cash), else the document's
// one payment type for the whole total.
QList<std::pair<QString, qint64>> paidByType(const HandlerContext &context, qint64 ticket, const QString &documentPayment,
                                             qint64 total)
{
    // One entry for each payment type, in the order the types were first used on the ticket.
    QList<std::pair<QString, qint64>> parts;
    QSqlQuery payments = context.exec(
        QStringLiteral("SELECT payment_type, amount_cents FROM ticket_payments WHERE ticket = ? ORDER BY id"), {ticket});
    qint64 paid = 0;
    while (payments.next()) {
        // Trimmed and in upper case, so that "n " and "N" add up in the same part.
        const QString type = payments.value(0).toString().trimmed().toUpper();
        const qint64 amount = payments.value(1).toLongLong();
        paid += amount;
        auto found = std::find_if(parts.begin(), parts.end(), [&type](const auto &part) { return part.first == type; });
        if (found == parts.end()) {
            parts.append({type, amount});
        } else {
            found->second += amount;
        }
    }
    // With no payment rows, or rows that add up to nothing, there is no share to work out, and the
    // type stored on the document takes the whole total.
    if (parts.isEmpty() || paid <= 0) {
        return {{documentPayment, total}};
    }
    // For a total of 1740 paid with 1000 in M and 1000 in N, the change is 260: M keeps 1000 and N
    // drops to 740, together 1740 again. A change of zero or less leaves the parts as they were
    // paid.
    qint64 change = paid - total;
    for (auto &[type, amount] : parts) {
        // A payment without a type is treated as cash, like N. The two are separate parts, so
        // change that the first can't cover moves on to the second.
        if (change > 0 && (type.isEmpty() || type == u"N")) {
            const qint64 back = std::min(change, amount);
            amount -= back;
            change -= back;
        }
    }
    return parts;
}

// Both document reports come from here. Without payment the summary key is the type alone; with
// payment it has a second part, the payment description, and the document's total is split by
// paidByType. The quantity of the summary serves as the document count.
QList<Fields> byDocument(const HandlerContext &context, bool withPayment)
{
    // Sorted by type first, so the rows of one type stay together in the report; within a type the
    // payment descriptions follow in the order the documents first used them.
    QSqlQuery found =
        context.exec(QStringLiteral("SELECT d.document_type, t.description, d.payment_type, d.total_cents, d.ticket ")
                         + fiscalDocuments() + QStringLiteral(" ORDER BY d.document_type, d.id"),
                     {context.company()});
    Summary summary;
    QHash<QString, QString> descriptions;
    while (found.next()) {
        const QString type = found.value(0).toString();
        descriptions.insert(type, found.value(1).toString());
        const qint64 total = found.value(3).toLongLong();
        if (!withPayment) {
            summary.add({type}, 1, signedCents(type, total));
            continue;
        }
        // A split payment counts in each of its methods, each with its own share.
        for (const auto &[payment, amount] :
             paidByType(context, found.value(4).toLongLong(), found.value(2).toString(), total)) {
            // Each part adds 1, so a document paid in two ways is counted in two rows, and the
            // Documentos column can add up to more than the number of documents. The key holds the
            // description, so payment types that share one fall into the same row.
            summary.add({type, paymentDescription(payment)}, 1, signedCents(type, amount));
        }
    }
    QList<Fields> out;
    for (const QStringList &key : std::as_const(summary.keys)) {
        const auto [count, cents] = summary.at(key);
        Fields row{{QStringLiteral("Tipo_Documento"), key.at(0)},
                   {QStringLiteral("Descricao_Tipo_Documento"), descriptions.value(key.at(0))}};
        // Keys have a second part only in this case; reading key.at(1) without it would be out of
        // range.
        if (withPayment) {
            row.append({QStringLiteral("Descricao_Tipo_Pagamento"), key.at(1)});
        }
        // The count was summed as a double; the conversion prints it as a whole number.
        row.append({QStringLiteral("Documentos"), QString::number(qint64(count))});
        row.append({QStringLiteral("Total"), reportMoney(cents)});
        out.append(row);
    }
    return out;
}

// Every line of every fiscal document: type, description of the type, category,
// reference, article description, signed quantity and signed total.
struct SoldLine
{
    QString type;
    QString typeDescription;
    QString category;
    QString reference;
    QString description;
    double quantity = 0;
    qint64 cents = 0;
};

// Joins each document to the lines of its ticket. The article and category joins are LEFT joins,
// so a line whose article or category is not in the tables still counts, with an empty category.
QList<SoldLine> soldLines(const HandlerContext &context)
{
    QSqlQuery found = context.exec(
        QStringLiteral("SELECT d.document_type, t.description, COALESCE(c.description, ''), l.reference, l.description, ")
            + PosCommon::lineChargeColumns(QStringLiteral("l"))
            + QStringLiteral(" FROM documents d "
                       "JOIN document_types t ON t.company = d.company AND t.code = d.document_type "
                       "JOIN ticket_lines l ON l.ticket = d.ticket "
                       "LEFT JOIN articles a ON a.company = d.company AND a.reference = l.reference "
                       "LEFT JOIN categories c ON c.company = d.company AND c.code = a.category "
                       "WHERE d.company = ? AND t.fiscal = 1 ORDER BY d.document_type, d.id, l.line_no"),
        {context.company()});
    QList<SoldLine> out;
    while (found.next()) {
        SoldLine line;
        line.type = found.value(0).toString();
        line.typeDescription = found.value(1).toString();
        line.category = found.value(2).toString();
        line.reference = found.value(3).toString();
        line.description = found.value(4).toString();
        // The columns from index 5 on are the ones lineChargeColumns adds to the SELECT, with the
        // quantity first. A column put in front of them moves both this 5 and the one in
        // lineChargeAt.
        const double quantity = found.value(5).toDouble();
        const qint64 cents = PosCommon::chargeOf(PosCommon::lineChargeAt(found, 5));
        // The rule of signedCents, applied to the quantity: one glass on a credit note becomes -1,
        // so it cancels the one that was sold.
        line.quantity = line.type == u"NC" ? -quantity : quantity;
        line.cents = signedCents(line.type, cents);
        out.append(line);
    }
    return out;
}

QList<Fields> byCategory(const HandlerContext &context)
{
    Summary summary;
    QHash<QString, QString> descriptions;
    for (const SoldLine &line : soldLines(context)) {
        descriptions.insert(line.type, line.typeDescription);
        // The type is part of the key, so credit notes get rows of their own with a negative total
        // instead of lowering the rows of the sales. The quantity is summed along but not printed.
        summary.add({line.type, line.category}, line.quantity, line.cents);
    }
    QList<Fields> out;
    for (const QStringList &key : std::as_const(summary.keys)) {
        out.append({{QStringLiteral("Tipo_Documento"), key.at(0)},
                    {QStringLiteral("Descricao_Tipo_Documento"), descriptions.value(key.at(0))},
                    {QStringLiteral("Categoria"), key.at(1)},
                    {QStringLiteral("Total"), reportMoney(summary.at(key).second)}});
    }
    return out;
}

// Articles by what they sold, the best first.
QList<Fields> byArticle(const HandlerContext &context)
{
    Summary summary;
    QHash<QString, QString> descriptions;
    for (const SoldLine &line : soldLines(context)) {
        // Each insert replaces the one before, so when an article was sold under several
        // descriptions the report shows that of the last line in the order of soldLines: by type,
        // then by document.
        descriptions.insert(line.reference, line.description);
        // Only the reference is the key, so sales and credit notes of an article meet in one sum,
        // unlike in byCategory.
        summary.add({line.reference}, line.quantity, line.cents);
    }
    QList<QStringList> keys = summary.keys;
    // The sort is stable, so articles with equal totals stay in the order in which they first
    // appeared.
    std::stable_sort(keys.begin(), keys.end(), [&summary](const QStringList &a, const QStringList &b) {
        return summary.at(a).second > summary.at(b).second;
    });
    QList<Fields> out;
    for (const QStringList &key : std::as_const(keys)) {
        const auto [sold, cents] = summary.at(key);
        // Quantities are doubles and may miss zero by a hair: 0.1 + 0.2 - 0.3 leaves about
        // 5.6e-17, hence the tolerance. An article credited at another price than it was sold at
        // still has cents left and stays in the report.
        if (std::fabs(sold) < 1e-9 && cents == 0) {
            continue; // sold and credited back
        }
        out.append({{QStringLiteral("Qtd"), quantity(sold)},
                    {QStringLiteral("Descricao_Produto"), descriptions.value(key.at(0))},
                    {QStringLiteral("Referencia"), key.at(0)},
                    {QStringLiteral("Total"), reportMoney(cents)}});
    }
    return out;
}

// Pos.Report: Query "1" by document type, "2" by type and payment, "3" by type and
// category, "4" by article; every fiscal document the company issued.
SoapReply posReport(HandlerContext &context)
{
    const QString report = context.field(QStringLiteral("Query")).trimmed();
    if (report == u"1") {
        return plainRows(byDocument(context, false));
    }
    if (report == u"2") {
        return plainRows(byDocument(context, true));
    }
    if (report == u"3") {
        return plainRows(byCategory(context));
    }
    if (report == u"4") {
        return plainRows(byArticle(context));
    }
    // Reached by every other value, an empty Query included.
    throw HandlerError(QStringLiteral("Erro_Relatorio"), QStringLiteral("Relatório %1 desconhecido.").arg(report));
}

struct SampleLine
{
    // Has to be an article of the seeded company: the line is inserted by a SELECT from articles,
    // and an unknown reference would add no row and raise no error there.
    const char *reference;
    double quantity;
};

struct SampleDocument
{
    int ticket;
    const char *table;
    const char *type;
    // Counts within its type, so FS 11 to 13, FR 4, FT 3 and NC 1 stand side by side in the
    // series.
    int number;
    const char *issuedAt; // time of day, three days before the database was created
    const char *payment;
    const char *taxId;
    const char *name;
    // The document a credit note corrects, written as type, series and number; empty on the
    // others.
    const char *source;
    const char *reason;
    QList<SampleLine> lines;
};

// Issued in the closed series "2025", so the numbering of the open series stays as it was;
// their tickets are numbered below the first ticket a close will open (1001). Dated three days
// before the database was created, so the history always shows recent sales.
void seedIssuedDocuments(QSqlDatabase &db)
{
    const QString company = QStringLiteral("x");
    const QDate day = OfficeDocumentRows::createdOn(db).addDays(-3);
    const QList<SampleDocument> documents{
        {901, "3", "FS", 11, "12:31:05", "N", "999999990", "", "", "",
         {{"CAF001", 2}, {"CAF011", 2}, {"BEB001", 1}}},
        {902, "7", "FS", 12, "13:02:44", "M", "", "", "", "", {{"PRA001", 1}, {"BEB009", 1}, {"SOB002", 1}}},
        {903, "12", "FR", 4, "13:40:10", "V", "123456789", "Ana Martins", "", "",
         {{"PRA004", 2}, {"BEB008", 2}}},
        {904, "0", "FT", 3, "15:15:00", "M", "503004006", "Bruno Costa Unipessoal Lda.", "", "",
         {{"MER003", 2}, {"DIV001", 1}}},
        {905, "7", "NC", 1, "16:20:31", "N", "234567890", "Carla Sousa", "FS 2025/12",
         "Vinho devolvido", {{"BEB009", 1}}},
        {906, "2", "FS", 13, "19:48:12", "N", "999999990", "", "", "", {{"CAF005", 2}, {"CAF009", 1}}},
    };
    const SoapRequest request;
    // ticketTotals and scalar expect a handler's context, so one is built around the database with
    // an empty request and a session that carries only the company.
    const HandlerContext context(request, db, SessionInfo{{}, {}, company, {}});
    const QString companyTaxId = context.scalar(QStringLiteral("SELECT tax_id FROM companies WHERE code = ?"), {company})
                                     .toString();
    // Each type has its own chain, in which a document's hash includes the hash of the one before.
    // The first of a type finds no entry and adds an empty text. The list above therefore has to
    // keep the numbers of a type in rising order.
    QHash<QString, QString> previousHash;
    for (const SampleDocument &document : documents) {
        const QString type = QString::fromUtf8(document.type);
        const QDateTime issuedAt(day, QTime::fromString(QString::fromUtf8(document.issuedAt), QStringLiteral("HH:mm:ss")));
        const QString issuedText = issuedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        runSql(db,
               QStringLiteral("INSERT INTO tickets (id, company, table_no, document_type, status, opened_at, tax_id, name) "
                              "VALUES (?, ?, ?, ?, 'F', ?, ?, ?)"),
               {document.ticket, company, QString::fromUtf8(document.table), type, issuedText,
                QString::fromUtf8(document.taxId), QString::fromUtf8(document.name)});
        int lineNo = 0;
        for (const SampleLine &line : document.lines) {
            // Description, price, tax rate and exemption are copied from the article as it stands
            // at this moment, so a later price change does not alter the line.
            runSql(db,
                   QStringLiteral("INSERT INTO ticket_lines (ticket, line_no, reference, description, quantity, unit_cents, "
                                  "tax_rate, discount, exemption) SELECT ?, ?, reference, description, ?, price_cents, "
                                  "tax_rate, 0, exemption FROM articles WHERE company = ? AND reference = ?"),
                   {document.ticket, ++lineNo, line.quantity, company, QString::fromUtf8(line.reference)});
        }
        // Works only after the lines are stored. At the sample prices ticket 901 holds 2 x 80 + 2
        // x 130 + 120 = 540 cents.
        const Totals totals = ticketTotals(context, document.ticket);
        // Gives "FS 2025/11" for the first document, and the code below becomes "JXFSH25-11".
        const QString number = QStringLiteral("%1 2025/%2").arg(type).arg(document.number);
        const QString atcud = QStringLiteral("JX%1H25-%2").arg(type).arg(document.number);
        const QString hash = QString::fromLatin1(
            QCryptographicHash::hash((issuedAt.toString(Qt::ISODate) + QLatin1Char(';') + number + QLatin1Char(';')
                                      + money(totals.total) + QLatin1Char(';') + previousHash.value(type))
                                         .toUtf8(),
                                     QCryptographicHash::Sha256)
                .toBase64());
        previousHash.insert(type, hash);
        const QString taxId = QString::fromUtf8(document.taxId);
        // The last argument picks the characters 0, 10, 20 and 30 of the hash. A SHA-256 digest in
        // base64 has 44 characters, so these positions exist.
        const QString qr = FiscalQr::text({companyTaxId, taxId, type, false, issuedAt.date(), number, atcud, totals.rates,
                                           totals.tax, totals.total,
                                           QString(hash.at(0)) + hash.at(10) + hash.at(20) + hash.at(30)});
        // The totals are stored with the document. byDocument reads total_cents from here, while
        // soldLines works from the ticket's lines, so both have to describe the same sale.
        runSql(db,
               QStringLiteral("INSERT INTO documents (company, ticket, document_type, series, number, issued_at, atcud, "
                              "hash, qr, customer_name, customer_tax_id, email, net_cents, tax_cents, total_cents, "
                              "payment_type, source_reference, reason) "
                              "VALUES (?, ?, ?, '2025', ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?)"),
               {company, document.ticket, type, document.number, issuedText, atcud, hash, qr,
                QString::fromUtf8(document.name), taxId, totals.net, totals.tax, totals.total,
                QString::fromUtf8(document.payment), QString::fromUtf8(document.source),
                QString::fromUtf8(document.reason)});
    }
}
} // namespace

void registerPosReportHandlers(HandlerRegistry &registry)
{
    // The first migration does its work in a function, the second in SQL. The second selects from
    // the documents the first inserts, so it has to come after it; its NOT EXISTS leaves tickets
    // alone that already have payments.
    registry.addMigration({QStringLiteral("pos-issued-documents-001"), {}, seedIssuedDocuments});
    // The documents issued before the first start were paid in full with their one method:
    // their second copies and the payment report read it from the ticket's payments.
    registry.addMigration({QStringLiteral("pos-issued-documents-payments-001"),
                           {QStringLiteral("INSERT INTO ticket_payments (ticket, payment_type, method, amount_cents) "
                                           "SELECT d.ticket, d.payment_type, '', d.total_cents FROM documents d "
                                           "WHERE d.series = '2025' AND NOT EXISTS (SELECT 1 FROM ticket_payments p "
                                           "WHERE p.ticket = d.ticket) ORDER BY d.id")},
                           {}});
    // Registered as Read, which holds as long as the four reports only select.
    registry.add(QStringLiteral("Mob"), QStringLiteral("Pos.Report"), {}, HandlerRegistry::Kind::Read, posReport);
}
