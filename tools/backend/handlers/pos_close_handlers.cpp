// Point of sale: payments, closes (whole and partial) and the tax summary of a document.
#include "handler_areas.h"
#include "handler_registry.h"
#include "pos_common.h"

#include "pos/models/pos_line_charge.h"

#include <cmath>

namespace {
using namespace PosCommon;

// Removes all payments of the ticket at once, so a client can start the payment over. Clearing a
// ticket without payments succeeds too, while a closed ticket is refused and keeps what was
// recorded.
SoapReply paymentClear(HandlerContext &context)
{
    const qint64 ticket = requireTicket(context, context.field(QStringLiteral("Talao")), true);
    context.exec(QStringLiteral("DELETE FROM ticket_payments WHERE ticket = ?"), {ticket});
    return ack(context, {{QStringLiteral("Talao"), QString::number(ticket)}});
}

// Each call adds a row and replaces none: two payments of 5.00 count as 10.00 when the close sums
// them. To correct an amount, the client clears the payments and adds them again.
SoapReply paymentAdd(HandlerContext &context)
{
    const qint64 ticket = requireTicket(context, context.field(QStringLiteral("Talao")), true);
    const std::optional<qint64> amount = cents(context.field(QStringLiteral("Amount")));
    // Blank or unreadable text gives no value and is refused here together with negative amounts.
    // Zero is accepted.
    if (!amount || *amount < 0) {
        throw HandlerError(QStringLiteral("Erro_Pagamento"), QStringLiteral("Valor de pagamento inválido."));
    }
    context.exec(QStringLiteral("INSERT INTO ticket_payments (ticket, payment_type, method, amount_cents) VALUES (?, ?, ?, ?)"),
                 {ticket, context.field(QStringLiteral("Payment_Type")).trimmed(),
                  context.field(QStringLiteral("Method")).trimmed(), *amount});
    return ack(context, {{QStringLiteral("Talao"), QString::number(ticket)}});
}

// Gathers what issueDocument needs from the request. Series, tax number, name and email are passed
// as sent, because issueDocument trims them and fills blanks itself; the document type is trimmed
// and put in upper case here, since later it is compared and looked up exactly.
Issue issueFromRequest(const HandlerContext &context, qint64 ticket)
{
    Issue issue;
    issue.ticket = ticket;
    issue.documentType = context.field(QStringLiteral("Doc_Type")).trimmed().toUpper();
    issue.series = context.field(QStringLiteral("Serie"));
    issue.paymentType = context.field(QStringLiteral("Payment_Type")).trimmed();
    issue.taxId = context.field(QStringLiteral("Contribuinte"));
    issue.name = context.field(QStringLiteral("Nome"));
    issue.email = context.field(QStringLiteral("Email"));
    if (context.request().job.has(QStringLiteral("Original_Doc_Type"))) {
        // "FT", "A" and "12" become "FT A/12", the form in which documents are numbered.
        issue.sourceReference = QStringLiteral("%1 %2/%3").arg(context.field(QStringLiteral("Original_Doc_Type")).trimmed(),
                                                               context.field(QStringLiteral("Serial")).trimmed(),
                                                               context.field(QStringLiteral("Number")).trimmed());
        // Without a series or number the reference would still be a non-empty text such as "FT /",
        // which would pass the check for a credit note's source in issueDocument. Clearing it
        // makes that check refuse the note.
        if (context.field(QStringLiteral("Serial")).trimmed().isEmpty()
            || context.field(QStringLiteral("Number")).trimmed().isEmpty()) {
            issue.sourceReference.clear();
        }
    }
    issue.reason = context.field(QStringLiteral("Raison"));
    // A close that names no type takes the one its ticket was opened with. The ticket therefore
    // has to exist before this is called; a partial close passes its new ticket, which has copied
    // the type from the source.
    if (issue.documentType.isEmpty()) {
        issue.documentType =
            context.scalar(QStringLiteral("SELECT document_type FROM tickets WHERE id = ?"), {ticket}).toString();
    }
    return issue;
}

// Gives the number as "FS A/12", the same form issueDocument builds for the hash and the QR text.
// Change both together.
QString documentNumber(const HandlerContext &context, qint64 document)
{
    return context
        .scalar(QStringLiteral("SELECT document_type || ' ' || series || '/' || number FROM documents WHERE id = ?"),
                {document})
        .toString();
}

// Sales paid at the counter: their document says what was paid, so it must be all of it.
bool paidInFull(const QString &documentType)
{
    const QString type = documentType.trimmed().toUpper();
    return type == u"FS" || type == u"FR" || type == u"VB" || type == u"VD";
}

// A sale paid in full is refused when its payments (else the close's amount) fall short.
void requireCoveringPayments(const HandlerContext &context, qint64 ticket, const Issue &issue)
{
    // "CC" puts the document on the customer's account (a table preview is sent so).
    if (!paidInFull(issue.documentType) || issue.paymentType.trimmed().toUpper() == u"CC") {
        return;
    }
    // The total comes from the same function issueDocument uses, so the amount checked is the
    // amount the document will state. The lines must already be on the ticket when this runs.
    const qint64 total = ticketTotals(context, ticket).total;
    qint64 paid = context.scalar(QStringLiteral("SELECT COALESCE(SUM(amount_cents), 0) FROM ticket_payments WHERE ticket = ?"),
                                 {ticket})
                      .toLongLong();
    // The Amount in the request counts only when the stored payments sum to zero; it is never
    // added to them. Text that cannot be read counts as zero and so falls short of any positive
    // total.
    if (paid == 0) {
        paid = cents(context.field(QStringLiteral("Amount"))).value_or(0);
    }
    // Paying more than the total is accepted. With a total of 1250 and payments of 1000 the
    // refusal reads "10,00" and "12,50": money writes a point, and the message shows a comma
    // instead.
    if (paid < total) {
        throw HandlerError(QStringLiteral("Erro_Pagamento_Insuficiente"),
                           QStringLiteral("Os pagamentos (%1) não cobrem o total do talão (%2).")
                               .arg(money(paid).replace(QLatin1Char('.'), QLatin1Char(',')),
                                    money(total).replace(QLatin1Char('.'), QLatin1Char(','))));
    }
}

// A table preview is asked as a close under the shop's sale type, nothing paid, on account.
bool tablePreview(const HandlerContext &context, const Issue &issue)
{
    // The comparison is exact, so it relies on issueFromRequest having put the type in upper case.
    static const QStringList previewed{QStringLiteral("VB"), QStringLiteral("VR"), QStringLiteral("CF"),
                                       QStringLiteral("CFE")};
    // The amount has to be stated as zero. A missing or unreadable Amount becomes -1 here, so an
    // ordinary sale on account that leaves it out is not taken for a preview.
    return previewed.contains(issue.documentType) && issue.paymentType.toUpper() == u"CC"
        && cents(context.field(QStringLiteral("Amount"))).value_or(-1) == 0;
}

// Issues the ticket's document; a fiscal document closes the ticket. A table preview issues
// the table's "Consulta de mesa" (no sale, nothing paid) on the ticket, which leaves the table,
// and opens a copy of it there to go on with.
SoapReply posClose(HandlerContext &context)
{
    const qint64 ticket = requireTicket(context, context.field(QStringLiteral("Query")), true);
    Issue issue = issueFromRequest(context, ticket);
    // Decided before the type is replaced, because "VM" is not among the previewed types and the
    // test would fail afterwards. The later steps need the answer as well.
    const bool preview = tablePreview(context, issue);
    if (preview) {
        issue.documentType = QStringLiteral("VM");
    }
    requireCoveringPayments(context, ticket, issue);
    // The document is issued on the original ticket, before the copy is made, so its ticket number
    // keeps pointing at the lines as they were when the preview was printed.
    const qint64 document = issueDocument(context, issue);
    // The copy takes over the table, the opening time, the customer and the discounts with status
    // 'A', so openTicket finds it as the table's ticket. Payments are not copied.
    if (preview) {
        const qint64 copy =
            context
                .exec(QStringLiteral("INSERT INTO tickets (company, table_no, document_type, status, opened_at, entity, "
                                     "tax_id, name, email, discount, discount_cents) SELECT company, table_no, document_type, "
                                     "'A', opened_at, entity, tax_id, name, email, discount, discount_cents FROM tickets "
                                     "WHERE id = ?"),
                      {ticket})
                .lastInsertId()
                .toLongLong();
        // The taken columns go along, so a line already split by a partial close still owes the
        // same in the copy. Reading in id order gives the new rows ids in the same sequence, which
        // removeQuantity depends on to take the newest line first.
        context.exec(QStringLiteral("INSERT INTO ticket_lines (ticket, line_no, reference, description, quantity, unit_cents, "
                                    "tax_rate, discount, exemption, line_discount, taken_quantity, taken_cents) SELECT ?, "
                                    "line_no, reference, description, quantity, unit_cents, tax_rate, discount, exemption, "
                                    "line_discount, taken_quantity, taken_cents FROM ticket_lines WHERE ticket = ? ORDER BY id"),
                     {copy, ticket});
        // The preview's ticket is closed here explicitly, because issueDocument closes a ticket
        // only for a fiscal type. From then on requireTicket refuses changes to it, and the lines
        // behind the printed document stay as they are.
        context.exec(QStringLiteral("UPDATE tickets SET status = 'F' WHERE id = ?"), {ticket});
    }
    return ack(context, {{QStringLiteral("Talao"), QString::number(ticket)},
                         {QStringLiteral("Documento"), QString::number(document)},
                         {QStringLiteral("Numero_Documento"), documentNumber(context, document)}});
}

// Moves the chosen quantities of lines to a new ticket and issues that one; the rest of
// the ticket stays open.
SoapReply posPartialClose(HandlerContext &context)
{
    // The ticket number is read from Talao, with Query as its default.
    const qint64 source = requireTicket(context, context.field(QStringLiteral("Talao"), context.field(QStringLiteral("Query"))), true);
    // Asking a list for its value at 0 gives an empty node when there is none, so a request
    // without Linhas ends in the error below instead of reading past the list.
    const QList<SoapNode> lines = context.request().job.all(QStringLiteral("Linhas")).value(0).all(QStringLiteral("Linha"));
    if (lines.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Linhas"), QStringLiteral("POS.PartialClose exige pelo menos uma linha."));
    }
    // The new ticket stands at the same table with the source's customer and general discount. The
    // lines copied below carry their composed discount, so the ticket needs the same general
    // percentage for lineRows to explain them.
    const qint64 issued =
        context
            .exec(QStringLiteral("INSERT INTO tickets (company, table_no, document_type, status, opened_at, entity, tax_id, "
                                 "name, email, discount) SELECT company, table_no, document_type, 'A', opened_at, entity, "
                                 "tax_id, name, email, discount FROM tickets WHERE id = ?"),
                  {source})
            .lastInsertId()
            .toLongLong();
    int lineNo = 0;
    for (const SoapNode &line : lines) {
        // This is the id of the ticket_lines row, as lineRows sends it under the same name, not
        // the printed line number. The query below also asks for the source ticket, so an id from
        // another ticket is refused.
        const QString id = line.field(QStringLiteral("Numero_Linha_Documento")).trimmed();
        const double wanted = decimal(line.field(QStringLiteral("Quantity"))).value_or(0.0);
        QSqlQuery found = context.exec(
            QStringLiteral("SELECT ") + lineChargeColumns() + QStringLiteral(" FROM ticket_lines WHERE id = ? AND ticket = ?"),
            {id, source});
        // Column 0 is the quantity still open. The negated comparison refuses zero, negative and
        // unreadable quantities, and the small tolerance lets through a quantity that differs only
        // by floating-point noise. The line is read afresh each time, so one named twice is
        // checked against what the first mention left.
        if (!found.next() || !(wanted > 0) || wanted > found.value(0).toDouble() + 1e-9) {
            throw HandlerError(QStringLiteral("Erro_Linhas"),
                               QStringLiteral("A linha %1 não existe no talão ou a quantidade é inválida.").arg(id));
        }
        const LineCharge have = lineChargeAt(found, 0);
        // The part is worked out from what the line still owes, not from its first price, so
        // amounts charged by earlier partial closes are already out of it.
        const qint64 part = PosLineCharge::partCents(wanted, have.quantity, chargeOf(have), have.unitCents, have.discount);
        // The issued line is charged exactly the part; what stays owes the line less the part.
        const qint64 asOwnLine = chargeOf(LineCharge{wanted, have.unitCents, have.discount, 0, 0});
        // The issued line's taken_cents holds only a rounding correction. If the quantity charged
        // alone gives 300 and the part is 299, it stores 1 and chargeOf gives 300 - 1 = 299; the
        // difference may also be negative. The row copies its texts and prices from the source
        // line, so this must run before the line is deleted or reduced.
        context.exec(QStringLiteral("INSERT INTO ticket_lines (ticket, line_no, reference, description, quantity, unit_cents, "
                                    "tax_rate, discount, exemption, line_discount, taken_quantity, taken_cents) SELECT ?, ?, "
                                    "reference, description, ?, unit_cents, tax_rate, discount, exemption, line_discount, 0, ? "
                                    "FROM ticket_lines WHERE id = ?"),
                     {issued, ++lineNo, wanted, asOwnLine - part, id});
        // A remainder within the tolerance counts as nothing left, so no line with a vanishing
        // quantity stays behind.
        if (have.quantity - wanted <= 1e-9) {
            context.exec(QStringLiteral("DELETE FROM ticket_lines WHERE id = ?"), {id});
        } else {
            // The open quantity falls and the taken one rises by the same amount, so their sum,
            // and with it the full charge, stays put. A line owing 300 whose part is 100 then owes
            // 300 - 100 = 200, and the two tickets together come to the old charge to the cent.
            context.exec(QStringLiteral("UPDATE ticket_lines SET quantity = ?, taken_quantity = ?, taken_cents = ? WHERE id = ?"),
                         {have.quantity - wanted, have.takenQuantity + wanted, have.takenCents + part, id});
        }
    }
    for (const SoapNode &payment : context.request().job.all(QStringLiteral("Pagamentos")).value(0).all(QStringLiteral("Pagamento"))) {
        // Stored with its method's word, as a whole close's payment is.
        const QString type = payment.field(QStringLiteral("Payment_Type")).trimmed();
        // An amount that cannot be read is stored as zero instead of being refused here; for a
        // sale that must be paid in full it then shows up as a shortfall below.
        context.exec(QStringLiteral("INSERT INTO ticket_payments (ticket, payment_type, method, amount_cents) VALUES (?, ?, ?, ?)"),
                     {issued, type, paymentDescription(type), cents(payment.field(QStringLiteral("Amount"))).value_or(0)});
    }
    // From here on the new ticket is used. Its lines and payments must be complete first, because
    // both the check and the document read them from the database.
    const Issue issue = issueFromRequest(context, issued);
    requireCoveringPayments(context, issued, issue);
    const qint64 document = issueDocument(context, issue);
    // Both ticket numbers go back, since the client goes on with the remaining ticket while the
    // document belongs to the issued one.
    return ack(context, {{QStringLiteral("Talao_Emitido"), QString::number(issued)},
                         {QStringLiteral("Talao_Restante"), QString::number(source)},
                         {QStringLiteral("Documento"), QString::number(document)},
                         {QStringLiteral("Numero_Documento"), documentNumber(context, document)}});
}

// One row per tax rate of the ticket: base, rate, tax and the exemption law of rate 0.
SoapReply posIva(HandlerContext &context)
{
    // An unknown ticket answers with an empty data set instead of an error, and a closed ticket
    // can still be asked for.
    const std::optional<qint64> ticket = ticketOfCompany(context, context.field(QStringLiteral("Query")));
    if (!ticket) {
        return plainRows({});
    }
    // Sorting by rate puts lines of one rate next to each other, which the grouping below needs
    // because it compares only with the last group. The charge columns begin at index 2, after the
    // rate and the exemption.
    QSqlQuery lines = context.exec(QStringLiteral("SELECT tax_rate, exemption, ") + lineChargeColumns()
                                       + QStringLiteral(" FROM ticket_lines WHERE ticket = ? ORDER BY tax_rate DESC"),
                                   {*ticket});
    QList<std::pair<int, std::pair<QString, Totals>>> byRate;
    while (lines.next()) {
        const int rate = lines.value(0).toInt();
        const qint64 total = chargeOf(lineChargeAt(lines, 2));
        // Totals include tax: 1230 at 23 percent gives a net of 1000 and a tax of 230. This is the
        // same per-line rounding as netOf in pos_common.cpp, and it has to stay the same for this
        // summary to add up to the document's totals.
        const qint64 net = qint64(std::llround(double(total) * 100.0 / (100.0 + rate)));
        // The exemption of the first line read for a rate is the one shown for the whole group.
        if (byRate.isEmpty() || byRate.last().first != rate) {
            byRate.append({rate, {lines.value(1).toString(), Totals{}}});
        }
        // The reference is taken only after a possible append, because appending can move the
        // list's elements.
        Totals &sum = byRate.last().second.second;
        sum.net += net;
        sum.tax += total - net;
        sum.total += total;
    }
    QList<Fields> out;
    for (const auto &[rate, entry] : byRate) {
        // Only M99 is given its wording; other exemption codes go out as they are stored.
        const QString law = entry.first == u"M99" ? QStringLiteral("M99 - Não sujeito ou não tributado") : entry.first;
        out.append({{QStringLiteral("Imposto"), QStringLiteral("IVA")},
                    {QStringLiteral("Taxa"), QString::number(rate)},
                    {QStringLiteral("Incidencia"), money(entry.second.net)},
                    {QStringLiteral("Valor"), money(entry.second.tax)},
                    {QStringLiteral("Lei"), law}});
    }
    return plainRows(out);
}
} // namespace

