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

    // The reader's words for a row that has no type or series.
    struct Words
    {
        QString ticket;   // "Talão 45"
        QString document; // a row with nothing to show
    };
    // "FS A/12", "FS Talão 45", "Talão 45", or the document's unique id; without words the
    // ticket number stands alone.
    QString displayNumber(const Words &words = {}) const;
    QString displayCustomer() const;

    bool operator==(const PosHistoryDocument &other) const = default;
};
