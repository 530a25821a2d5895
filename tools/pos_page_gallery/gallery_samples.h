#pragma once

#include "pos/models/global_data.h"
#include "pos/models/pos_entity_search_result.h"
#include "pos/models/pos_invoice.h"
#include "pos/sale/classic_workspace_pages.h"
#include "pos/sale/payment/classic_payment_screen_args.h"

#include <QString>

// Sample inputs of the gallery's pages, with stand-ins for the sale workspace's callbacks
// that answer from the same sample ticket.
namespace GallerySamples {

// The sample ticket: three lines, 25,00 in all.
QList<LinhaPos> ticketLines();
// The sample ticket with document type "FS".
ClassicPaymentScreenArgs payment(const GlobalData &session);
// The sample ticket closed as simplified invoice FS A/12, built as a closed sale builds it.
PosInvoice invoice(const GlobalData &session);

// A waiter entry of three lines at table 12.
ClassicEntryReviewRequest entryReview(const GlobalData &session);
// The sample customer with three stored addresses.
PosEntitySearchResult deliveryCustomer();

} // namespace GallerySamples