// The taken columns of the second migration start at zero, so lines that existed before, and those
// addLine inserts without naming them, owe their full charge. The first migration gives each
// configured company a cash sale type and its series "A", the one issueDocument falls back to.
void registerPosCloseHandlers(HandlerRegistry &registry)
{
    using Kind = HandlerRegistry::Kind;
    const QString mob = QStringLiteral("Mob");
    // The cash sale ("Venda a dinheiro"), the company document type of many shops.
    registry.addMigration({QStringLiteral("pos-close-001-cash-sale"),
                           {QStringLiteral("INSERT INTO document_types (company, code, description, requires_tax_id, fiscal) "
                                           "SELECT company, 'VB', 'Venda a dinheiro', 0, 1 FROM pos_config"),
                            QStringLiteral("INSERT INTO series (company, document_type, series, validation_code, next_number) "
                                           "SELECT company, 'VB', 'A', 'VBA7Q' || company, 1 FROM pos_config")},
                           {}});
    // What a line left open by a partial close has already had charged of it.
    registry.addMigration({QStringLiteral("pos-close-002-split-lines"),
                           {QStringLiteral("ALTER TABLE ticket_lines ADD COLUMN taken_quantity REAL NOT NULL DEFAULT 0"),
                            QStringLiteral("ALTER TABLE ticket_lines ADD COLUMN taken_cents INTEGER NOT NULL DEFAULT 0")},
                           {}});
    // The four actions that change tickets are registered as writes. The tax summary only selects,
    // so it is a read.
    registry.add(mob, QStringLiteral("POS.Payment.Clear"), {}, Kind::Write, paymentClear);
    registry.add(mob, QStringLiteral("POS.Payment.Add"), {}, Kind::Write, paymentAdd);
    registry.add(mob, QStringLiteral("POS.Close"), {}, Kind::Write, posClose);
    registry.add(mob, QStringLiteral("POS.PartialClose"), {}, Kind::Write, posPartialClose);
    registry.add(mob, QStringLiteral("Pos.IVA"), {}, Kind::Read, posIva);
}
