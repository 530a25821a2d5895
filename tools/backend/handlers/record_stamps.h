#pragma once

// Change stamps of the records two clerks may edit at once (customers, articles): each write
// gives its record a new stamp, the read reply carries it as `Data_Alteracao`, and a change that
// sends one is applied only to the record as it was read.

#include <QString>

namespace RecordStamps {

// The stamp of a record no write has touched since the stamps came in.
inline constexpr char initial[] = "2000-01-01 00:00:00";

// A stamp later than `previous`, to the second as it is compared.
QString next(const QString &previous);

// Refuses a change that names the stamp `sent` when the record's stamp is now `stored`: another
// write came in between. A change without a stamp passes: a client that reads none sends none.
// (A record that is gone is refused by its own handler, which names it.)
void requireUnchanged(const QString &sent, const QString &stored);

} // namespace RecordStamps
