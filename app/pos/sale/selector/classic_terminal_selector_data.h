#pragma once

#include "platform/app_export.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// One open table: the amount of its open ticket.
struct ClassicTableStatus
{
    qint64 totalCents = 0;
    bool open = true;

    bool operator==(const ClassicTableStatus &other) const = default;
};

// An order-card code: the trimmed text when it is 1 to 6 ASCII digits (leading zeros kept).
APP_EXPORT std::optional<QString> classicCommandCode(const QString &text);

// The tables of a table-list reply: digits only, above 0, without leading zeros or repeats,
// in ascending order.
APP_EXPORT QStringList classicTableNumbers(const QString &responseText);

// The tables of an open-ticket reply that have an open ticket of `documentType`, with its total.
// Keys are canonical table numbers ("0" included); the map is ordered by text, not by value.
APP_EXPORT QMap<QString, ClassicTableStatus> classicOpenTableStatuses(const QString &responseText,
                                                                      const QString &documentType);

// A table number as text without leading zeros, or nothing when it is not made of digits.
APP_EXPORT std::optional<QString> classicCanonicalTable(const QString &text);

// A table number as the cashier typed it, read by the point of sale's one reader: "05" is 5 and
// "1.234" is 1234. Nothing for a blank or for a text that is no whole number ("1.234,50",
// "12,3,4"); `notWhole` then tells the second from a blank.
APP_EXPORT std::optional<QString> classicTypedTable(const QString &text, bool *notWhole = nullptr);

// The tables of whole closes kept unanswered on this till, from the requests they kept (JSON
// object texts); a request that does not read names no table.
APP_EXPORT QSet<QString> classicKeptCloseTables(const QStringList &keptRequests);

// "1 234,50 €": two decimals, a decimal comma, thousands grouped by a no-break space.
APP_EXPORT QString classicTableTotalText(qint64 totalCents);
