/*
 * Defines the table of office document lines, fills it with sample lines and reads a document's
 * lines back for a reply. The statements from schema must have run before either seeding function,
 * and the documents and companies must be stored by then. seed fills the documents that claim
 * lines and then adds an open invoice per company; seedEveryTotal first corrects what documents
 * claim and then runs the same filling again. Line amounts are whole cents in integer columns,
 * while quantities, prices and rates are kept as text.
 */
#include "office_document_lines.h"

#include "handler_context.h"

#include <QSqlQuery>

namespace OfficeDocumentLines {

namespace {
// Cents as "12.50", computed exactly in SQL.
QString lineMoney(const QString &column, const QString &name)
{
    // The sign is written apart because integer division drops it for small amounts: -5 cents
    // gives "-", "0", "." and "05", so "-0.05". The column text is pasted in several times, so an
    // expression needs its own parentheses. The space in "% 100" matters too, as arg would read
    // "%10" as a place marker.
    return QStringLiteral("CASE WHEN %1 < 0 THEN '-' ELSE '' END || (abs(%1) / 100) || '.' || "
                          "substr('0' || (abs(%1) % 100), -2) AS %2")
        .arg(column, name);
}

// One line of the open sample invoice: quantity times a net price, taxed at the article's rate.
struct InvoiceLine
{
    const char *reference;
    // Read as UTF-8, which the accented letters need.
    const char *description;
    int quantity;
    // Net price of one unit; 160 is stored on the line as "1.60".
    int priceCents;
    // Whole percent, so 800 cents at 23 give 800 * 23 / 100 = 184 cents of tax.
    int rate;
    const char *vatCode;
};

// Amounts chosen so every tax falls on a whole cent: 8.00 + 1.84, 18.00 + 2.34, 6.00 + 0.36.
constexpr InvoiceLine kInvoiceLines[] = {
    {"BEB004", "Refrigerante de cola", 5, 160, 23, "NOR"},
    {"PRA001", "Bitoque", 2, 900, 13, "INT"},
    {"BEB001", "Água 0,5 L", 6, 100, 6, "RED"},
};

// Goes over the sample lines twice, because the document needs its totals when it is inserted and
// the lines need the document's id. The sums are 3200 cents net and 454 of tax, so the invoice
// totals 3654.
void seedInvoice(QSqlDatabase &db, const QString &company, const QDate &createdOn)
{
    qint64 base = 0;
    qint64 tax = 0;
    for (const InvoiceLine &line : kInvoiceLines) {
        base += qint64(line.quantity) * line.priceCents;
        // Divided line by line with the same formula as the insert below, so the document's tax
        // equals the sum of its lines' tax.
        tax += qint64(line.quantity) * line.priceCents * line.rate / 100;
    }
    const QString issued = createdOn.toString(Qt::ISODate);
    // The next free number in this company's series, or 1 when it has none. An aggregate without
    // GROUP BY returns exactly one row, so the single next() below has a row to land on.
    QSqlQuery number = runSql(db,
                              QStringLiteral("SELECT COALESCE(MAX(number), 0) + 1 FROM office_documents WHERE company = ? "
                                             "AND side = 'C' AND document_type = 'FT' AND series = 'E'"),
                              {company});
    number.next();
    QSqlQuery name = runSql(db, QStringLiteral("SELECT name FROM entities WHERE company = ? AND code = 'C0001'"), {company});
    const QString entityName = name.next() ? name.value(0).toString() : QStringLiteral("Ana Martins");
    // Closed and annulled are both 0, which leaves the invoice open to line writes. The line count
    // goes in as 0 and the insert trigger brings it to 3 as the lines arrive.
    const QSqlQuery inserted = runSql(
        db,
        QStringLiteral("INSERT INTO office_documents (company, side, document_type, description, series, number, entity, "
                       "entity_name, address_code, currency, issued_on, due_on, tax_cents, total_cents, debit_cents, "
                       "credit_cents, debt_cents, closed, annulled, reason, internal, system, settled, line_count, "
                       "changed_at) VALUES (?, 'C', 'FT', 'Fatura', 'E', ?, 'C0001', ?, '1', 'EUR', ?, ?, ?, ?, ?, 0, 0, "
                       "0, 0, '', 0, 0, 0, 0, ?)"),
        {company, number.value(0).toLongLong(), entityName, issued, createdOn.addDays(30).toString(Qt::ISODate), tax,
         base + tax, base + tax, issued + QStringLiteral(" 10:00:00")});
    const qint64 document = inserted.lastInsertId().toLongLong();
    int lineNumber = 0;
    for (const InvoiceLine &line : kInvoiceLines) {
        const qint64 lineBase = qint64(line.quantity) * line.priceCents;
        // The remainder is padded to two digits, so 100 cents become "1.00" and not "1.0". Line
        // numbers start at 1, as the table requires them to be positive.
        runSql(db,
               QStringLiteral("INSERT INTO office_document_lines (document, line_no, reference, description, quantity, "
                              "unit, price, discount, vat_code, vat_rate, warehouse, base_cents, tax_cents) "
                              "VALUES (?, ?, ?, ?, ?, 'UN', ?, '0', ?, ?, '1', ?, ?)"),
               {document, ++lineNumber, QString::fromUtf8(line.reference), QString::fromUtf8(line.description),
                QString::number(line.quantity),
                QStringLiteral("%1.%2").arg(line.priceCents / 100).arg(line.priceCents % 100, 2, 10, QLatin1Char('0')),
                QString::fromLatin1(line.vatCode), QString::number(line.rate), lineBase, lineBase * line.rate / 100});
    }
}

// Lines for every stored document that claims some and has none yet.
void seedClaimedLines(QSqlDatabase &db)
{
    // Each claimed line carries an equal share of the document's net amount, the last one what
    // the division leaves, and its VAT at 23 % on that net (exempt when the document carries no
    // VAT), rounded to the cent as any line's.
    // The point of sale's documents keep their lines with their tickets.
    // Worked out into a table of its own first: the line-count triggers change the documents
    // while the lines go in.
    runSql(db,
           QStringLiteral(
               "CREATE TEMP TABLE seeded_lines AS "
               "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 5), "
               "d AS (SELECT id, line_count AS c, total_cents - tax_cents AS net, "
               "CASE WHEN tax_cents = 0 THEN 0 ELSE 23 END AS rate "
               "FROM office_documents WHERE pos_document IS NULL AND line_count > 0 AND NOT EXISTS "
               "(SELECT 1 FROM office_document_lines l WHERE l.document = office_documents.id)), "
               "s AS (SELECT d.id, k.n, d.rate, "
               "CASE WHEN k.n = d.c THEN d.net - (d.net / d.c) * (d.c - 1) ELSE d.net / d.c END AS base "
               "FROM d JOIN k ON k.n <= d.c) "
               "SELECT id, n, rate, base, "
               "CASE WHEN base < 0 THEN -((-base * rate + 50) / 100) ELSE (base * rate + 50) / 100 END AS tax FROM s"));
    // For a net of 1000 cents over three lines the table holds shares of 333, 333 and 334, with 77
    // cents of tax on each at 23 %. Quantity is 1 and discount 0, so the share serves as the price
    // too. The line numbers come from k, which stops at 5, so a sample claiming more lines needs
    // that limit raised.
    runSql(db,
           QStringLiteral(
               "INSERT INTO office_document_lines (document, line_no, reference, description, quantity, unit, price, "
               "discount, vat_code, vat_rate, warehouse, base_cents, tax_cents) "
               "SELECT id, n, 'SRV00' || n, 'Prestação de serviços ' || n, '1', 'UN', "
               "CASE WHEN base < 0 THEN '-' ELSE '' END || (abs(base) / 100) || '.' || "
               "substr('0' || (abs(base) % 100), -2), '0', CASE WHEN rate = 0 THEN 'ISE' ELSE 'NOR' END, rate, '1', "
               "base, tax FROM temp.seeded_lines ORDER BY id, n"));
    // Dropped so that a second call on the same connection, as seedEveryTotal may make, can create
    // it again.
    runSql(db, QStringLiteral("DROP TABLE temp.seeded_lines"));
}
} // namespace

QStringList schema()
{
    // Run in this order, as the triggers need the table. They recount instead of adding or
    // subtracting one, so a count that was a mere claim is replaced by the true one at the first
    // line written. An UPDATE fires neither, so moving a line to another document would leave both
    // counts as they were.
    return {
        QStringLiteral("CREATE TABLE office_document_lines (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "document INTEGER NOT NULL REFERENCES office_documents(id) ON DELETE CASCADE, "
                       "line_no INTEGER NOT NULL CHECK (line_no > 0), line_type TEXT NOT NULL DEFAULT 'A', "
                       "reference TEXT NOT NULL, description TEXT NOT NULL, quantity TEXT NOT NULL, unit TEXT NOT NULL, "
                       "price TEXT NOT NULL, discount TEXT NOT NULL, vat_code TEXT NOT NULL, vat_rate TEXT NOT NULL, "
                       "warehouse TEXT NOT NULL, lot TEXT NOT NULL DEFAULT '', notes TEXT NOT NULL DEFAULT '', "
                       "base_cents INTEGER NOT NULL, tax_cents INTEGER NOT NULL, UNIQUE (document, line_no))"),
        // A document's line count is the number of its lines, whoever writes them.
        QStringLiteral("CREATE TRIGGER office_document_lines_added AFTER INSERT ON office_document_lines BEGIN "
                       "UPDATE office_documents SET line_count = (SELECT COUNT(*) FROM office_document_lines "
                       "WHERE document = NEW.document) WHERE id = NEW.document; END"),
        QStringLiteral("CREATE TRIGGER office_document_lines_removed AFTER DELETE ON office_document_lines BEGIN "
                       "UPDATE office_documents SET line_count = (SELECT COUNT(*) FROM office_document_lines "
                       "WHERE document = OLD.document) WHERE id = OLD.document; END"),
    };
}

// Meant for one run on a new database: a second one would give each company another invoice under
// the next number.
void seed(QSqlDatabase &db, const QDate &createdOn)
{
    seedClaimedLines(db);
    QSqlQuery companies = runSql(db, QStringLiteral("SELECT code FROM companies ORDER BY code"));
    QStringList codes;
    // The codes are read to the end before any invoice is written, so the inserts do not run
    // inside an open loop over the companies.
    while (companies.next()) {
        codes << companies.value(0).toString();
    }
    // The invoices have to precede the series rows below, which take MAX(number) + 1. If a
    // company's sample invoice becomes number 8, its series goes on at 9.
    for (const QString &company : codes) {
        seedInvoice(db, company, createdOn);
    }
    // The office's own series of the sample documents, so the editor offers the series a
    // document carries and a new one continues its numbers.
    runSql(db, QStringLiteral("INSERT OR IGNORE INTO series (company, document_type, series, validation_code, next_number) "
                              "SELECT company, document_type, 'E', company || document_type || 'EV4X', MAX(number) + 1 "
                              "FROM office_documents WHERE side = 'C' AND series = 'E' "
                              "AND document_type IN ('FT', 'FR', 'NC', 'GI') GROUP BY company, document_type"));
}

// The order of the steps matters. The first update sets open drafts without lines to zero, so the
// second, which asks for a total other than 0, passes them by. Documents that already have lines
// are left alone throughout.
void seedEveryTotal(QSqlDatabase &db)
{
    // An empty draft totals nothing; older seeds gave some a total.
    runSql(db, QStringLiteral("UPDATE office_documents SET tax_cents = 0, total_cents = 0, debit_cents = 0, "
                              "credit_cents = 0, debt_cents = 0 WHERE closed = 0 AND annulled = 0 "
                              "AND pos_document IS NULL AND line_count = 0 AND total_cents <> 0 AND NOT EXISTS "
                              "(SELECT 1 FROM office_document_lines l WHERE l.document = office_documents.id)"));
    // An opening balance is one line; a purchase (not a supplier's receipt) has lines as a sale has.
    runSql(db, QStringLiteral("UPDATE office_documents SET line_count = CASE WHEN system = 1 THEN 1 ELSE 2 END "
                              "WHERE pos_document IS NULL AND line_count = 0 AND total_cents <> 0 "
                              "AND (system = 1 OR (side = 'F' AND document_type <> 'RF')) AND NOT EXISTS "
                              "(SELECT 1 FROM office_document_lines l WHERE l.document = office_documents.id)"));
    // Picks documents by their line count, so the claims above must be in place. A purchase with a
    // net of 1001 cents, given two lines there, gets 500 and 501.
    seedClaimedLines(db);
}

QList<Fields> lines(const HandlerContext &context, qint64 number)
{
    // The join to the document limits the rows to the signed-in company, so another company's
    // number gives an empty list. Valor_Total is the net amount and Total_Linha includes the tax:
    // a base of 800 and tax of 184 give "8.00" and "9.84". A reference missing from the articles
    // reports Servico as 0.
    return context.rows(
        QStringLiteral("SELECT l.line_no AS Linha, l.id AS Numero_Linha_Documento, l.line_type AS Tipo, "
                       "COALESCE((SELECT a.service FROM articles a WHERE a.company = d.company "
                       "AND a.reference = l.reference), 0) AS Servico, l.reference AS Referencia, l.description AS Descricao, "
                       "l.quantity AS Quantidade, l.unit AS Unidade, l.price AS Preco, l.discount AS Desconto, "
                       "l.vat_code AS Codigo_Iva_Empresa, l.vat_rate AS Taxa_IVA, l.warehouse AS Armazem, l.lot AS Lote, "
                       "l.notes AS Observacoes, ")
            + lineMoney(QStringLiteral("(l.base_cents + l.tax_cents)"), QStringLiteral("Total_Linha")) + QStringLiteral(", ")
            + lineMoney(QStringLiteral("l.base_cents"), QStringLiteral("Valor_Total")) + QStringLiteral(", ")
            + lineMoney(QStringLiteral("l.tax_cents"), QStringLiteral("Valor_Impostos"))
            + QStringLiteral(" FROM office_document_lines l JOIN office_documents d ON d.id = l.document "
                             "WHERE d.company = ? AND d.id = ? ORDER BY l.line_no"),
        {context.company(), number});
}

} // namespace OfficeDocumentLines
