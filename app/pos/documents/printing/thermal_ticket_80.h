/*
 * Declares stateless functions that turn an invoice into printer bytes; the caller supplies the
 * generator and adds the reset, feed and cut around body.
 */
#pragma once

#include "platform/app_export.h"
#include "pos/documents/pos_document_language.h"
#include "pos/documents/printing/esc_pos_generator.h"
#include "pos/models/pos_invoice.h"

#include <QByteArray>

// The 80 mm document ticket, laid out field by field from the document.
class APP_EXPORT ThermalTicket80
{
public:
    static QByteArray body(EscPosGenerator &generator, const PosInvoice &invoice, PosDocumentLanguage language);

private:
    // Called by body, as is totals unless the document is a delivery note.
    static QByteArray items(EscPosGenerator &generator, const PosInvoice &invoice, PosDocumentLanguage language);
    static QByteArray totals(EscPosGenerator &generator, const PosInvoice &invoice, PosDocumentLanguage language);
    static QByteArray payment(EscPosGenerator &generator, const PosInvoice &invoice, PosDocumentLanguage language);
};
