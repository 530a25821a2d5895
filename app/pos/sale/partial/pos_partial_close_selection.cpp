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
    return QStringLiteral("#%1|%2|%3|%4").arg(m_positions.at(index)).arg(line.referencia, line.descricao, line.valor);
}

double PosPartialCloseSelection::chosen(int index) const
{
    return std::min(m_chosen.value(key(index), 0.0), lineQuantity(index));
}

double PosPartialCloseSelection::lineQuantity(int index) const
{
    return PosPartialCloseLine::parseMoney(m_eligible.at(index).quantidade);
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
    return chosenSum > 0.000001 && chosenSum < totalQuantity() - 0.000001;
}

double PosPartialCloseSelection::lineSelectedTotal(const PosPartialCloseLine &line)
{
    if (!(line.ticketQuantity > 0)) {
        return 0;
    }
    return double(line.chosenCents()) / 100.0;
}

double PosPartialCloseSelection::chosenTotal() const
{
    double sum = 0;
    for (const PosPartialCloseLine &line : selectedLines()) {
        sum += lineSelectedTotal(line);
    }
    return sum;
}

double PosPartialCloseSelection::remaining() const
{
    // What stays open is charged as a part of its line of its own, as the back end keeps it:
    // 1 of 2 × 1,13 at 10 % stays 1,02, not the line's 2,03 less the 1,02 chosen.
    qint64 cents = 0;
    for (int i = 0; i < m_eligible.size(); ++i) {
        const double chosenHere = chosen(i);
        if (chosenHere <= 0) {
            cents += PosNumbers::moneyCents(m_eligible.at(i).valorLinhaTotal);
            continue;
        }
        const double left = lineQuantity(i) - chosenHere;
        if (left > 0.000001) {
            cents += PosPartialCloseLine::fromLinha(m_eligible.at(i), left).chosenCents();
        }
    }
    return std::max(0.0, double(cents) / 100.0);
}
