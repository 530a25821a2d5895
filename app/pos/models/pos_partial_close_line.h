#pragma once

#include "platform/app_export.h"
#include "pos/models/linha_pos.h"

#include <QString>

// One ticket line chosen for a partial close, with the quantity chosen.
struct APP_EXPORT PosPartialCloseLine
{
    QString lineNumber;
    QString documentLineNumber;
    QString reference;
    QString description;
    double quantity = 0;       // chosen for the partial close
    double ticketQuantity = 0; // of the whole ticket line
    QString unitValue;
    QString lineTotal; // for the whole ticket quantity
    QString vatRate;
    QString details;
    QString law;
    QString discount; // the line's LinhaPos::desconto
    QString chargedPercent; // the line's LinhaPos::descontoCobrado

    static PosPartialCloseLine fromLinha(const LinhaPos &line, double chosenQuantity);
    // What the chosen quantity is charged, in cents, as the back end charges a part of a line
    // (PosLineCharge::partCents).
    qint64 chosenCents() const;
    // The line for the chosen quantity, its total as chosenCents().
    LinhaPos toLinhaPos() const;

    bool operator==(const PosPartialCloseLine &other) const = default;
};
