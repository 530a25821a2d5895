#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The identity, parties and totals of a closed fiscal document, as the back end wrote
// them. Amounts stay texts in the back end's form.
struct APP_EXPORT PosFiscalData
{
    std::optional<QString> documentNumber;
    std::optional<QString> documentId;
    std::optional<QString> documentType;
    std::optional<QString> series;
    std::optional<QDateTime> date;
    std::optional<QString> atcud;
    std::optional<QString> qrCode;
    std::optional<QString> hash;
    std::optional<QString> uniqueId;
    std::optional<QString> companyName;
    std::optional<QString> companyAddress;
    std::optional<QString> companyVat;
    std::optional<QString> companyPhone;
    std::optional<QString> companyHeader; // HTML
    QString customerName;                 // empty when none
    QString customerVat;                  // empty when none
    std::optional<QString> notes;
    std::optional<QString> netAmount;
    std::optional<QString> taxAmount;
    std::optional<QString> discounts;
    std::optional<QString> total;
    std::optional<QString> certificationText;
    std::optional<QString> submissionText;
    Row fields; // the whole field map of the reply

    // True once the back end has given the document its number, ATCUD or QR data.
    bool hasFiscalIdentity() const;

    // Not blank, and neither empty nor "0" once "ATCUD" and ":" are removed.
    static bool isFiscalValue(const std::optional<QString> &text);
};
