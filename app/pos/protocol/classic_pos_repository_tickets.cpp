/*
 * Turns point-of-sale replies into rows, picks open tickets out of those rows, and checks the
 * reply to a write. The row reader runs either directly or through an off-thread helper that is
 * given the reply's length. Ticket selection works on rows already read: the search across tables
 * repeats the single-table search for each distinct table text, so both share one definition of an
 * open ticket. The write check stands apart and reports its result only by throwing.
 */
#include "pos/protocol/classic_pos_repository.h"

#include "core/errors/keyed_error.h"
#include "platform/async/off_thread.h"
#include "platform/errors/state_error.h"
#include "pos/models/pos_numbers.h"
#include "pos/protocol/pos_refused_exception.h"
#include "pos/protocol/readers/classic_pos_rows.h"
#include "pos/protocol/readers/pos_refusal_reason.h"
#include "pos/protocol/readers/pos_reply_text.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>

namespace {

// Pads to two digits so that "5" and "05" name the same table; longer texts stay as they are, and
// an empty one becomes "00".
QString classicTicketsTableKey(const QString &table)
{
    return table.trimmed().rightJustified(2, QLatin1Char('0'));
}

// An empty or unreadable date becomes 1900-01-01, so its ticket can still be chosen but loses to
// one with a later date. The space is swapped for "T" to give the ISO form: "2024-03-01 12:30:00"
// is read as "2024-03-01T12:30:00".
QDateTime classicTicketsDate(const QString &text)
{
    static const QDateTime fallback(QDate(1900, 1, 1), QTime(0, 0));
    if (text.isEmpty()) {
        return fallback;
    }
    const QDateTime date = QDateTime::fromString(QString(text).replace(QLatin1Char(' '), QLatin1Char('T')),
                                                 Qt::ISODateWithMs);
    return date.isValid() ? date : fallback;
}

} // namespace

Rows ClassicPosRepository::rows(const QString &reply)
{
    return classicPosRows(reply);
}

QCoro::Task<Rows> ClassicPosRepository::readRows(QString reply)
{
    // Taken before the capture below moves the text out of `reply`.
    const qsizetype length = reply.size();
    auto work = [reply = std::move(reply)] { return classicPosRows(reply); };
    QCoro::Task<Rows> reading = Async::offThread(length, std::move(work));
    co_return co_await reading;
}

std::optional<Row> ClassicPosRepository::openTicket(const Rows &rows, const QString &table,
                                                    const QString &documentType)
{
    const QString tableKey = classicTicketsTableKey(table);
    const QString typeKey = documentType.trimmed().toUpper();
    std::optional<Row> newest;
    QDateTime newestDate;
    for (const Row &row : rows) {
        const bool candidate = classicTicketsTableKey(row.value(QStringLiteral("Mesa"))) == tableKey
            && row.value(QStringLiteral("Tipo_Documento")).trimmed().toUpper() == typeKey
            && row.value(QStringLiteral("Anulado")).trimmed() != QLatin1String("1")
            && row.value(QStringLiteral("Fechado")).trimmed() != QLatin1String("1")
            && row.value(QStringLiteral("Estado")).trimmed().toUpper() != QLatin1String("F")
            && !row.value(QStringLiteral("Talao")).isEmpty();
        if (!candidate) {
            continue;
        }
        const QDateTime date = classicTicketsDate(row.value(QStringLiteral("Data_Talao")));
        // The comparison is strict, so among equal dates the row that came first wins.
        if (!newest || date > newestDate) {
            newest = row;
            newestDate = date;
        }
    }
    return newest;
}

Rows ClassicPosRepository::joinTableCandidates(const Rows &rows, const QString &documentType,
                                               const QString &currentTicket)
{
    QStringList tables;
    QSet<QString> seen;
    for (const Row &row : rows) {
        const QString table = row.value(QStringLiteral("Mesa"));
        if (!seen.contains(table)) {
            seen.insert(table);
            tables.append(table);
        }
    }
    QList<std::pair<qint64, Row>> kept;
    for (const QString &table : std::as_const(tables)) {
        const std::optional<qint64> number = PosNumbers::parseWholeNumber(table);
        // Tables whose text is not a whole number, or is negative, are left out.
        if (!number || *number < 0) {
            continue;
        }
        std::optional<Row> ticket = openTicket(rows, table, documentType);
        // Only the table's newest open ticket is compared: when that is the current one, the table
        // offers nothing, even if it has an older open ticket.
        if (ticket && ticket->value(QStringLiteral("Talao")) != currentTicket) {
            kept.append({*number, std::move(*ticket)});
        }
    }
    // Sorted by number, not text, so table 9 comes before table 10.
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    Rows out;
    out.reserve(kept.size());
    for (auto &[number, row] : kept) {
        out.append(std::move(row));
    }
    return out;
}

void ClassicPosRepository::requireNoFault(const std::optional<QString> &text)
{
    // Checked before parsing, so a blank reply is reported as unconfirmed and not as malformed
    // XML.
    if (!text || text->trimmed().isEmpty()) {
        throw KeyedError<StateError>(QStringLiteral("operationNotConfirmed"));
    }
    const XmlTree tree = XmlTree::parse(*text);
    const QList<XmlTree::Node> elements = tree.elements();
    if (PosReplyText::hasFault(elements)) {
        const QString reason = PosRefusalReason::fromReply(*text);
        if (!reason.isEmpty()) {
            throw PosRefusedException(reason);
        }
        throw KeyedError<StateError>(QStringLiteral("serverReturnedError"));
    }
    // Reached only without a fault. A reply with no "Status", or with one outside the three
    // failure words, passes; upper-casing makes "Erro" match "ERRO".
    for (const XmlTree::Node &element : elements) {
        if (element.localName() != QLatin1String("Status")) {
            continue;
        }
        const QString status = element.trimmedText().toUpper();
        if (status == QLatin1String("ERROR") || status == QLatin1String("ERRO") || status == QLatin1String("FAIL")) {
            // The back end's own reason, when it gave one, tells the cashier what to do.
            const QString reason = PosRefusalReason::fromReply(*text);
            if (!reason.isEmpty()) {
                throw PosRefusedException(reason);
            }
            throw KeyedError<StateError>(QStringLiteral("serverRefusedOperation"));
        }
    }
}
