#pragma once

#include "platform/app_export.h"
#include "pos/documents/paper/invoice_paper_block.h"
#include "pos/documents/paper/pos_invoice_pdf.h"
#include "pos/documents/pos_document_language.h"
#include "pos/models/pos_invoice.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Draws one document as a roll PDF. The faces are read from the assets on every build and
// nothing survives it.
class APP_EXPORT InvoicePdfBuilder
{
public:
    static inline const QString regularFacePath = QStringLiteral(":/assets/Roboto-Regular.ttf");
    static inline const QString boldFacePath = QStringLiteral(":/assets/Roboto-Medium.ttf");

    InvoicePdfBuilder(PosInvoice invoice, PosDocumentLanguage language);

    // Throws StateError when a face cannot be read.
    QByteArray build(const PosInvoicePdfPageFormat &format) const;

    // The blocks of the paper, top to bottom, shared with the on-screen paper.
    static QList<InvoicePaperBlock> content(const PosInvoice &invoice, PosDocumentLanguage language);

private:
    PosInvoice m_invoice;
    PosDocumentLanguage m_language;
};
