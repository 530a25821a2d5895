// Point of sale: edits of a whole ticket from the payment screen (its general discount,
// joining other tables' tickets into this one).
#include "handler_areas.h"
#include "handler_registry.h"
#include "pos_common.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {
using namespace PosCommon;

// Splits `amount` cents over lines worth `worth` cents each, in proportion and whole cents, the
// cents left by the division going to the lines that lost most to it: the shares add up to the
// amount and none is more than its line.
QList<qint64> sharesOf(qint64 amount, const QList<qint64> &worth)
{
    qint64 whole = 0;
    for (const qint64 each : worth) {
        whole += qMax(each, qint64(0));
    }
    QList<qint64> shares(worth.size(), 0);
    if (whole <= 0) {
        return shares;
    }
    QList<std::pair<qint64, int>> left; // what the division dropped, by line
    qint64 given = 0;
    for (int i = 0; i < worth.size(); ++i) {
        const __int128 exact = __int128(amount) * qMax(worth.at(i), qint64(0));
        shares[i] = qint64(exact / whole);
        given += shares.at(i);
        left.append({qint64(exact % whole), i});
    }
    std::stable_sort(left.begin(), left.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (int k = 0; given < amount && k < left.size(); ++k) {
        ++shares[left.at(k).second];
        ++given;
    }
    return shares;
}

// The ticket's general discount: a percentage, or else an amount, taken off the lines on top of
// each line's own discount (a line at 10 % under a general 5 % is 14.5 % off). A new general
// discount replaces the previous one; both zero takes it away. Line discounts are never
// touched. An amount is kept as typed and spread over the lines in whole cents, each line
// charged exactly what it was worth after its own discount less its share, so the lines
// together lose the amount to the cent; a line added later takes no part of it.
SoapReply posDiscount(HandlerContext &context)
{
    const qint64 ticket = requireTicket(context, context.field(QStringLiteral("Query")).trimmed(), true);
    const QString percentText = context.field(QStringLiteral("Discount"));
    const std::optional<double> percentRead = percentText.trimmed().isEmpty() ? std::nullopt : decimal(percentText);
    const double percent = percentRead.value_or(0.0);
    const std::optional<qint64> amount = cents(context.field(QStringLiteral("Amount")), true);
    if (!percentRead || !amount || percent < 0 || percent > 100 || *amount < 0) {
        throw HandlerError(QStringLiteral("Erro_Desconto"),
                           QStringLiteral("Desconto inválido: indique uma percentagem de 0 a 100 (até 4 casas "
                                          "decimais) ou um valor positivo com até 2 casas decimais."));
    }
    if (percent > 0 && *amount > 0) {
        throw HandlerError(QStringLiteral("Erro_Desconto"),
                           QStringLiteral("Indique o desconto em percentagem ou em valor, não os dois."));
    }
    const qint64 typedCents = percent == 0 ? *amount : 0;
    struct Line
    {
        qint64 id = 0;
        double own = 0;
        double quantity = 0;
        qint64 unit = 0;
    };
    QList<Line> lines;
    QSqlQuery stored = context.exec(QStringLiteral("SELECT id, COALESCE(line_discount, discount), quantity, unit_cents "
                                                   "FROM ticket_lines WHERE ticket = ?"),
                                    {ticket});
    while (stored.next()) {
        lines.append({stored.value(0).toLongLong(), stored.value(1).toDouble(), stored.value(2).toDouble(),
                      stored.value(3).toLongLong()});
    }
    QList<qint64> afterOwn;
    qint64 worth = 0;
    for (const Line &line : lines) {
        afterOwn.append(chargeOf(line.quantity, line.unit, line.own));
        worth += qMax(afterOwn.constLast(), qint64(0));
    }
    if (typedCents > 0 && (worth <= 0 || typedCents > worth)) {
        throw HandlerError(QStringLiteral("Erro_Desconto"), QStringLiteral("O desconto não pode ser maior do que o total do talão."));
    }
    const QList<qint64> shares = sharesOf(typedCents, afterOwn);
    context.exec(QStringLiteral("UPDATE tickets SET discount = ?, discount_cents = ? WHERE id = ?"),
                 {typedCents > 0 ? 0.0 : percent, typedCents, ticket});
    for (int i = 0; i < lines.size(); ++i) {
        const Line &line = lines.at(i);
        double charged = composedDiscount(line.own, typedCents > 0 ? 0.0 : percent);
        const double gross = line.quantity * double(line.unit);
        if (shares.at(i) > 0 && gross > 0) {
            // The percentage that charges exactly what is left: rounding it gives that cent.
            charged = 100.0 * (1.0 - double(afterOwn.at(i) - shares.at(i)) / gross);
        }
        // A new discount prices what is left of a line afresh: what earlier parts of it were
        // charged under the old one no longer counts against it.
        context.exec(QStringLiteral("UPDATE ticket_lines SET line_discount = ?, discount = ?, taken_quantity = 0, "
                                    "taken_cents = 0 WHERE id = ?"),
                     {line.own, charged, line.id});
    }
    return ack(context, {{QStringLiteral("Talao"), QString::number(ticket)}});
}

// The lines of the source tickets move to the destination, after its own; the sources end. A
// moved line keeps what it is charged, its source's general discount stated as its own: the
// destination's general discount is not the one it was charged under.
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
        context.exec(QStringLiteral("UPDATE ticket_lines SET ticket = ?, line_no = line_no + ?, line_discount = discount "
                                    "WHERE ticket = ?"),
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
    // A general discount typed as an amount, kept as typed (0 for a percentage).
    registry.addMigration({QStringLiteral("pos-discount-002-amount"),
                           {QStringLiteral("ALTER TABLE tickets ADD COLUMN discount_cents INTEGER NOT NULL DEFAULT 0")},
                           {}});
    registry.add(mob, QStringLiteral("POS.Discount"), {}, Kind::Write, posDiscount);
    registry.add(mob, QStringLiteral("POS.JoinTables"), {}, Kind::Write, posJoinTables);
}
