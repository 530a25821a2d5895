#pragma once

#include "platform/app_export.h"
#include "pos/documents/email/pos_document_email_payload.h"
#include "pos/models/global_data.h"
#include "pos/models/pos_invoice.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

// What sendInvoice needs besides the session and the document.
struct PosEmailAttachmentInput
{
    QString languageCode;
    QByteArray pdf;
    QString pdfFileName;
    QString recipient;
};

// Sends a point-of-sale document by e-mail through the company's own SMTP account, which
// the back end gives for each sending.
namespace PosEmailDeliveryService {

// The closing lines of both bodies (the provider's contact lines; a deployment setting).
APP_EXPORT QStringList emailFooterLines();

APP_EXPORT QString plainBody(const PosDocumentEmailPayload &payload);
APP_EXPORT QString htmlBody(const PosDocumentEmailPayload &payload);
APP_EXPORT QString escapeHtml(const QString &text);

// Fetches the payload of the document's internal id, then sends one message with both
// bodies, the PDF and the document's XML. Throws GeneralError with the Portuguese message
// or the SMTP client's error.
APP_EXPORT QCoro::Task<void> sendInvoice(GlobalData data, PosInvoice invoice, PosEmailAttachmentInput input);

} // namespace PosEmailDeliveryService
