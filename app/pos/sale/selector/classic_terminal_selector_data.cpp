/*
 * Turns text from the back end, the cashier and the kept close requests into table numbers, card
 * codes and totals. Table numbers of each source pass through classicCanonicalTable, so "05" in a
 * reply and "5" in a kept request meet under the same key. A table number that cannot be read is
 * skipped in a list and returned as nothing on its own. The functions share no state and can be
 * called in any order.
 */
#include "pos/sale/selector/classic_terminal_selector_data.h"

#include "platform/data/row.h"
#include "pos/models/pos_numbers.h"
#include "pos/models/pos_partial_close_request.h"
#include "pos/models/pos_whole_close_request.h"
#include "pos/protocol/classic_pos_repository.h"

#include <QSet>

#include <algorithm>

namespace {
// The range is compared by hand because QChar::isDigit also accepts digits of other scripts. Empty
// text needs its own test, as all_of is true for an empty range.
bool asciiDigits(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// Long digit runs are compared as text (length first), so no number ever overflows.
bool numericallyBefore(const QString &a, const QString &b)
{
    // Holds only for numbers without leading zeros: "9" comes before "10" by length and "10"
    // before "12" by text, but "010" would land after "99".
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// A total the back end wrote and the reader cannot read shows as none, as a missing one does.
qint64 ticketTotalCents(const Row &ticket)
{
    // The first field present decides: an unreadable "Total" gives 0 and "Valor" is not tried
    // after it.
    for (const char *field : {"Total", "Valor_Total", "Valor_Linha_Total", "Valor"}) {
        const QString key = QString::fromLatin1(field);
        if (ticket.contains(key)) {
            return PosNumbers::readCents(ticket.value(key)).value_or(0);
        }
    }
    return 0;
}
} // namespace

std::optional<QString> classicCommandCode(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Leading zeros count towards the length, so "0000001" is refused although its value is 1.
    if (trimmed.size() > 6 || !asciiDigits(trimmed)) {
        return std::nullopt;
    }
    return trimmed;
}

std::optional<QString> classicCanonicalTable(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!asciiDigits(trimmed)) {
        return std::nullopt;
    }
    qsizetype first = 0;
    // Stops one short of the end, so "000" becomes "0" and not an empty text; "0050" becomes "50".
    while (first < trimmed.size() - 1 && trimmed.at(first) == QLatin1Char('0')) {
        ++first;
    }
    return trimmed.mid(first);
}

std::optional<QString> classicTypedTable(const QString &text, bool *notWhole)
{
    // Cleared first, so a blank text leaves it false whatever the caller passed in.
    if (notWhole) {
        *notWhole = false;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<ExactDecimal> read = PosNumbers::readAmount(trimmed);
    // A number is whole when rounding to no decimals leaves it equal: 1234.50 changes and is
    // refused, 1234 does not.
    if (!read || read->sign() < 0 || read->rounded(0) != *read) {
        if (notWhole) {
            *notWhole = true;
        }
        return std::nullopt;
    }
    // At no decimals the units are the number itself, so their text is plain digits without the
    // typed marks.
    return classicCanonicalTable(QString::fromStdString(read->rounded(0).units().get_str()));
}

QSet<QString> classicKeptCloseTables(const QStringList &keptRequests)
{
    QSet<QString> out;
    for (const QString &text : keptRequests) {
        // A whole close or a partial one: either may have issued a document the customer paid.
        std::optional<QString> kept;
        if (const std::optional<PosWholeCloseRequest> whole = PosWholeCloseRequest::fromJson(text)) {
            kept = whole->table;
        } else if (const std::optional<PosPartialCloseRequest> partial = PosPartialCloseRequest::fromJson(text)) {
            kept = partial->table;
        }
        if (!kept) {
            continue;
        }
        if (const std::optional<QString> table = classicCanonicalTable(*kept)) {
            out.insert(*table);
        }
    }
    return out;
}

QStringList classicTableNumbers(const QString &responseText)
{
    QStringList out;
    QSet<QString> seen;
    for (const Row &row : ClassicPosRepository::rows(responseText)) {
        const std::optional<QString> table = classicCanonicalTable(row.value(QStringLiteral("Mesa")));
        // Table 0 is dropped here and put back in front by the selector screen. Repeats are judged
        // on the canonical number, so "7" and "07" give one entry.
        if (!table || *table == u"0" || seen.contains(*table)) {
            continue;
        }
        seen.insert(*table);
        out.append(*table);
    }
    std::stable_sort(out.begin(), out.end(), numericallyBefore);
    return out;
}

QMap<QString, ClassicTableStatus> classicOpenTableStatuses(const QString &responseText, const QString &documentType)
{
    const Rows rows = ClassicPosRepository::rows(responseText);
    QMap<QString, ClassicTableStatus> out;
    QSet<QString> seen;
    for (const Row &row : rows) {
        const std::optional<QString> table = classicCanonicalTable(row.value(QStringLiteral("Mesa")));
        // openTicket gets all the rows at once, so asking it again for a later row of the same
        // table would add nothing.
        if (!table || seen.contains(*table)) {
            continue;
        }
        seen.insert(*table);
        // A table without an open ticket of this type gets no entry; a key in the map therefore
        // means open, even with a total of 0.
        if (const std::optional<Row> ticket = ClassicPosRepository::openTicket(rows, *table, documentType)) {
            out.insert(*table, ClassicTableStatus{ticketTotalCents(*ticket), true});
        }
    }
    return out;
}

QString classicTableTotalText(qint64 totalCents)
{
    return PosNumbers::shownCents(totalCents) + QStringLiteral(" €");
}
