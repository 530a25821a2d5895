/*
 * Feeds the ticket list from one list of lines and an optional highlighted reference. Replacing
 * the lines leaves the highlight alone, so it falls on whichever new rows carry that reference.
 * Both setters tell the view through signals which rows to ask for again.
 */
#include "pos/sale/classic_ticket_line_model.h"

ClassicTicketLineModel::ClassicTicketLineModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ClassicTicketLineModel::replaceAll(QList<ClassicTicketLine> lines)
{
    if (lines.size() == m_lines.size()) {
        // Same count: change in place so the view keeps its scroll position and rows.
        m_lines = std::move(lines);
        if (!m_lines.isEmpty()) {
            Q_EMIT dataChanged(index(0), index(int(m_lines.size()) - 1));
        }
        return;
    }
    // A different count changes the row numbers, so the view must drop its indexes.
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

void ClassicTicketLineModel::setHighlighted(std::optional<QString> reference)
{
    if (reference == m_highlighted) {
        return;
    }
    m_highlighted = std::move(reference);
    if (!m_lines.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(int(m_lines.size()) - 1), {HighlightRole});
    }
}

bool ClassicTicketLineModel::isHighlighted(int row) const
{
    // No highlighted reference matches no row, while an empty one matches lines without a
    // reference.
    return m_highlighted && row >= 0 && row < m_lines.size() && m_lines.at(row).reference == *m_highlighted;
}

int ClassicTicketLineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant ClassicTicketLineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size()) {
        return {};
    }
    const ClassicTicketLine &line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        // Row 0 with "Coffee" reads "1. Coffee". The description goes in last, so a "%1" inside it
        // stays as typed.
        return QStringLiteral("%1. %2").arg(index.row() + 1).arg(line.description);
    case ReferenceRole:
        return line.reference;
    case DetailRole:
        return line.detail;
    case QuantityRole:
        return line.quantity;
    case TotalRole:
        return line.totalCents;
    case HighlightRole:
        return isHighlighted(index.row());
    default:
        return {};
    }
}
