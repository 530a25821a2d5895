#pragma once

#include "pos/documents/pos_document_language.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class QWidget;

// What the document e-mail flow needs from the page it runs on (the invoice preview).
class PosEmailPage
{
public:
    virtual ~PosEmailPage() = default;

    // The page itself: dialogs open over it, snack bars show on it, and the flow stops
    // touching the page once this widget is gone.
    virtual QWidget *emailPageWidget() = 0;
    // The PDF at the page's current width and second language; throws when it cannot be built.
    virtual QCoro::Task<QByteArray> buildEmailPdf() = 0;
    virtual QString emailPdfFileName() const = 0;
    virtual PosDocumentLanguage emailSecondLanguage() const = 0;
    // While set, the e-mail pill shows "A enviar…" and is disabled.
    virtual void setEmailSending(bool sending) = 0;
};
