#include "pos/screen/preview/pos_invoice_mail_page.h"

PosInvoiceMailFlow posInvoiceMailFlow()
{
    // E-mail sending is not part of this build yet.
    return {};
}
