/*
 * Sorts ticket lines and folds them into the panel's display lines. ordenarLinhasPorNumero must
 * run first, because agruparLinhas attaches an unnumbered option to the entry opened last. Folding
 * collects detail texts per entry and leaves the entry's quantity and total as its first line gave
 * them; entries without a positive quantity are dropped only at the end. linhaContaParaParcial
 * judges a single line independently of the grouping.
 */
#include "pos/models/ticket_lines.h"

#include "platform/data/stable_merge_sort.h"
#include "pos/models/pos_numbers.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

namespace {

// Compares numbers and not text, so "2" comes before "10". A line whose number reads goes before
// one whose number does not; two that do not read tie, and so do equal numbers unless both
// document numbers read and differ.
bool ticketLinesComesBefore(const LinhaPos &a, const LinhaPos &b)
{
    const auto na = PosNumbers::parseWholeNumber(a.numeroLinha);
    const auto nb = PosNumbers::parseWholeNumber(b.numeroLinha);
    if (na.has_value() != nb.has_value()) {
        return na.has_value();
    }
    if (!na.has_value()) {
        return false;
    }
    if (*na != *nb) {
        return *na < *nb;
    }
    const auto da = PosNumbers::parseWholeNumber(a.numeroLinhaDocumento);
    const auto db = PosNumbers::parseWholeNumber(b.numeroLinhaDocumento);
    return da.has_value() && db.has_value() && *da < *db;
}

// Splits on line breaks and semicolons and drops blank parts and lone dashes: "Sem cebola; -
// ;Extra queijo" becomes two lines. A dash inside a part stays.
QString ticketLinesCleanDetail(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("-")) {
        return {};
    }
    static const QRegularExpression separators(QStringLiteral("[\\r\\n;]+"));
    QStringList kept;
    for (const QString &part : trimmed.split(separators)) {
        const QString p = part.trimmed();
        if (!p.isEmpty() && p != QLatin1String("-")) {
            kept.append(p);
        }
    }
    return kept.join(QLatin1Char('\n'));
}

// An option line's own name is its detail, with its flavours below it. The reference stands in
// when there is no description.
QString ticketLinesFlavorText(const LinhaPos &line)
{
    QString base = line.descricao.trimmed();
    if (base.isEmpty()) {
        base = line.referencia.trimmed();
    }
    const QString flavours = ticketLinesCleanDetail(line.flavours);
    if (flavours.isEmpty()) {
        return base;
    }
    if (base.isEmpty()) {
        return flavours;
    }
    return base + QLatin1Char('\n') + flavours;
}

struct TicketLinesEntry
{
    LinhaPos line;
    double quantity = 0;
    qint64 totalCents = 0;
    QStringList details;
    QSet<QString> seen; // the details already folded in, so a long ticket is not quadratic
};

void ticketLinesFold(TicketLinesEntry &entry, const LinhaPos &line)
{
    const QString detail = ticketLinesCleanDetail(ticketLinesFlavorText(line));
    // Compared as one whole text, so an option repeated in the same words is shown once while the
    // first-seen order is kept.
    if (!detail.isEmpty() && !entry.seen.contains(detail)) {
        entry.details.append(detail);
        entry.seen.insert(detail);
    }
}

} // namespace

QList<LinhaPos> ordenarLinhasPorNumero(const QList<LinhaPos> &lines)
{
    // Lines of one number without readable document numbers are incomparable, so the order is
    // not strict: a merge sort keeps their input order and stays n log n.
    return stableMergeSort(lines, ticketLinesComesBefore);
}

QList<LinhaUI> agruparLinhas(const QList<LinhaPos> &lines)
{
    QList<TicketLinesEntry> entries;
    QHash<QString, qsizetype> byNumber;
    // Index of the newest entry, -1 before the first. Indexes are kept rather than references
    // because appending to entries may move them.
    qsizetype last = -1;
    for (const LinhaPos &line : lines) {
        const QString number = line.numeroLinha.trimmed();
        if (!number.isEmpty() && byNumber.contains(number)) {
            ticketLinesFold(entries[byNumber.value(number)], line);
            continue;
        }
        // A price that does not read counts as 0 here. With no entry yet, such a line opens its
        // own.
        if (number.isEmpty() && last >= 0 && PosNumbers::parseMoney(line.valor) == 0
            && PosNumbers::parseMoney(line.valorLinhaTotal) == 0) {
            ticketLinesFold(entries[last], line);
            continue;
        }
        TicketLinesEntry entry;
        entry.line = line;
        entry.quantity = PosNumbers::parseMoney(line.quantidade);
        entry.totalCents = PosNumbers::moneyCents(line.valorLinhaTotal);
        // The description is not added, since LinhaUI carries it separately. Marking the flavours
        // as seen keeps a later option with the same text from repeating them.
        const QString flavours = ticketLinesCleanDetail(line.flavours);
        if (!flavours.isEmpty()) {
            entry.details.append(flavours);
            entry.seen.insert(flavours);
        }
        entries.append(entry);
        last = entries.size() - 1;
        if (!number.isEmpty()) {
            byNumber.insert(number, last);
        }
    }

    QList<LinhaUI> out;
    for (const TicketLinesEntry &entry : entries) {
        // Filtered here and not in the first loop, so options of a zero-quantity line fold into
        // that line and vanish with it instead of joining the line before. A quantity that does
        // not read is 0 and is dropped too.
        if (!(entry.quantity > 0)) {
            continue;
        }
        out.append(LinhaUI{entry.line.referencia, entry.line.descricao, PosNumbers::formatQtd(entry.quantity),
                           PosNumbers::formatCents(entry.totalCents), entry.details.join(QLatin1Char('\n'))});
    }
    return out;
}

bool linhaContaParaParcial(const LinhaPos &line)
{
    // One non-zero price is enough: quantity "1", unit value "0,00" and total "2,50" count.
    // Negative prices count as well, but a quantity of 0 or less does not.
    return PosNumbers::parseMoney(line.quantidade) > 0
           && (PosNumbers::parseMoney(line.valor) != 0 || PosNumbers::parseMoney(line.valorLinhaTotal) != 0);
}
