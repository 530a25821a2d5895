#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QString>

// One entry of the document history list. Texts as the back end wrote them.
struct APP_EXPORT PosHistoryDocument
{
    QString ticket;
    QString documentType;
    QString series;
    QString number;
    QString date;
    QString total;
    QString customerName;
    QString customerVat;
    QString table;
    QString uniqueId; // the document's unique id, when the reply gives one
    Row raw; // the reply row it was made from

    // "FS A/12", "FS Talao 45", "Talao 45", or the document's unique id.
    QString displayNumber() const;
    QString displayCustomer() const;

    bool operator==(const PosHistoryDocument &other) const = default;
};
