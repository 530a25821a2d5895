#pragma once

#include "pos/models/classic_article.h"

#include <QString>

// One queued article request, as it was at the moment of its tap.
struct ClassicPendingMutation
{
    ClassicArticle article;
    QString table;
    QString command;  // "I" insert or "E" delete
    int quantity = 1;
    QString price;    // "3.50" or "0"
    QString discount; // "10.5" or "0"
    QString position; // "-1" on order-card terminals, else "00"
    QString version;  // "2.0" on order-card terminals, else "1.0"
    bool entryOnly = false;

    bool operator==(const ClassicPendingMutation &) const = default;
};
