#pragma once

#include "platform/app_export.h"

#include <QString>

// What the back end gives for e-mailing one document: its SMTP account, the sender and
// the document's label and XML. The password serves this one sending only.
struct APP_EXPORT PosDocumentEmailPayload
{
    QString smtpHost;
    int smtpPort = 587;
    QString smtpUser;
    QString smtpPassword;
    QString fromEmail;
    bool smtpSecure = false;
    QString smtpSecurity;
    QString documentXml;
    QString documentType;
    QString documentSeries;
    QString documentNumber;
    QString documentLabel;
    QString companyName;

    // Reads the first row that has an SmtpHost element, also inside documents embedded as
    // text up to two levels deep, and checks the required fields. Throws GeneralError with
    // the back end's error, the parser's error or the Portuguese message of what is missing.
    static PosDocumentEmailPayload fromSoapResponse(const QString &reply);

    // The label, else type, series and number; then " - " and the company when known.
    QString subject() const;
    // The label (else the subject) made safe as a file name, "documento" when nothing is
    // left, then ".xml".
    QString xmlFileName() const;
    // Implicit TLS ("SSL" with the secure flag); otherwise STARTTLS.
    bool usesImplicitTls() const;

    static QString safeName(const QString &text);
};
