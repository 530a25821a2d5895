#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"
#include "pos/models/linha_pos.h"
#include "pos/models/pos_history_document.h"
#include "pos/models/pos_invoice_payment_part.h"

#include <QList>
#include <QString>

#include <initializer_list>

// Reads the document history and the lines of a re-read document; both take their field
// names from several back-end versions, so every value is looked up by a list of aliases.
class APP_EXPORT PosHistoryReader
{
public:
    // The documents of the history rows, in reply order: rows without ticket, number, type
    // and total are dropped, and a repeat of ticket, type, series, number and date keeps
    // the first row.
    static QList<PosHistoryDocument> parseHistory(const Rows &rows);
    // readPosSoapRows and parseHistory; throws what readPosSoapRows throws.
    static QList<PosHistoryDocument> parseHistoryReply(const QString &reply);
    // The ticket lines of a re-read document; rows without reference, description and
    // quantity are dropped.
    static QList<LinhaPos> parseLines(const Rows &rows);
    // The payments of a re-read document: rows numbered by "Linha_Pagamento", in reply order;
    // a row without an amount is dropped.
    static QList<PosInvoicePaymentPart> parsePayments(const Rows &rows);

    // Lower case, "/" and "-" as blanks, "," as ".", blanks collapsed and trimmed.
    static QString normalizeSearch(const QString &text);
    // True when the normalised search is empty or found in the document's searchable text.
    static bool matches(const PosHistoryDocument &document, const QString &search);

    // The first of `names` that the row holds, else empty.
    static QString field(const Row &row, std::initializer_list<const char *> names);
    // The document's unique id, under any of the names back ends give it; empty when none.
    static QString uniqueId(const Row &row);
};
