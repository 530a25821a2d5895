// Point of sale: tickets of tables and order cards, their lines and the writes that change
// them (insert, customer, waiter entry, order-card registration).
#include "handler_areas.h"
#include "handler_registry.h"
#include "pos_common.h"

#include <QRegularExpression>

#include <cmath>

namespace {
using namespace PosCommon;

// Tables and order cards are 1 to 6 digits, written without leading zeros.
QString tableNumber(const QString &text)
{
    // Built once and reused by later calls. The class takes ASCII digits only, so a sign, an inner
    // space or an empty text fails the match and ends in the error below.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    const QString trimmed = text.trimmed();
    if (!digits.match(trimmed).hasMatch()) {
        throw HandlerError(QStringLiteral("Erro_Mesa"), QStringLiteral("Mesa/comanda inválida: %1").arg(trimmed));
    }
    // Going through int drops leading zeros: "007" becomes "7" and "000" becomes "0". Table
    // numbers are compared as text in the queries, so every caller has to use this form or one
    // table would have several spellings. Six digits reach 999999 at most, which fits an int.
    return QString::number(trimmed.toInt());
}

// Open means status 'A'. An empty table lists the open tickets of the whole company, which posGet
// asks for with "%". tableNumber throws rather than return an empty text, so a request for one
// table cannot widen into the full list by accident.
QList<Fields> openTicketRows(const HandlerContext &context, const QString &table)
{
    QList<Fields> out;
    QSqlQuery found = table.isEmpty()
        ? context.exec(QStringLiteral("SELECT id FROM tickets WHERE company = ? AND status = 'A' ORDER BY id"),
                       {context.company()})
        : context.exec(QStringLiteral("SELECT id FROM tickets WHERE company = ? AND status = 'A' AND table_no = ? ORDER BY id"),
                       {context.company(), table});
    // The ids are read to the end before ticketRow is called for the first of them, so the
    // building of rows never runs in the middle of stepping through this query.
    QList<qint64> ids;
    while (found.next()) {
        ids.append(found.value(0).toLongLong());
    }
    for (const qint64 id : ids) {
        out.append(ticketRow(context, id));
    }
    return out;
}

// The latest 50 documents of the company, newest first.
QList<Fields> historyRows(const HandlerContext &context)
{
    // Newest goes by document id, not by issue date. The total is formatted inside SQL from whole
    // cents: 1205 gives 12 and 5, printed as "12.05", the two-digit padding keeping the zero. The
    // join is an inner one, so a document appears only while its ticket row exists.
    return context.rows(
        QStringLiteral("SELECT d.ticket AS Talao, d.id AS Documento, d.document_type AS Tipo_Documento, d.series AS Serie, "
                       "d.number AS Numero_Documento, d.issued_at AS Data_Documento, printf('%d.%02d', d.total_cents / 100, d.total_cents % 100) AS "
                       "Valor_Total, d.customer_name AS Nome, d.customer_tax_id AS Contribuinte, t.table_no AS Mesa, "
                       "d.atcud AS ATCUD, d.payment_type AS Tipo_Pagamento, d.source_reference AS Documento_Origem, "
                       "d.reason AS Motivo FROM documents d JOIN tickets t ON t.id = d.ticket WHERE d.company = ? "
                       "ORDER BY d.id DESC LIMIT 50"),
        {context.company()});
}

// The definitive fiscal data of the newest document issued from a ticket.
QList<Fields> fiscalRows(const HandlerContext &context, qint64 ticket)
{
    // The values are read below by position, so a new column belongs at the end of the SELECT, or
    // every index after it has to move. Customer name, tax id and email come from the document
    // itself, while the company's name, address and header come from its present row in companies,
    // so a later copy shows the company as it is now.
    QSqlQuery d = context.exec(
        QStringLiteral("SELECT d.id, d.document_type, d.series, d.number, d.issued_at, d.atcud, d.qr, d.hash, "
                       "d.customer_name, d.customer_tax_id, d.net_cents, d.tax_cents, d.total_cents, c.description, "
                       "c.address, c.tax_id, c.phone, c.header, d.email, d.discount_cents FROM documents d "
                       "JOIN companies c ON c.code = d.company WHERE d.ticket = ? ORDER BY d.id DESC LIMIT 1"),
        {ticket});
    // A ticket from which no document was issued gives an empty list. posGet tests for this and
    // then adds neither lines nor payments.
    if (!d.next()) {
        return {};
    }
    // Four characters of the hash go into the reply, those at indexes 0, 10, 20 and 30, so a
    // stored hash has to be at least 31 characters long.
    const QString hash = d.value(7).toString();
    return {{{QStringLiteral("Talao"), QString::number(ticket)},
             {QStringLiteral("Documento"), d.value(0).toString()},
             {QStringLiteral("Tipo_Documento"), d.value(1).toString()},
             {QStringLiteral("Serie"), d.value(2).toString()},
             {QStringLiteral("Numero_Documento"),
              QStringLiteral("%1 %2/%3").arg(d.value(1).toString(), d.value(2).toString(), d.value(3).toString())},
             {QStringLiteral("Data_Documento"), d.value(4).toString()},
             {QStringLiteral("ATCUD"), d.value(5).toString()},
             {QStringLiteral("QRCode"), d.value(6).toString()},
             {QStringLiteral("Hash"), QString(hash.at(0)) + hash.at(10) + hash.at(20) + hash.at(30)},
             {QStringLiteral("Empresa_Nome"), d.value(13).toString()},
             {QStringLiteral("Morada"), d.value(14).toString()},
             {QStringLiteral("NIF_Empresa"), d.value(15).toString()},
             {QStringLiteral("Telefone"), d.value(16).toString()},
             {QStringLiteral("Cabecalho"), d.value(17).toString()},
             {QStringLiteral("Nome_Cliente"), d.value(8).toString()},
             {QStringLiteral("Contribuinte"), d.value(9).toString()},
             {QStringLiteral("Email"), d.value(18).toString()},
             {QStringLiteral("Valor_Liquido"), money(d.value(10).toLongLong())},
             {QStringLiteral("Valor_Impostos"), money(d.value(11).toLongLong())},
             {QStringLiteral("Valor_Descontos"), money(d.value(19).toLongLong())},
             {QStringLiteral("Valor_Total"), money(d.value(12).toLongLong())},
             {QStringLiteral("Certificacao"), QStringLiteral("Emitido pelo servidor de demonstração, sem valor fiscal")}}};
}

// The payments recorded on a closed ticket, one row each, so a second copy shows them.
QList<Fields> paymentRows(const HandlerContext &context, qint64 ticket)
{
    QList<Fields> out;
    QSqlQuery payments = context.exec(
        QStringLiteral("SELECT payment_type, method, amount_cents FROM ticket_payments WHERE ticket = ? ORDER BY id"),
        {ticket});
    // Rows are numbered 1, 2, 3 in the order the payments were recorded; the database id is used
    // for sorting and is not sent.
    int line = 0;
    while (payments.next()) {
        out.append({{QStringLiteral("Talao"), QString::number(ticket)},
                    {QStringLiteral("Linha_Pagamento"), QString::number(++line)},
                    {QStringLiteral("Tipo_Pagamento"), payments.value(0).toString()},
                    {QStringLiteral("Descricao_Pagamento"), payments.value(1).toString()},
                    {QStringLiteral("Valor_Pago"), money(payments.value(2).toLongLong())}});
    }
    return out;
}

// POS.Get: "%" lists open tickets (0.1, 0.3) or the history (0.2); "-N" the open ticket of
// table or card N; a ticket number its lines (1.0) or its fiscal data and lines (2.0).
SoapReply posGet(HandlerContext &context)
{
    const QString query = context.field(QStringLiteral("Query")).trimmed();
    const QString version = context.request().version;
    // The exact "%" is tested before the other two forms. Version "0.2" alone selects the history;
    // any other version gets the open tickets.
    if (query == u"%") {
        return rows(version == u"0.2" ? historyRows(context) : openTicketRows(context, {}));
    }
    if (query.startsWith(QLatin1Char('-'))) {
        // The dash is cut off and the rest normalised, so "-007" finds table "7". A lone "-"
        // leaves an empty text, which tableNumber refuses with an error instead of listing all
        // tables.
        return rows(openTicketRows(context, tableNumber(query.mid(1))));
    }
    // When no ticket comes back the answer is an empty list, not an error; posVat throws in the
    // same case because it has something to write.
    const std::optional<qint64> ticket = ticketOfCompany(context, query);
    if (!ticket) {
        return rows({});
    }
    if (version == u"2.0") {
        // The closed document with its lines, so that a second copy can be rebuilt from it.
        QList<Fields> document = fiscalRows(context, *ticket);
        // The order is the fiscal row first, then the ticket's lines, then its payments. Without a
        // fiscal row the reply stays empty, so a ticket that has no document does not pass for a
        // closed one.
        if (!document.isEmpty()) {
            document += lineRows(context, *ticket);
            document += paymentRows(context, *ticket);
        }
        return plainRows(document);
    }
    return rows(lineRows(context, *ticket));
}

// The lines of a table's open ticket (none without one).
SoapReply posLines(HandlerContext &context)
{
    const std::optional<qint64> ticket = openTicket(context, tableNumber(context.field(QStringLiteral("Table"))));
    return rows(ticket ? lineRows(context, *ticket) : QList<Fields>());
}

// Every table of the terminal, with its open ticket and total.
SoapReply posTables(HandlerContext &context)
{
    // A company without a configuration row has no value to convert, which counts as 0 tables and
    // gives an empty list.
    const int tables =
        context.scalar(QStringLiteral("SELECT tables FROM pos_config WHERE company = ?"), {context.company()}).toInt();
    QList<Fields> out;
    // Tables run from 1 to the configured count, each with its own lookup, and an occupied one
    // also has its totals worked out. The plain number is already in the form tableNumber
    // produces, so it matches what was stored. A ticket on a number above the count, such as a
    // high order card, is not listed here.
    for (int table = 1; table <= tables; ++table) {
        const std::optional<qint64> ticket = openTicket(context, QString::number(table));
        out.append({{QStringLiteral("Mesa"), QString::number(table)},
                    {QStringLiteral("Descricao"), QStringLiteral("Mesa %1").arg(table)},
                    {QStringLiteral("Talao"), ticket ? QString::number(*ticket) : QString()},
                    {QStringLiteral("Estado"), ticket ? QStringLiteral("Ocupada") : QStringLiteral("Livre")},
                    {QStringLiteral("Valor_Total"),
                     money(ticket ? ticketTotals(context, *ticket).total : 0)}});
    }
    return rows(out);
}

// "I" adds, "E" removes a quantity of an article, "R" removes every line; a table
// without an open ticket gets one.
SoapReply posInsert(HandlerContext &context)
{
    const QString table = tableNumber(context.field(QStringLiteral("Table")));
    const QString command = context.field(QStringLiteral("Command")).trimmed().toUpper();
    const QString reference = context.field(QStringLiteral("Reference")).trimmed();
    // The quantity is read before the command is looked at, so an unreadable one stops "R" too,
    // although "R" does not use it.
    const std::optional<double> quantityRead = decimal(context.field(QStringLiteral("Quantity")));
    if (!quantityRead) {
        throw HandlerError(QStringLiteral("Erro_Quantidade"),
                           QStringLiteral("A quantidade \"%1\" não é um número.")
                               .arg(context.field(QStringLiteral("Quantity")).trimmed()));
    }
    const double quantity = *quantityRead;
    // Clearing a table without an open ticket is not an error: the reply carries an empty Talao.
    // When there is a ticket it stays open and keeps its customer; only its lines and general
    // discount go.
    if (command == u"R") {
        const std::optional<qint64> ticket = openTicket(context, table);
        if (ticket) {
            context.exec(QStringLiteral("DELETE FROM ticket_lines WHERE ticket = ?"), {*ticket});
            // The general discount was given to those lines: the next sale starts without it.
            context.exec(QStringLiteral("UPDATE tickets SET discount = 0, discount_cents = 0 WHERE id = ?"), {*ticket});
        }
        return ack(context, {{QStringLiteral("Talao"), ticket ? QString::number(*ticket) : QString()}});
    }
    // Removing never opens a ticket, unlike "I", since a new one would have nothing to take away.
    if (command == u"E") {
        const std::optional<qint64> ticket = openTicket(context, table);
        if (!ticket) {
            throw HandlerError(QStringLiteral("Erro_Talao_Inexistente"),
                               QStringLiteral("A mesa %1 não tem talão aberto.").arg(table));
        }
        removeQuantity(context, *ticket, reference, quantity);
        return ack(context, {{QStringLiteral("Talao"), QString::number(*ticket)}});
    }
    // Refused before openOrCreateTicket is reached, so a mistyped command does not leave an empty
    // ticket on the table.
    if (command != u"I") {
        throw HandlerError(QStringLiteral("Erro_Comando"), QStringLiteral("Comando %1 desconhecido.").arg(command));
    }
    const std::optional<qint64> price = cents(context.field(QStringLiteral("Price")));
    // Only a price above zero is handed on. A blank or zero price leaves this empty, which is also
    // how posEntry calls addLine when it has no price to give.
    const std::optional<qint64> given = price && *price > 0 ? price : std::nullopt;
    // Read with the reader for money, so it carries two decimals and is divided by 100 again
    // further down: "12.5" is held as 1250 and passed on as 12.5. A text that cents does not
    // accept counts as no discount.
    const std::optional<qint64> discount = cents(context.field(QStringLiteral("Discount")));
    // A blank price is allowed and a written one must be readable. The check comes before the
    // ticket is opened, so a refused price leaves nothing behind.
    if (!context.field(QStringLiteral("Price")).trimmed().isEmpty() && !price) {
        throw HandlerError(QStringLiteral("Erro_Preco"), QStringLiteral("O preço \"%1\" não é aceite. %2")
                                                             .arg(context.field(QStringLiteral("Price")).trimmed(),
                                                                  centsProblem(context.field(QStringLiteral("Price")))));
    }
    const qint64 ticket = openOrCreateTicket(context, table);
    addLine(context, ticket, reference, quantity, given, discount ? double(*discount) / 100.0 : 0.0);
    return ack(context, {{QStringLiteral("Talao"), QString::number(ticket)}});
}

// Puts the customer (entity and tax id) on the ticket; empty values detach it.
SoapReply posVat(HandlerContext &context)
{
    const std::optional<qint64> ticket = ticketOfCompany(context, context.field(QStringLiteral("Query")));
    if (!ticket) {
        throw HandlerError(QStringLiteral("Erro_Talao_Inexistente"), QStringLiteral("Talão inexistente."));
    }
    const QString entity = context.field(QStringLiteral("Entity")).trimmed();
    QString taxId = context.field(QStringLiteral("VatNumber")).trimmed();
    QString name;
    QString email;
    // The tests against '' keep a blank entity or tax id from matching customers whose own field
    // is blank. Both conditions can match different rows: with code C1 typed beside the tax id of
    // C2, the comparison in ORDER BY gives 1 for C1 and 0 for C2, so the code wins and LIMIT 1
    // drops the other.
    QSqlQuery found = context.exec(
        QStringLiteral("SELECT code, name, tax_id, email FROM entities WHERE company = ? AND "
                       "((? <> '' AND code = ?) OR (? <> '' AND tax_id = ?)) ORDER BY code = ? DESC LIMIT 1"),
        {context.company(), entity, entity, taxId, taxId, entity});
    // Starts as the typed code, so an entity that is not found is still stored, with empty name
    // and email.
    QString code = entity;
    if (found.next()) {
        code = found.value(0).toString();
        name = found.value(1).toString();
        email = found.value(3).toString();
        // A typed tax id takes precedence over the customer's stored one, which only fills a
        // blank.
        if (taxId.isEmpty()) {
            taxId = found.value(2).toString();
        }
    }
    // All four columns are written each time. With both inputs empty nothing is found and four
    // empty texts replace the old customer, which is how the detaching works.
    context.exec(QStringLiteral("UPDATE tickets SET entity = ?, tax_id = ?, name = ?, email = ? WHERE id = ?"),
                 {code, taxId, name, email, *ticket});
    return ack(context, {{QStringLiteral("Talao"), QString::number(*ticket)}});
}

QByteArray element(const QString &name, const QString &value)
{
    return SoapReply::element(name, value);
}

// Waiter entry: lines kept apart per table until "Commit" moves them onto the ticket.
SoapReply posEntry(HandlerContext &context)
{
    // Each accepted operation runs on into the listing below, so Insert, Read and Commit all
    // answer with the table's entered lines.
    const QString operation = context.field(QStringLiteral("Query")).trimmed();
    const QString table = tableNumber(context.field(QStringLiteral("Table")));
    if (operation == u"Insert") {
        const QString command = context.field(QStringLiteral("Command")).trimmed().toUpper();
        const QString reference = context.field(QStringLiteral("Reference")).trimmed();
        // Drops only the lines still waiting for this table; whatever is already on its ticket
        // stays.
        if (command == u"R") {
            context.exec(QStringLiteral("DELETE FROM entry_lines WHERE company = ? AND table_no = ?"),
                         {context.company(), table});
        } else {
            const double quantity = decimal(context.field(QStringLiteral("Quantity"))).value_or(0.0);
            // The listing below joins articles, so a line with an unknown reference would neither
            // be shown nor moved to the ticket. It is therefore refused on the way in.
            if (!context.scalar(QStringLiteral("SELECT 1 FROM articles WHERE company = ? AND reference = ?"),
                                {context.company(), reference})
                     .isValid()) {
                throw HandlerError(QStringLiteral("Erro_Artigo_Inexistente"),
                                   QStringLiteral("O artigo %1 não existe.").arg(reference));
            }
            // A removal is stored as a line of its own with a negative quantity, not taken off an
            // earlier one: entering 3 and then removing 1 leaves two rows, 3 and -1, which Commit
            // applies one after the other.
            context.exec(QStringLiteral("INSERT INTO entry_lines (company, table_no, reference, quantity) VALUES (?, ?, ?, ?)"),
                         {context.company(), table, reference, command == u"E" ? -quantity : quantity});
        }
    } else if (operation != u"Read" && operation != u"Commit") {
        throw HandlerError(QStringLiteral("Erro_Operacao"), QStringLiteral("Operação %1 desconhecida.").arg(operation));
    }
    QByteArray lines;
    QSqlQuery entered = context.exec(
        QStringLiteral("SELECT e.id, e.reference, a.description, e.quantity, a.price_cents, a.tax_rate FROM entry_lines e "
                       "JOIN articles a ON a.company = e.company AND a.reference = e.reference "
                       "WHERE e.company = ? AND e.table_no = ? ORDER BY e.id"),
        {context.company(), table});
    // Filled in the same loop as the reply, so what Commit moves is exactly what the reply shows.
    QList<std::pair<QString, double>> toCommit;
    int position = 0;
    while (entered.next()) {
        const double qty = entered.value(3).toDouble();
        toCommit.append({entered.value(1).toString(), qty});
        // Rounded to the nearest cent, halves away from zero: 1.5 at 333 cents is 499.5 and gives
        // 500, and a removal of the same quantity gives -500. This uses the article's present
        // price and no discount.
        const qint64 total = qint64(std::llround(qty * entered.value(4).toDouble()));
        lines += "<Line>" + element(QStringLiteral("Numero_Linha"), QString::number(++position))
            + element(QStringLiteral("Numero_Linha_Documento"), entered.value(0).toString())
            + element(QStringLiteral("Referencia"), entered.value(1).toString())
            + element(QStringLiteral("Descricao"), entered.value(2).toString())
            + element(QStringLiteral("Quantidade"), quantity(qty))
            + element(QStringLiteral("Valor"), money(entered.value(4).toLongLong()))
            + element(QStringLiteral("Valor_Linha_Total"), money(total))
            + element(QStringLiteral("Percentagem_Imposto"), entered.value(5).toString()) + "</Line>";
    }
    // With nothing entered, Commit opens no ticket. Otherwise the lines are applied in the order
    // they were entered, so a removal comes after the line it was meant for; its negative quantity
    // is turned positive for removeQuantity.
    if (operation == u"Commit" && !toCommit.isEmpty()) {
        const qint64 ticket = openOrCreateTicket(context, table);
        for (const auto &[reference, qty] : toCommit) {
            if (qty > 0) {
                addLine(context, ticket, reference, qty, std::nullopt, 0);
            } else {
                removeQuantity(context, ticket, reference, -qty);
            }
        }
        // Cleared only after every line has been applied, and cleared so that a second Commit does
        // not add them again. The reply still lists them because its text was built before this.
        context.exec(QStringLiteral("DELETE FROM entry_lines WHERE company = ? AND table_no = ?"), {context.company(), table});
    }
    return SoapReply::mobEscaped("<PosEntry>" + element(QStringLiteral("Entry_Contract"), QStringLiteral("1"))
                                 + element(QStringLiteral("Status"), QStringLiteral("OK"))
                                 + element(QStringLiteral("ComId"), context.request().comId)
                                 + element(QStringLiteral("Entry_Operation"), operation)
                                 + element(QStringLiteral("Table"), table) + "<Lines>" + lines + "</Lines></PosEntry>");
}

// Order cards: "Register" stores the holder's name and phone and opens the card's ticket;
// "Read" gives them back.
SoapReply posCommand(HandlerContext &context)
{
    const QString operation = context.field(QStringLiteral("Query")).trimmed();
    // Cards go through the same normalising and the same ticket lookup as tables, so card 7 and
    // table 7 of a company share one open ticket.
    const QString card = tableNumber(context.field(QStringLiteral("Table")));
    QByteArray ticket;
    if (operation == u"Register") {
        const QString name = context.field(QStringLiteral("Name")).trimmed();
        const QString phone = context.field(QStringLiteral("Phone")).trimmed();
        // The size counts UTF-16 units, so a character outside the basic plane, such as most
        // emoji, counts as two. Checked before anything is stored.
        if (name.size() > 50 || phone.size() > 50) {
            throw HandlerError(QStringLiteral("Erro_Comanda"), QStringLiteral("Nome e telefone permitem até 50 caracteres."));
        }
        // Registering a card again replaces its name and phone, also with empty ones. The conflict
        // clause needs a unique key on company and card in order_cards.
        context.exec(QStringLiteral("INSERT INTO order_cards (company, card, name, phone) VALUES (?, ?, ?, ?) "
                                    "ON CONFLICT (company, card) DO UPDATE SET name = excluded.name, phone = excluded.phone"),
                     {context.company(), card, name, phone});
        // Set only by Register. For Read it stays empty, and the reply then has no Talao element
        // at all.
        ticket = element(QStringLiteral("Talao"), QString::number(openOrCreateTicket(context, card)));
    } else if (operation != u"Read") {
        throw HandlerError(QStringLiteral("Erro_Operacao"), QStringLiteral("Operação %1 desconhecida.").arg(operation));
    }
    // Read back from the table in both cases, so Register answers with what was stored. A card
    // never registered gets empty Name and Phone with status OK, not an error.
    QSqlQuery stored = context.exec(QStringLiteral("SELECT name, phone FROM order_cards WHERE company = ? AND card = ?"),
                                    {context.company(), card});
    const bool known = stored.next();
    return SoapReply::mobEscaped(
        "<PosCommand>" + element(QStringLiteral("Command_Contract"), QStringLiteral("1"))
        + element(QStringLiteral("Status"), QStringLiteral("OK")) + element(QStringLiteral("ComId"), context.request().comId)
        + element(QStringLiteral("Operation"), operation) + element(QStringLiteral("Table"), card) + ticket
        + element(QStringLiteral("Name"), known ? stored.value(0).toString() : QString())
        + element(QStringLiteral("Phone"), known ? stored.value(1).toString() : QString()) + "</PosCommand>");
}
} // namespace

void registerPosTicketHandlers(HandlerRegistry &registry)
{
    using Kind = HandlerRegistry::Kind;
    const QString mob = QStringLiteral("Mob");
    registry.add(mob, QStringLiteral("POS.Get"), {}, Kind::Read, posGet);
    registry.add(mob, QStringLiteral("POS.Lines"), {}, Kind::Read, posLines);
    registry.add(mob, QStringLiteral("POS.Tables"), {}, Kind::Read, posTables);
    registry.add(mob, QStringLiteral("POS.Insert"), {}, Kind::Write, posInsert);
    registry.add(mob, QStringLiteral("Pos.Vat"), {}, Kind::Write, posVat);
    registry.add(mob, QStringLiteral("POS.Entry"), {}, Kind::Write, posEntry);
    registry.add(mob, QStringLiteral("POS.Command"), {}, Kind::Write, posCommand);
}
