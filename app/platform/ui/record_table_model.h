/*
 * Keeps a list of records behind Qt's table model interface and leaves the columns and cell
 * contents to the subclass. Changes to the list happen between the begin and end calls that keep
 * attached views in step, and data() checks an index before it hands that row's record to cell().
 */
#pragma once

#include <QAbstractTableModel>
#include <QList>

// A table over immutable records: one row per record, cells answered by the subclass.
// A new search replaces every record; a next page appends. Models never call services.
template <typename Record>
class RecordTableModel : public QAbstractTableModel
{
public:
    explicit RecordTableModel(QObject *parent = nullptr)
        : QAbstractTableModel(parent)
    {
    }

    void replaceAll(QList<Record> records)
    {
        beginResetModel();
        m_records = std::move(records);
        endResetModel();
    }

    void appendPage(QList<Record> records)
    {
        // An empty page would announce a last row before the first, a range beginInsertRows() does
        // not accept.
        if (records.isEmpty()) {
            return;
        }
        const int first = int(m_records.size());
        // The last row is inclusive: with 50 rows held and 20 arriving, it announces 50 to 69.
        beginInsertRows(QModelIndex(), first, first + int(records.size()) - 1);
        m_records.append(std::move(records));
        endInsertRows();
    }

    const Record &recordAt(int row) const { return m_records.at(row); }
    const QList<Record> &records() const { return m_records; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A valid parent is a cell, and the cells of a table have no children.
        return parent.isValid() ? 0 : int(m_records.size());
    }

    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : columns();
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
            return {};
        }
        return cell(m_records.at(index.row()), index.column(), role);
    }

protected:
    virtual int columns() const = 0;
    virtual QVariant cell(const Record &record, int column, int role) const = 0;

private:
    QList<Record> m_records;
};
