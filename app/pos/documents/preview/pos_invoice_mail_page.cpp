/*
 * Gives the page interface's virtual destructor its single out-of-line definition.
 */
#include "pos/documents/preview/pos_invoice_mail_page.h"

PosInvoiceMailPage::~PosInvoiceMailPage() = default;
