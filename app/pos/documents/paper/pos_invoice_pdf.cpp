/*
 * Turns a roll size into a page width in points and runs the PDF builder as a coroutine that owns
 * its invoice.
 */
#include "pos/documents/paper/pos_invoice_pdf.h"

#include "pos/documents/paper/invoice_pdf_builder.h"

PosInvoicePdfPageFormat posInvoicePdfPageFormat(PosInvoicePdfPaperSize size)
{
    constexpr double pointsPerMillimetre = 72.0 / 25.4;
    // 80 mm becomes about 226.77 points.
    return {(size == PosInvoicePdfPaperSize::mm80 ? 80 : 58) * pointsPerMillimetre};
}

QCoro::Task<QByteArray> buildPosInvoicePdf(PosInvoice invoice, PosInvoicePdfPaperSize size,
                                           PosDocumentLanguage language)
{
    co_return InvoicePdfBuilder(std::move(invoice), language).build(posInvoicePdfPageFormat(size));
}
