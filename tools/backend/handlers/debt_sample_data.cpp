/*
 * Fills a new database with example debts, the same six for two customers in each of two
 * companies, dated back from a given day. Each debt becomes a closed document, with a class row
 * where it has one, and one invoice is also split into two instalments. Tax, sign, series and due
 * date are derived from the short table at the top. The customers should already be in entities,
 * since their names are copied from there and are left empty otherwise.
 */
#include "debt_sample_data.h"

#include "handler_context.h"
#include "office_document_rows.h"
#include "office_document_totals.h"

#include <QList>
#include <QSqlQuery>
#include <QString>

namespace DebtSampleData {

// Bruno Costa (C0002) and Hotel Mar Azul (C0004) owe a handful of debts of every kind in the
// last three months of the day the database was made: invoices due later and overdue, a
// credit note, an opening balance and an invoice paid in two instalments, classes A to D.
void seed(QSqlDatabase &db, const QDate &day)
{
    struct Debt
    {
        const char *type;
        const char *description;
        // Issue day counted back from `day`; `dueAfter` then counts forward from the issue day, so
        // 75 and 30 give an invoice 45 days overdue.
        int daysBefore;
        int dueAfter;
        qint64 net;
        const char *debtClass;
    };
    const QList<Debt> debts{
        {"FT", "Fatura", 20, 40, 80000, "A"},          {"FT", "Fatura", 75, 30, 45000, "B"},
        {"NC", "Nota de crédito", 30, 0, 10000, "C"},  {"SI", "Saldo inicial", 88, 0, 12195, ""},
        {"FT", "Fatura", 50, 30, 120000, "D"},         {"FT", "Fatura", 8, 8, 23500, ""},
    };
    for (const QString &company : {QStringLiteral("x"), QStringLiteral("LOJA2")}) {
        for (const QString &entity : {QStringLiteral("C0002"), QStringLiteral("C0004")}) {
            for (int k = 0; k < debts.size(); ++k) {
                const Debt &d = debts.at(k);
                const QString type = QString::fromLatin1(d.type);
                const bool credit = type == u"NC";
                const bool system = type == u"SI";
                // 23 percent of the net value, in cents: 80000 gives 18400 and a total of 98400.
                // The opening balance has no tax, so its total is its net value. Widening to 128
                // bits keeps the product from overflowing.
                const qint64 tax = system ? 0 : OfficeDocumentTotals::roundedQuotient(__int128(d.net) * 23, 100);
                const qint64 total = d.net + tax;
                // The second customer's documents are a day older, so the two sets do not share
                // their dates.
                const QDate issued = day.addDays(-d.daysBefore - (entity == u"C0004" ? 1 : 0));
                const QString series = system ? QStringLiteral("S") : QStringLiteral("E");
                // The credit note goes to credit_cents and owes a negative amount: 10000 net is
                // 12300 in total and a debt of -12300. The number is one above the highest of the
                // same company, type and series, starting at 1.
                runSql(db,
                       QStringLiteral(
                           "INSERT INTO office_documents (company, side, document_type, description, series, number, "
                           "entity, entity_name, address_code, currency, issued_on, due_on, tax_cents, total_cents, "
                           "debit_cents, credit_cents, debt_cents, closed, annulled, reason, internal, system, settled, "
                           "line_count, changed_at) SELECT ?, 'C', ?, ?, ?, COALESCE((SELECT MAX(number) FROM "
                           "office_documents WHERE company = ? AND side = 'C' AND document_type = ? AND series = ?), 0) "
                           "+ 1, ?, COALESCE((SELECT name FROM entities WHERE company = ? AND code = ?), ''), '1', "
                           "'EUR', ?, ?, ?, ?, ?, ?, ?, 1, 0, '', 0, ?, 0, ?, ?"),
                       {company, type, QString::fromUtf8(d.description), series, company, type, series, entity, company,
                        entity, issued.toString(Qt::ISODate), issued.addDays(d.dueAfter).toString(Qt::ISODate), tax,
                        total, credit ? 0 : total, credit ? total : 0, credit ? -total : total, system ? 1 : 0,
                        system ? 1 : 2, issued.toString(Qt::ISODate) + QStringLiteral(" 10:00:00")});
                // Read before the class and instalment rows are inserted, as those would change
                // the last id.
                QSqlQuery last = runSql(db, QStringLiteral("SELECT last_insert_rowid()"));
                last.next();
                const qint64 document = last.value(0).toLongLong();
                // Sequence 0 puts the class on the document itself; an empty class gets no row.
                if (*d.debtClass != '\0') {
                    runSql(db, QStringLiteral("INSERT INTO debt_classes (company, document, sequence, class) "
                                              "VALUES (?, ?, 0, ?)"),
                           {company, document, QString::fromLatin1(d.debtClass)});
                }
                // Chosen by position: the fifth entry, the 120000 invoice. Adding or moving
                // entries before it would split another document.
                if (k == 4) {
                    // Half overdue since twenty days, half due in forty.
                    const qint64 first = total / 2;
                    runSql(db, QStringLiteral("INSERT INTO debt_instalments (company, document, sequence, due_on, "
                                              "protest_on, amount_cents, debt_cents) VALUES (?, ?, 1, ?, ?, ?, ?), "
                                              "(?, ?, 2, ?, ?, ?, ?)"),
                           {company, document, issued.addDays(30).toString(Qt::ISODate),
                            issued.addDays(40).toString(Qt::ISODate), first, first, company, document,
                            issued.addDays(90).toString(Qt::ISODate), issued.addDays(100).toString(Qt::ISODate),
                            total - first, total - first});
                    // The instalments have classes of their own, beside the D the document got
                    // above under sequence 0.
                    runSql(db, QStringLiteral("INSERT INTO debt_classes (company, document, sequence, class) "
                                              "VALUES (?, ?, 1, 'C'), (?, ?, 2, 'A')"),
                           {company, document, company, document});
                }
            }
        }
        // Runs once both customers' documents are stored. The numbers given above follow the
        // table, where the invoice of 20 days ago comes before the one of 75.
        OfficeDocumentRows::numberSeedsInDateOrder(db, company);
    }
}
} // namespace DebtSampleData
