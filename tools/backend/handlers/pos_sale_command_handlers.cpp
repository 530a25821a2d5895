// Point of sale: the commands of the sale screen that change a ticket as a whole (a copy of
// an issued document's lines).
#include "pos_sale_command_handlers.h"

#include "handler_areas.h"
#include "handler_registry.h"
#include "pos_common.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <tuple>

namespace {
using namespace PosCommon;

// The lines of the document Doc_Type / Serie / Number go to the ticket Query, after its own;
// Query "0" copies into the open ticket of Table, opened now when there is none.
SoapReply posCopy(HandlerContext &context)
{
    const QString type = context.field(QStringLiteral("Doc_Type")).trimmed().toUpper();
    const QString series = context.field(QStringLiteral("Serie")).trimmed();
    bool numberRead = false;
    // Text that is no number gives 0 and clears numberRead. The lookup still runs, but the check
    // below then answers with the same error as for a document that does not exist.
    const qint64 number = context.field(QStringLiteral("Number")).trimmed().toLongLong(&numberRead);
    QSqlQuery source = context.exec(QStringLiteral("SELECT ticket FROM documents WHERE company = ? AND document_type = ? "
                                                   "AND series = ? AND number = ?"),
                                    {context.company(), type, series, number});
    if (!numberRead || !source.next()) {
        throw HandlerError(QStringLiteral("Erro_Documento_Inexistente"),
                           QStringLiteral("O documento %1 %2/%3 não existe.")
                               .arg(type, series, context.field(QStringLiteral("Number")).trimmed()));
    }
    const qint64 sourceTicket = source.value(0).toLongLong();
    const QString query = context.field(QStringLiteral("Query")).trimmed();
    qint64 ticket = 0;
    if (query == u"0") {
        // At most six digits, so toInt below can't overflow.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
        const QString table = context.field(QStringLiteral("Table")).trimmed();
        if (!digits.match(table).hasMatch()) {
            throw HandlerError(QStringLiteral("Erro_Mesa"), QStringLiteral("Mesa/comanda inválida: %1").arg(table));
        }
        // Going through a number drops leading zeros: "007" and "7" lead to the same table.
        ticket = openOrCreateTicket(context, QString::number(table.toInt()));
    } else {
        ticket = requireTicket(context, query, true);
    }
    // A copied line brings its own discount; the ticket's general one applies on top.
    QSqlQuery lines = context.exec(QStringLiteral("SELECT reference, quantity, unit_cents, COALESCE(line_discount, discount) "
                                                  "FROM ticket_lines "
                                                  "WHERE ticket = ? ORDER BY line_no, id"),
                                   {sourceTicket});
    // The rows are read out in full first, so that no line is written while the query is still
    // walking ticket_lines.
    QList<std::tuple<QString, double, qint64, double>> copied;
    while (lines.next()) {
        copied.append({lines.value(0).toString(), lines.value(1).toDouble(), lines.value(2).toLongLong(),
                       lines.value(3).toDouble()});
    }
    // Quantity and unit price come from the source line, not from the article's present price.
    for (const auto &[reference, quantity, unitCents, discount] : copied) {
        addLine(context, ticket, reference, quantity, unitCents, discount);
    }
    // The caller needs the number back, since with Query "0" the ticket may have been opened just
    // now.
    return ack(context, {{QStringLiteral("Talao"), QString::number(ticket)}});
}
} // namespace

void seedBenchArticles(QSqlDatabase &db, const QString &company, int count)
{
    // OR IGNORE passes over a row that would break a unique key, here and for the articles below.
    runSql(db,
           QStringLiteral("INSERT OR IGNORE INTO categories (company, code, description, position, red, green, blue) "
                          "VALUES (?, 'BENCH', 'Armazém', 999, 120, 120, 120)"),
           {company});
    // One transaction around the loop; otherwise SQLite would commit each insert by itself, which
    // is very slow for a large count.
    db.transaction();
    QSqlQuery insert(db);
    // Prepared once and filled anew for each article. The values are bound by position, so the
    // calls below must keep the order of the placeholders.
    insert.prepare(QStringLiteral("INSERT OR IGNORE INTO articles (company, reference, description, category, price_cents, "
                                  "tax_rate, exemption, position, image, barcode) VALUES (?, ?, ?, 'BENCH', ?, 23, '', ?, '', ?)"));
    for (int i = 1; i <= count; ++i) {
        insert.addBindValue(company);
        // The width of 5 is a minimum: 1 gives BN00001, while 100000 gives six digits.
        insert.addBindValue(QStringLiteral("BN%1").arg(i, 5, 10, QLatin1Char('0')));
        insert.addBindValue(QStringLiteral("Artigo de armazém %1").arg(i));
        // Prices run from 100 to 999 cents and start over: article 899 costs 999, article 900
        // costs 100.
        insert.addBindValue(100 + i % 900);
        // Starts at 10001, far behind the positions of the sample articles.
        insert.addBindValue(10000 + i);
        insert.addBindValue(QStringLiteral("299%1").arg(i, 10, 10, QLatin1Char('0')));
        insert.exec();
    }
    db.commit();
}

void registerPosSaleCommandHandlers(HandlerRegistry &registry)
{
    // Registered as Write, because a copy adds lines and may open a ticket.
    registry.add(QStringLiteral("Mob"), QStringLiteral("POS.Copy"), {}, HandlerRegistry::Kind::Write, posCopy);
}
