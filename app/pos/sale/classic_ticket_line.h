#pragma once

#include <QHashFunctions>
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

inline size_t qHash(const ClassicTicketLine &line, size_t seed = 0) noexcept
{
    return qHashMulti(seed, line.reference, line.description, line.detail, line.quantity, line.totalCents);
}
