#pragma once

#include "platform/app_export.h"
#include "pos/documents/pos_document_language.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_invoice.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>

class QWidget;

// What the e-mail flow may use of the invoice preview page.
class APP_EXPORT PosInvoiceMailPage
{
public:
    virtual ~PosInvoiceMailPage();

    // The page itself: parent of dialogs, anchor of snack bars. The flow keeps a QPointer to
    // it and stops touching the page once it is gone.
    virtual QWidget *pageWidget() = 0;
    virtual PosInvoice invoice() const = 0;
    virtual GlobalData data() const = 0;
    // The second language chosen on the page at this moment.
    virtual PosDocumentLanguage secondLanguage() const = 0;
    // The PDF at the page's current width and second language.
    virtual QCoro::Task<QByteArray> buildPdf() = 0;
    // "pos_FS_A_12.pdf": the attachment's name.
    virtual QString pdfFileName() const = 0;
    // While true the e-mail pill reads "A enviar…" and is disabled.
    virtual void setSending(bool sending) = 0;
};

// Runs the whole e-mail sending from the page's e-mail pill.
using PosInvoiceMailFlow = std::function<QCoro::Task<void>(PosInvoiceMailPage *page)>;

// The flow the pages get by default; empty until e-mail sending is built, and then the
// e-mail pill stays disabled.
APP_EXPORT PosInvoiceMailFlow posInvoiceMailFlow();
