#pragma once

#include "pos/documents/preview/pos_invoice_mail_page.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_invoice.h"

// What the invoice preview is opened with.
struct PosInvoicePreviewArgs
{
    PosInvoice invoice;
    GlobalData data;
    PosInvoiceMailFlow sendByEmail = posInvoiceMailFlow();
};
