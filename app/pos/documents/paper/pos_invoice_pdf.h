#pragma once

#include "platform/app_export.h"
#include "pos/documents/pos_document_language.h"
#include "pos/models/pos_invoice.h"

#include <QByteArray>
#include <QCoroTask>

enum class PosInvoicePdfPaperSize { mm58, mm80 };

// A roll page: as wide as the roll, as tall as its content, no margins of its own.
struct APP_EXPORT PosInvoicePdfPageFormat
{
    double width = 0; // points
    bool operator==(const PosInvoicePdfPageFormat &other) const = default;
};

APP_EXPORT PosInvoicePdfPageFormat posInvoicePdfPageFormat(PosInvoicePdfPaperSize size);

// The document as a one-page roll PDF with the second language's labels. Throws StateError
// when a face cannot be read.
APP_EXPORT QCoro::Task<QByteArray> buildPosInvoicePdf(PosInvoice invoice, PosInvoicePdfPaperSize size,
                                                      PosDocumentLanguage language);
