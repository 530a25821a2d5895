/*
 * Turns ticket lines into ready-made texts and serves them as a flat, read-only list. setLines()
 * builds every row through rowOf() inside a model reset, and data() and cells() then only read
 * m_rows. m_lines keeps the source lines so that an unchanged ticket can be recognised.
 */
#include "pos/sale/payment/classic_payment_summary_lines.h"

#include "pos/models/pos_numbers.h"

#include <cmath>

ClassicPaymentSummaryLines::ClassicPaymentSummaryLines(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ClassicPaymentSummaryLines::setLines(const QList<LinhaPos> &lines)
{
    // Skipping equal lines spares the views a reset, and with it a new layout.
    if (lines == m_lines && m_rows.size() == lines.size()) {
        return;
    }
    beginResetModel();
    m_lines = lines;
    m_rows.clear();
    m_rows.reserve(lines.size());
    for (const LinhaPos &line : lines) {
        m_rows.append(rowOf(line));
    }
    endResetModel();
}

ClassicPaymentSummaryLines::Row ClassicPaymentSummaryLines::rowOf(const LinhaPos &line)
{
    Row out;
    out.quantity = PosNumbers::formatQuantity(PosNumbers::parseMoney(line.quantidade));
    out.description = line.descricao.trimmed();
    // The line's own discount as it was typed, as the paper prints it: the general one has its
    // own row. Worked out from the amounts (rounded to the cent) only when the back end states
    // no percentage at all.
    const double gross = PosNumbers::parseMoney(line.quantidade) * double(PosNumbers::moneyCents(line.valor));
    const qint64 total = PosNumbers::moneyCents(line.valorLinhaTotal);
    // Once either discount field is filled, only the line's own one is shown, even if that leaves
    // the cell empty.
    const bool statedApart = !line.descontoLinha.trimmed().isEmpty() || !line.descontoGeral.trimmed().isEmpty();
    out.discount = statedApart ? PosNumbers::chargedDiscount(line.descontoLinha, QString()) : line.desconto.trimmed();
    if (!statedApart && out.discount.isEmpty() && std::isfinite(gross) && gross > 0
        && std::llround(gross) - total > 1) {
        // Rounded to one decimal: a gross of 1000 and a total of 900 give 10.
        out.discount = PosNumbers::formatQuantity(std::round((1 - double(total) / gross) * 1000) / 10);
    }
    out.value = PosNumbers::shownCents(total);
    return out;
}

QStringList ClassicPaymentSummaryLines::cells(int row) const
{
    if (row < 0 || row >= m_rows.size()) {
        return {};
    }
    const Row &shown = m_rows.at(row);
    return {shown.quantity, shown.description, shown.discount, shown.value};
}

int ClassicPaymentSummaryLines::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ClassicPaymentSummaryLines::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) {
        return {};
    }
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case DescriptionRole:
        return row.description;
    case QuantityRole:
        return row.quantity;
    case DiscountRole:
        return row.discount;
    case ValueRole:
        return row.value;
    default:
        return {};
    }
}
