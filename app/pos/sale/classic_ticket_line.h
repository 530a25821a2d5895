#pragma once

#include <QString>

// One grouped display line of the ticket panel.
struct ClassicTicketLine
{
    QString reference;
    QString description;
    QString detail;   // option lines joined with a line feed; may be empty
    QString quantity; // already formatted
    qint64 totalCents = 0;

    bool operator==(const ClassicTicketLine &) const = default;
};
