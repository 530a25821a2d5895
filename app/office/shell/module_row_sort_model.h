#pragma once

#include "platform/app_export.h"

#include <QAbstractProxyModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QList>
#include <QPersistentModelIndex>

#include <optional>
#include <vector>

// Sorts what is loaded of a flat table, pages loaded later included: numbers by value, text by
// the collator, numbers before texts that do not read as numbers, equal keys in reply order
// both ways. A third click on the same header gives the reply order back.
//
// The order is one permutation of the source rows, sorted on each row's key of the column;
// the keys are read once per loaded reply, so sorting the same column again (the other way, or
// after the reply order) reads no cell. Not dynamic: a row changed in place keeps its place
// until the next sort, while a page loaded later or a new reply takes the chosen order.
class APP_EXPORT ModuleRowSortModel final : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit ModuleRowSortModel(QObject *parent = nullptr);

    int sortRole() const { return m_sortRole; }
    void setSortRole(int role);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Ascending, then descending, then unsorted.
    void cycleSort(int column);
    // A negative column gives the reply order back.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void setSourceModel(QAbstractItemModel *source) override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

private:
    struct SortKey
    {
        bool isNumber = false;
        double number = 0;
        std::optional<QCollatorSortKey> text; // only for a text
    };
    bool keyLess(int left, int right) const;
    void readKeys(int column);
    void dropKeys();
    int sourceRow(int proxyRow) const;
    int proxyRow(int sourceRow) const;
    // Replaces the order under a layout change that keeps every view's persistent index on its row.
    void setOrder(std::vector<int> order);
    void rebuildRanks();
    void connectSource(QAbstractItemModel *source);
    void resortLater();

    QCollator m_collator;
    int m_sortRole = Qt::UserRole;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<int> m_order; // proxy row -> source row; empty for the reply order
    std::vector<int> m_rank;  // source row -> proxy row, alongside m_order
    std::vector<SortKey> m_keys; // by source row, for m_keysColumn; dropped when the rows change
    int m_keysColumn = -1;
    // Across a source layout change or move: the proxy's persistent indexes and their sources.
    QModelIndexList m_layoutProxy;
    QList<QPersistentModelIndex> m_layoutSource;
    QList<QMetaObject::Connection> m_sourceConnections;
};
