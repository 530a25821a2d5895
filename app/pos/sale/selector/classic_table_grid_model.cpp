/*
 * Lists the tables in the order given and combines two sources about them: the statuses from
 * setTables() and the kept closes from setKeptCloses(). Either can be replaced without the other,
 * and each replacement resets the model. Both are looked up by the table text as given, never by
 * the padded number. secondLine() ranks the sources and serves the visible and the accessible text
 * alike.
 */
#include "pos/sale/selector/classic_table_grid_model.h"

#include <utility>

ClassicTableGridModel::ClassicTableGridModel(QString freeText, QString tableText, QObject *parent)
    : QAbstractListModel(parent)
    , m_freeText(std::move(freeText))
    , m_tableText(std::move(tableText))
{
}

void ClassicTableGridModel::setTables(QStringList tables, QMap<QString, ClassicTableStatus> statuses,
                                      bool statusesKnown)
{
    beginResetModel();
    m_tables = std::move(tables);
    m_statuses = std::move(statuses);
    m_statusesKnown = statusesKnown;
    endResetModel();
}

void ClassicTableGridModel::setKeptCloses(QSet<QString> tables, QString text)
{
    beginResetModel();
    m_keptCloses = std::move(tables);
    m_keptText = std::move(text);
    endResetModel();
}

int ClassicTableGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tables.size());
}

QString ClassicTableGridModel::padded(const QString &table)
{
    // "7" becomes "07"; "12" and "123" stay as they are, since longer text is not cut.
    return table.rightJustified(2, QLatin1Char('0'));
}

QString ClassicTableGridModel::secondLine(const QString &table) const
{
    // Comes before the status, so a kept close hides the total of a table that also has an open
    // ticket.
    if (m_keptCloses.contains(table)) {
        return m_keptText;
    }
    const auto status = m_statuses.constFind(table);
    if (status != m_statuses.cend()) {
        // An open ticket is drawn as occupied, so it never reads "free", even at a zero total.
        return classicTableTotalText(status->totalCents);
    }
    // Without known statuses a missing entry proves nothing, so the line stays blank instead of
    // claiming that the table is free.
    if (status == m_statuses.cend() && !m_statusesKnown) {
        return {};
    }
    return m_freeText;
}

QVariant ClassicTableGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tables.size()) {
        return {};
    }
    const QString &table = m_tables.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return padded(table);
    case TableRole:
        return table;
    case SecondLineRole:
        return secondLine(table);
    case OpenRole:
        // A kept close counts as open even when the statuses do not list the table.
        return m_statuses.contains(table) || m_keptCloses.contains(table);
    case KeptCloseRole:
        return m_keptCloses.contains(table);
    case Qt::AccessibleTextRole: {
        const QString second = secondLine(table);
        // A free table "7" reads as the table text, "07", a comma and the free text; the comma is
        // left out when the second line is empty.
        return m_tableText + QLatin1Char(' ') + padded(table) + (second.isEmpty() ? QString() : QStringLiteral(", ") + second);
    }
    default:
        return {};
    }
}
