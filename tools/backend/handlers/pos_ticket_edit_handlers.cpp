// Point of sale: edits of a whole ticket from the payment screen (a discount over every line,
// joining other tables' tickets into this one).
#include "handler_areas.h"
#include "handler_registry.h"
#include "pos_common.h"

#include <QSqlQuery>

#include <cmath>

namespace {
using namespace PosCommon;

// A percentage, or else an amount, off every line; both zero takes the discount away. The
// amount becomes the percentage of the ticket's gross total it stands for.
SoapReply posDiscount(HandlerContext &context)
{
    const qint64 ticket = requireTicket(context, context.field(QStringLiteral("Query")).trimmed(), true);
    bool percentRead = false;
    const double percent = context.field(QStringLiteral("Discount")).trimmed().toDouble(&percentRead);
    const std::optional<qint64> amount = cents(context.field(QStringLiteral("Amount")));
    if (!percentRead || !amount || percent < 0 || percent > 100 || *amount < 0) {
        throw HandlerError(QStringLiteral("Erro_Desconto"), QStringLiteral("Desconto inválido."));
    }
    double applied = percent;
    if (percent == 0 && *amount > 0) {
        const double gross =
            context.scalar(QStringLiteral("SELECT COALESCE(SUM(quantity * unit_cents), 0) FROM ticket_lines WHERE ticket = ?"),
                           {ticket})
                .toDouble();
        if (gross <= 0 || double(*amount) > gross) {
            throw HandlerError(QStringLiteral("Erro_Desconto"),
                               QStringLiteral("O desconto não pode ser maior do que o total do talão."));
        }
        applied = double(*amount) * 100.0 / gross;
    }
    context.exec(QStringLiteral("UPDATE ticket_lines SET discount = ? WHERE ticket = ?"), {applied, ticket});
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
    registry.add(mob, QStringLiteral("POS.Discount"), {}, Kind::Write, posDiscount);
    registry.add(mob, QStringLiteral("POS.JoinTables"), {}, Kind::Write, posJoinTables);
}
