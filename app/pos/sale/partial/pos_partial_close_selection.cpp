/*
 * Holds which ticket lines are being closed in part and how much of each, and works out the money
 * on both sides of the split. The constructor filters the ticket once; from then on an index means
 * a place among the eligible lines. Chosen quantities are stored by key rather than by index, and
 * the sums are worked out afresh from them on every call, so there are no cached totals to keep in
 * step.
 */
#include "pos/sale/partial/pos_partial_close_selection.h"

#include "pos/models/pos_numbers.h"
#include "pos/models/ticket_lines.h"

#include <algorithm>

PosPartialCloseSelection::PosPartialCloseSelection(const QList<LinhaPos> &lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (linhaContaParaParcial(lines.at(i))) {
            m_eligible.append(lines.at(i));
            m_positions.append(i);
        }
    }
}

QString PosPartialCloseSelection::key(int index) const
{
    const LinhaPos &line = m_eligible.at(index);
    const QString documentLine = line.numeroLinhaDocumento.trimmed();
    if (!documentLine.isEmpty()) {
        return documentLine;
    }
    const QString number = line.numeroLinha.trimmed();
    if (!number.isEmpty()) {
        return number;
    }
    // The three texts go in through one arg() call, so a "%3" inside a description is not taken
    // for a placeholder.
    return QStringLiteral("#%1|%2|%3|%4").arg(m_positions.at(index)).arg(line.referencia, line.descricao, line.valor);
}

double PosPartialCloseSelection::chosen(int index) const
{
    // Lines with the same key read one stored quantity, so it is capped for each line: with 2
    // stored, a line of 3 reads 2 and a line of 1 reads 1.
    return std::min(m_chosen.value(key(index), 0.0), lineQuantity(index));
}

double PosPartialCloseSelection::lineQuantity(int index) const
{
    return PosNumbers::parseMoney(m_eligible.at(index).quantidade);
}

void PosPartialCloseSelection::change(int index, double delta)
{
    if (index < 0 || index >= m_eligible.size()) {
        return;
    }
    const QString k = key(index);
    const double next = std::clamp(chosen(index) + delta, 0.0, lineQuantity(index));
    if (next > 0) {
        m_chosen.insert(k, next);
    } else {
        // Dropping the entry at zero keeps the hash to positive quantities; a missing key reads as
        // 0.
        m_chosen.remove(k);
    }
}

QList<PosPartialCloseLine> PosPartialCloseSelection::selectedLines() const
{
    QList<PosPartialCloseLine> out;
    for (int i = 0; i < m_eligible.size(); ++i) {
        const double quantity = chosen(i);
        if (quantity > 0) {
            out.append(PosPartialCloseLine::fromLinha(m_eligible.at(i), quantity));
        }
    }
    return out;
}

double PosPartialCloseSelection::chosenQuantity() const
{
    double sum = 0;
    for (const PosPartialCloseLine &line : selectedLines()) {
        sum += line.quantity;
    }
    return sum;
}

double PosPartialCloseSelection::totalQuantity() const
{
    double sum = 0;
    for (int i = 0; i < m_eligible.size(); ++i) {
        sum += lineQuantity(i);
    }
    return sum;
}

bool PosPartialCloseSelection::canContinue() const
{
    const double chosenSum = chosenQuantity();
    // The margin absorbs rounding in the sums of doubles. On a ticket of 3 units, choosing 3 fails
    // against 2.999999 and choosing 1 passes.
    return chosenSum > 0.000001 && chosenSum < totalQuantity() - 0.000001;
}

qint64 PosPartialCloseSelection::lineSelectedCents(const PosPartialCloseLine &line)
{
    // The negated comparison also sends NaN to 0.
    if (!(line.ticketQuantity > 0)) {
        return 0;
    }
    return line.chosenCents();
}

qint64 PosPartialCloseSelection::chosenCents() const
{
    qint64 sum = 0;
    for (const PosPartialCloseLine &line : selectedLines()) {
        sum += lineSelectedCents(line);
    }
    return sum;
}

qint64 PosPartialCloseSelection::remainingCents() const
{
    // What stays open owes its line less the part taken, as the back end keeps it: of
    // 2 × 1,13 at 10 % (2,03), 1,01 stays when one unit is closed for 1,02.
    qint64 cents = 0;
    for (int i = 0; i < m_eligible.size(); ++i) {
        const double chosenHere = chosen(i);
        const qint64 whole = PosNumbers::moneyCents(m_eligible.at(i).valorLinhaTotal);
        if (chosenHere <= 0) {
            cents += whole;
            continue;
        }
        // A line chosen in full adds nothing to what remains. The margin stops a rounding remnant
        // in the quantity from counting as an open part.
        if (lineQuantity(i) - chosenHere > 0.000001) {
            cents += whole - lineSelectedCents(PosPartialCloseLine::fromLinha(m_eligible.at(i), chosenHere));
        }
    }
    return std::max<qint64>(0, cents);
}
