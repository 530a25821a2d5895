#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/models/pos_entity_search_result.h"

#include <QString>

#include <optional>

// The customer of a sale as ClassicSaleCustomer holds it, and how a ticket read changes it.
struct APP_EXPORT ClassicTicketCustomer
{
    std::optional<PosEntitySearchResult> customer;
    QString vat;          // tax id as typed or applied
    QString ticketEntity; // entity code found on the ticket
    QString ticketVat;    // tax id found on the ticket
    // Typed on the payment page and sent with a close whose answer never came: offered again
    // until a read of the ticket shows a tax id.
    QString unansweredVat;

    // Takes the customer fields of the ticket row, then of the line rows; the first row that
    // names a customer wins. A coded customer survives a ticket of the final consumer.
    ClassicTicketCustomer applied(const std::optional<Row> &ticketRow, const Rows &lineRows,
                                  const QString &country) const;

    bool operator==(const ClassicTicketCustomer &) const = default;
};
