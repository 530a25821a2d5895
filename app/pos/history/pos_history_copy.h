#pragma once

#include "platform/app_export.h"
#include "pos/models/global_data.h"
#include "pos/models/linha_pos.h"
#include "pos/models/pos_fiscal_data.h"
#include "pos/models/pos_history_document.h"
#include "pos/models/pos_invoice.h"
#include "pos/models/pos_invoice_payment_part.h"
#include "pos/models/pos_iva_summary.h"

#include <QList>

// What a second copy is rebuilt from: the history entry and the re-read document.
struct APP_EXPORT PosHistoryReopenInput
{
    PosHistoryDocument document;
    GlobalData session;
    PosFiscalData fiscal;
    QList<PosIvaSummary> taxSummaries;
    QList<LinhaPos> lines;
    QList<PosInvoicePaymentPart> payments; // as issued, when the back end gives them
};

// The second copy of a history document: the invoice builder fed with the re-read document
// and what the history row adds (net, taxes, discounts, payment, credit reference).
class APP_EXPORT PosHistoryCopy
{
public:
    static PosInvoice build(const PosHistoryReopenInput &input);
};
