#pragma once

// The selection a debt receipt is prepared from, as the client sends it in "Selections":
// <rows><row Documento="12" Sequencia="0" Valor="10.50"/>...</rows>, one row per debt
// (a document, or one of its instalments when Sequencia is not 0) and the amount settled.

#include <QList>
#include <QString>

namespace DebtSelections {

struct Row
{
    qint64 document = 0;
    qint64 sequence = 0;
    qint64 cents = 0;
};

// The rows in order. Refuses (HandlerError) a document or sequence that is not a whole
// number, an amount not written "10.50", a debt named twice, text that is not XML or
// declares a DTD, and a selection of no row.
QList<Row> read(const QString &selections);
// "12" as 12; refuses anything but 1 to 15 digits, naming `what`.
qint64 wholeNumber(const QString &text, const QString &what);

} // namespace DebtSelections
