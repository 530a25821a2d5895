// Point of sale: edits of a whole ticket from the payment screen (its general discount,
// joining other tables' tickets into this one).
#include "handler_areas.h"
#include "handler_registry.h"
#include "pos_common.h"

#include <QSqlQuery>

#include <cmath>

namespace {
using namespace PosCommon;

// The ticket's general discount: a percentage, or else an amount, taken off every line on top
// of the line's own discount (a line at 10 % under a general 5 % is 14.5 % off). A new general
// discount replaces the previous one; both zero takes it away. Line discounts are never
// touched. An amount becomes the percentage of the ticket's total after line discounts.
SoapReply posDiscount(HandlerContext &context)
{
    const qint64 ticket = requireTicket(context, context.field(QStringLiteral("Query")).trimmed(), true);
    const QString percentText = context.field(QStringLiteral("Discount"));
    const std::optional<double> percentRead = percentText.trimmed().isEmpty() ? std::nullopt : decimal(percentText);
    const double percent = percentRead.value_or(0.0);
    const std::optional<qint64> amount = cents(context.field(QStringLiteral("Amount")));
    if (!percentRead || !amount || percent < 0 || percent > 100 || *amount < 0) {
        throw HandlerError(QStringLiteral("Erro_Desconto"),
                           QStringLiteral("Desconto inválido: indique uma percentagem de 0 a 100 ou um valor positivo."));
    }
    if (percent > 0 && *amount > 0) {
        throw HandlerError(QStringLiteral("Erro_Desconto"),
                           QStringLiteral("Indique o desconto em percentagem ou em valor, não os dois."));
    }
    double applied = percent;
    if (percent == 0 && *amount > 0) {
        const double beforeGeneral =
            context
                .scalar(QStringLiteral("SELECT COALESCE(SUM(quantity * unit_cents * (1.0 - COALESCE(line_discount, "
                                       "discount) / 100.0)), 0) FROM ticket_lines WHERE ticket = ?"),
                        {ticket})
                .toDouble();
        if (beforeGeneral <= 0 || double(*amount) > beforeGeneral) {
            throw HandlerError(QStringLiteral("Erro_Desconto"),
                               QStringLiteral("O desconto não pode ser maior do que o total do talão."));
        }
        applied = double(*amount) * 100.0 / beforeGeneral;
    }
    context.exec(QStringLiteral("UPDATE tickets SET discount = ? WHERE id = ?"), {applied, ticket});
    // Each line's own discount stays; what it is charged composes the two.
    QSqlQuery lines = context.exec(
        QStringLiteral("SELECT id, COALESCE(line_discount, discount) FROM ticket_lines WHERE ticket = ?"), {ticket});
    QList<std::pair<qint64, double>> owns;
    while (lines.next()) {
        owns.append({lines.value(0).toLongLong(), lines.value(1).toDouble()});
    }
    for (const auto &[id, own] : owns) {
        context.exec(QStringLiteral("UPDATE ticket_lines SET line_discount = ?, discount = ? WHERE id = ?"),
                     {own, composedDiscount(own, applied), id});
    }
    return ack(context, {{QStringLiteral("Talao"), QString::number(ticket)}});
}

// The lines of the source tickets move to the destination, after its own; the sources end.
SoapReply posJoinTables(HandlerContext &context)
{
    const QString destinationText = context.field(QStringLiteral("DestinationTicket")).trimmed();
    const qint64 destination = requireTicket(context, destinationText, true);
    const QStringList sources = context.field(QStringLiteral("SourceTickets")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (sources.isEmpty()) {
        throw HandlerError(QStringLiteral("Erro_Juntar"), QStringLiteral("Indique as mesas a juntar."));
    }
    QList<qint64> tickets;
    for (const QString &source : sources) {
        const qint64 ticket = requireTicket(context, source.trimmed(), true);
        if (ticket == destination || tickets.contains(ticket)) {
            throw HandlerError(QStringLiteral("Erro_Juntar"), QStringLiteral("Mesa repetida na junção."));
        }
        tickets.append(ticket);
    }
    for (const qint64 ticket : tickets) {
        const qint64 last =
            context.scalar(QStringLiteral("SELECT COALESCE(MAX(line_no), 0) FROM ticket_lines WHERE ticket = ?"), {destination})
                .toLongLong();
        context.exec(QStringLiteral("UPDATE ticket_lines SET ticket = ?, line_no = line_no + ? WHERE ticket = ?"),
                     {destination, last, ticket});
        context.exec(QStringLiteral("DELETE FROM ticket_payments WHERE ticket = ?"), {ticket});
        context.exec(QStringLiteral("UPDATE tickets SET status = 'J' WHERE id = ?"), {ticket});
    }
    return ack(context, {{QStringLiteral("OK"), QStringLiteral("Ok")}, {QStringLiteral("Talao_Destino"), destinationText}});
}
} // namespace

void registerPosTicketEditHandlers(HandlerRegistry &registry)
{
    using Kind = HandlerRegistry::Kind;
    const QString mob = QStringLiteral("Mob");
    // A ticket's general discount is kept apart from its lines' own (`discount` of a line is
    // what it is charged: its own composed with the general); documents keep what their
    // discounts took off, before tax.
    registry.addMigration({QStringLiteral("pos-discount-001-general"),
                           {QStringLiteral("ALTER TABLE tickets ADD COLUMN discount REAL NOT NULL DEFAULT 0"),
                            QStringLiteral("ALTER TABLE ticket_lines ADD COLUMN line_discount REAL"),
                            QStringLiteral("ALTER TABLE documents ADD COLUMN discount_cents INTEGER NOT NULL DEFAULT 0")},
                           {}});
    registry.add(mob, QStringLiteral("POS.Discount"), {}, Kind::Write, posDiscount);
    registry.add(mob, QStringLiteral("POS.JoinTables"), {}, Kind::Write, posJoinTables);
}
