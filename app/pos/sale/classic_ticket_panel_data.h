#pragma once

#include "pos/sale/classic_ticket_line.h"

#include <QList>

#include <optional>

// What the ticket panel shows. Waiter-entry terminals give no subtotal and no tax.
struct ClassicTicketPanelData
{
    QList<ClassicTicketLine> lines;
    std::optional<qint64> subtotalCents;
    std::optional<qint64> taxCents;
    qint64 totalCents = 0;

    bool operator==(const ClassicTicketPanelData &) const = default;
};
