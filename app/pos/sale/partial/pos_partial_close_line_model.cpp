/*
 * Presents the partial-close selection to the list view as a flat list and passes quantity changes
 * back into it. Row numbers are the selection's own indexes into its eligible lines, so data() and
 * change() hand them on unmapped. change() updates the selection before it signals, so whoever
 * listens reads the new quantities.
 */
#include "pos/sale/partial/pos_partial_close_line_model.h"

#include "pos/models/pos_numbers.h"

#include <cmath>

PosPartialCloseLineModel::PosPartialCloseLineModel(const QList<LinhaPos> &lines, QObject *parent)
    : QAbstractListModel(parent)
    , m_selection(lines)
{
}

int PosPartialCloseLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_selection.eligible().size());
}

QVariant PosPartialCloseLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const int row = index.row();
    const LinhaPos &line = m_selection.eligible().at(row);
    switch (role) {
    case Qt::DisplayRole:
        return line.descricao;
    case ReferenceRole:
        return line.referencia;
    case LineTotalRole:
        return PosNumbers::shownCents(PosNumbers::moneyCents(line.valorLinhaTotal)); // "1,60", as on the sale screen
    case DetailsRole:
        return line.flavours;
    case ChosenRole:
        return m_selection.chosen(row);
    case QuantityRole:
        return m_selection.lineQuantity(row);
    default:
        return {};
    }
}

void PosPartialCloseLineModel::change(int row, double delta)
{
    if (row < 0 || row >= rowCount()) {
        return;
    }
    m_selection.change(row, delta);
    // The row check above guarantees at least one row, so both ends of this range are valid
    // indexes.
    Q_EMIT dataChanged(index(0), index(rowCount() - 1), {ChosenRole});
    Q_EMIT selectionChanged();
}

QString PosPartialCloseLineModel::quantityText(double value)
{
    // 2.0 gives "2", while 1.5 goes on to the formatting below and gives "1,500".
    if (value == std::floor(value)) {
        return QString::number(qint64(value));
    }
    return QString::number(value, 'f', 3).replace(QLatin1Char('.'), QLatin1Char(','));
}
