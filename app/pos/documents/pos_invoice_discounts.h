#pragma once

#include "platform/app_export.h"
#include "pos/models/linha_pos.h"

#include <QList>
#include <QString>

// The discounts of a document as its paper states them, in the basis of the prices beside
// them (tax included): each line after its own discount, with the discount the cashier typed
// for it, and the ticket's general discount on its own row. The back end's own figures before
// tax stay as they are; only what is printed is worked out here.
struct APP_EXPORT PosInvoiceDiscounts
{
    struct Line
    {
        qint64 afterOwn = 0; // quantity x unit value less the line's own discount, in cents
        QString detail;      // "-10% (-0,28)", "" without a discount of its own
    };

    QList<Line> lines; // one for each line given, in order
    qint64 gross = 0;   // quantity x unit value of every line
    qint64 charged = 0; // what the lines are charged, the general discount taken
    qint64 general = 0; // what the general discount took off the lines
    QString generalTyped; // as the cashier typed it: "5 %", "0,50 €"; "" without one

    // Lines whose back end states the two discounts apart are worked out from them; any other
    // line is charged as the back end says, its whole discount its own.
    static PosInvoiceDiscounts of(const QList<LinhaPos> &lines);
};
