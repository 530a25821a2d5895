#pragma once

#include "core/texts/pos_text.h"
#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/models/global_data.h"
#include "pos/models/linha_pos.h"
#include "pos/sale/classic_ticket_line.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One read of the open ticket of a position.
struct ClassicTicketRead
{
    std::optional<Row> ticketRow;
    QString ticket;              // number of the open ticket, or empty
    Rows lineRows;
    QList<LinhaPos> lines;       // ordered by line number
    QList<ClassicTicketLine> display;
    qint64 netCents = 0;
    qint64 taxCents = 0;
    qint64 totalCents = 0;
    std::optional<QDateTime> date;
};

// Reads the open ticket of a position from the back end and turns it into lines and totals.
namespace ClassicTicketReader {

struct Query
{
    GlobalData data;
    QString table;
    bool orderCard = false;
    QString documentType;
    // The ticket the caller last read open at this position, when it most likely still is:
    // its lines are asked for beside the position's read, and taken only when it still is.
    QString heldTicket = QString();
};

// Throws StateError when the position's ticket or lines cannot be confirmed.
APP_EXPORT QCoro::Task<ClassicTicketRead> read(Query query, PosText text);
// Lines, ticket number and totals of the line rows (rows without reference, description and
// flavours only carry the ticket number).
APP_EXPORT void applyLineRows(ClassicTicketRead &read);
APP_EXPORT LinhaPos lineOf(const Row &row);
// Ordered, grouped lines as the ticket panel shows them.
APP_EXPORT QList<ClassicTicketLine> displayLines(const QList<LinhaPos> &ordered);
APP_EXPORT std::optional<QDateTime> dateOf(const std::optional<Row> &row);
APP_EXPORT std::optional<QDateTime> dateFromRows(const Rows &rows);

} // namespace ClassicTicketReader
