/*
 * Presents a flat source model in a chosen row order without moving the source's rows. A sort
 * reads one key per row, sorts the row numbers by those keys and installs the result through
 * setOrder(), which also rebuilds the reverse table; the index mapping then goes through these two
 * tables, and empty tables mean the source's own order. The source's signals are passed on in
 * proxy rows, and each handler first brings the tables and cached keys in line with the change.
 * Where rows arrive, leave or move, a queued sort restores the chosen order afterwards.
 */
#include "office/shell/module_row_sort_model.h"

#include "office/shell/module_row_model.h"

#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <numeric>

ModuleRowSortModel::ModuleRowSortModel(QObject *parent)
    : QAbstractProxyModel(parent)
    , m_collator(QLocale(QStringLiteral("pt_PT")))
    , m_sortRole(ModuleRowModel::SortRole)
{
    // Numeric mode puts "Item 2" before "Item 10". Both settings are made before any key is read,
    // since keys built under different settings do not compare.
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

void ModuleRowSortModel::setSortRole(int role)
{
    if (role != m_sortRole) {
        m_sortRole = role;
        // The cached keys hold values of the old role. The rows stay where they are until the next
        // sort.
        dropKeys();
    }
}

void ModuleRowSortModel::cycleSort(int column)
{
    if (sortColumn() != column) {
        sort(column, Qt::AscendingOrder);
    } else if (sortOrder() == Qt::AscendingOrder) {
        sort(column, Qt::DescendingOrder);
    } else {
        // This clears the sort column, so a further click on the same header starts again with
        // ascending.
        sort(-1, Qt::AscendingOrder);
    }
}

void ModuleRowSortModel::dropKeys()
{
    m_keys.clear();
    m_keysColumn = -1;
}

void ModuleRowSortModel::readKeys(int column)
{
    QAbstractItemModel *source = sourceModel();
    const int rows = source->rowCount();
    // The row count alone cannot tell changed rows from unchanged ones, so the handlers that see
    // rows, cells or columns change must call dropKeys().
    if (column == m_keysColumn && m_keys.size() == size_t(rows)) {
        return;
    }
    dropKeys();
    m_keys.resize(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        const QVariant value = source->index(r, column).data(m_sortRole);
        SortKey &key = m_keys[size_t(r)];
        // Only a double counts as a number here; a value of any other type, an integer included,
        // is compared as text.
        if (value.typeId() == QMetaType::Double) {
            key.isNumber = true;
            key.number = value.toDouble();
        } else {
            key.text = m_collator.sortKey(value.toString());
        }
    }
    m_keysColumn = column;
}

bool ModuleRowSortModel::keyLess(int left, int right) const
{
    const SortKey &a = m_keys[size_t(left)];
    const SortKey &b = m_keys[size_t(right)];
    if (a.isNumber != b.isNumber) {
        return a.isNumber;
    }
    if (a.isNumber) {
        return a.number < b.number;
    }
    // readKeys() fills the text key of every row that is not a number, so both are set here.
    return a.text->compare(*b.text) < 0;
}

void ModuleRowSortModel::sort(int column, Qt::SortOrder order)
{
    QAbstractItemModel *source = sourceModel();
    if (!source || column < 0 || column >= source->columnCount()) {
        m_sortColumn = -1;
        // A negative column keeps the order passed in; a column past the end, or a missing source,
        // falls back to ascending.
        m_sortOrder = column < 0 ? order : Qt::AscendingOrder;
        setOrder({});
        return;
    }
    // Recorded even when the source has no rows yet, so that the sort queued after a load knows
    // what to apply.
    m_sortColumn = column;
    m_sortOrder = order;
    readKeys(column);
    std::vector<int> rows(m_keys.size());
    std::iota(rows.begin(), rows.end(), 0);
    // Stable both ways: equal keys stay in reply order, descending too.
    if (order == Qt::AscendingOrder) {
        std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) { return keyLess(a, b); });
    } else {
        // Swapping the arguments differs from reversing an ascending result: keys 5, 7, 5 in rows
        // 0 to 2 give 1, 0, 2, where a reversal would give 1, 2, 0.
        std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) { return keyLess(b, a); });
    }
    setOrder(std::move(rows));
}

void ModuleRowSortModel::rebuildRanks()
{
    // Inverts the order: m_order {2, 0, 1} gives m_rank {1, 2, 0}. Call it after every change of
    // m_order that leaves it filled, or the two mappings disagree.
    m_rank.assign(m_order.size(), 0);
    for (size_t p = 0; p < m_order.size(); ++p) {
        m_rank[size_t(m_order[p])] = int(p);
    }
}

void ModuleRowSortModel::setOrder(std::vector<int> order)
{
    // Already in reply order, so views are spared a layout change.
    if (order.empty() && m_order.empty()) {
        return;
    }
    // Announced before the persistent indexes are listed, because views may create some in answer
    // to this signal.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Persistent indexes hold proxy rows, so their source rows have to be read while the old order
    // still stands.
    QList<int> sources;
    sources.reserve(before.size());
    for (const QModelIndex &index : before) {
        sources.append(sourceRow(index.row()));
    }
    m_order = std::move(order);
    rebuildRanks();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        after.append(index(proxyRow(sources[i]), before[i].column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ModuleRowSortModel::sourceRow(int proxyRow) const
{
    // Rows past the order only exist while the source is between a change and its signal.
    return size_t(proxyRow) < m_order.size() ? m_order[size_t(proxyRow)] : proxyRow;
}

int ModuleRowSortModel::proxyRow(int sourceRow) const
{
    return size_t(sourceRow) < m_rank.size() ? m_rank[size_t(sourceRow)] : sourceRow;
}

void ModuleRowSortModel::resortLater()
{
    // Once the insertion or reset is over, the new rows take the chosen order.
    QTimer::singleShot(0, this, [this] {
        if (m_sortColumn >= 0) {
            sort(m_sortColumn, m_sortOrder);
        }
    });
}

void ModuleRowSortModel::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections)) {
        disconnect(connection);
    }
    m_sourceConnections.clear();
    // The sort column and direction are left alone, so the queued sort below applies them to the
    // new source as well.
    QAbstractProxyModel::setSourceModel(source);
    m_order.clear();
    m_rank.clear();
    dropKeys();
    if (source) {
        connectSource(source);
    }
    endResetModel();
    resortLater();
}

void ModuleRowSortModel::connectSource(QAbstractItemModel *source)
{
    using M = QAbstractItemModel;
    auto &c = m_sourceConnections;
    c.append(connect(source, &M::modelAboutToBeReset, this, [this] { beginResetModel(); }));
    c.append(connect(source, &M::modelReset, this, [this] {
        // The old tables speak of rows that are gone; they must be empty before endResetModel()
        // makes views read again.
        m_order.clear();
        m_rank.clear();
        dropKeys();
        endResetModel();
        resortLater();
    }));
    c.append(connect(source, &M::rowsAboutToBeInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (parent.isValid()) {
            return;
        }
        // Sorted, new rows first show at the end; the queued sort then gives them their place.
        const int at = m_order.empty() ? first : int(m_order.size());
        // With 50 sorted rows, ten rows inserted at source row 0 are announced as proxy rows 50 to
        // 59.
        beginInsertRows({}, at, at + last - first);
    }));
    c.append(connect(source, &M::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (parent.isValid()) {
            return;
        }
        dropKeys();
        if (!m_order.empty()) {
            const int count = last - first + 1;
            // Source rows at or after the insertion have moved down. With m_order {2, 0, 1} and
            // one row inserted at 1, the shift gives {3, 0, 2} and the new row makes it {3, 0, 2,
            // 1}. This has to be finished before endInsertRows(), when views start reading the new
            // rows.
            for (int &row : m_order) {
                if (row >= first) {
                    row += count;
                }
            }
            for (int row = first; row <= last; ++row) {
                m_order.push_back(row);
            }
            rebuildRanks();
        }
        endInsertRows();
        resortLater();
    }));
    c.append(connect(source, &M::rowsAboutToBeRemoved, this, [this](const QModelIndex &parent, int first, int last) {
        if (parent.isValid()) {
            return;
        }
        // Removed rows may be spread over the sorted order: back to the reply order first.
        setOrder({});
        // Proxy and source rows are now the same numbers, so the source's range can be announced
        // as it is.
        beginRemoveRows({}, first, last);
    }));
    c.append(connect(source, &M::rowsRemoved, this, [this](const QModelIndex &parent) {
        if (parent.isValid()) {
            return;
        }
        dropKeys();
        endRemoveRows();
        // Going back to the reply order left the sort column set, so the remaining rows are sorted
        // again.
        resortLater();
    }));
    const auto layoutAboutToChange = [this] {
        Q_EMIT layoutAboutToBeChanged();
        m_layoutProxy = persistentIndexList();
        m_layoutSource.clear();
        for (const QModelIndex &index : std::as_const(m_layoutProxy)) {
            // The source moves its own persistent indexes through the change, so these still point
            // at the right rows afterwards. Both lists keep the same sequence, one source index
            // for each proxy index.
            m_layoutSource.append(QPersistentModelIndex(mapToSource(index)));
        }
    };
    const auto layoutChangedDone = [this] {
        m_order.clear();
        m_rank.clear();
        dropKeys();
        QModelIndexList after;
        for (const QPersistentModelIndex &source : std::as_const(m_layoutSource)) {
            // With the tables cleared, this gives the row's new source position. A row the source
            // has dropped yields an invalid index, which invalidates the proxy's persistent index
            // too.
            after.append(mapFromSource(source));
        }
        changePersistentIndexList(m_layoutProxy, after);
        m_layoutProxy.clear();
        m_layoutSource.clear();
        Q_EMIT layoutChanged();
        resortLater();
    };
    c.append(connect(source, &M::layoutAboutToBeChanged, this, layoutAboutToChange));
    c.append(connect(source, &M::layoutChanged, this, layoutChangedDone));
    c.append(connect(source, &M::rowsAboutToBeMoved, this, layoutAboutToChange));
    c.append(connect(source, &M::rowsMoved, this, layoutChangedDone));
    c.append(connect(source, &M::dataChanged, this,
                     [this](const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) {
                         dropKeys();
                         if (!topLeft.isValid() || !bottomRight.isValid()) {
                             return;
                         }
                         int top = proxyRow(topLeft.row());
                         int bottom = top;
                         // Neighbouring source rows may lie far apart here, so the smallest range
                         // that holds them all is announced. With m_rank {1, 2, 0}, a change of
                         // source rows 1 to 2 touches proxy rows 2 and 0 and is announced as 0 to
                         // 2.
                         for (int row = topLeft.row() + 1; row <= bottomRight.row(); ++row) {
                             top = std::min(top, proxyRow(row));
                             bottom = std::max(bottom, proxyRow(row));
                         }
                         Q_EMIT dataChanged(index(top, topLeft.column()), index(bottom, bottomRight.column()), roles);
                     }));
    c.append(connect(source, &M::headerDataChanged, this, [this](Qt::Orientation orientation, int first, int last) {
        if (orientation == Qt::Horizontal) {
            Q_EMIT headerDataChanged(orientation, first, last);
        } else if (rowCount() > 0) {
            // A range of source rows need not be one range in the sorted order, so all row headers
            // are announced.
            Q_EMIT headerDataChanged(orientation, 0, rowCount() - 1);
        }
    }));
    // Columns keep their numbers: their changes pass through as they come.
    c.append(connect(source, &M::columnsAboutToBeInserted, this,
                     [this](const QModelIndex &parent, int first, int last) {
                         if (!parent.isValid()) {
                             beginInsertColumns({}, first, last);
                         }
                     }));
    c.append(connect(source, &M::columnsInserted, this, [this](const QModelIndex &parent) {
        if (!parent.isValid()) {
            // Keys are cached under a column number, which may now stand for another column.
            dropKeys();
            endInsertColumns();
        }
    }));
    c.append(connect(source, &M::columnsAboutToBeRemoved, this,
                     [this](const QModelIndex &parent, int first, int last) {
                         if (!parent.isValid()) {
                             beginRemoveColumns({}, first, last);
                         }
                     }));
    c.append(connect(source, &M::columnsRemoved, this, [this](const QModelIndex &parent) {
        if (!parent.isValid()) {
            dropKeys();
            // The source has already lost its columns here. If the sort column's number no longer
            // exists, it is forgotten, while the rows keep their present order until the next
            // sort.
            if (m_sortColumn >= sourceModel()->columnCount()) {
                m_sortColumn = -1;
            }
            endRemoveColumns();
        }
    }));
    // A column move is passed on as a full reset, so views drop their indexes and read everything
    // again.
    c.append(connect(source, &M::columnsAboutToBeMoved, this, [this] { beginResetModel(); }));
    c.append(connect(source, &M::columnsMoved, this, [this] {
        m_order.clear();
        m_rank.clear();
        dropKeys();
        endResetModel();
        resortLater();
    }));
}

QModelIndex ModuleRowSortModel::mapToSource(const QModelIndex &proxyIndex) const
{
    // An index of another model is refused, as its row would mean nothing in this order.
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.model() != this) {
        return {};
    }
    return sourceModel()->index(sourceRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex ModuleRowSortModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel() || sourceIndex.parent().isValid()) {
        return {};
    }
    return index(proxyRow(sourceIndex.row()), sourceIndex.column());
}

QModelIndex ModuleRowSortModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex() checks the bounds through rowCount() and columnCount(), which are 0 under a valid
    // parent, so no cell has children.
    return hasIndex(row, column, parent) ? createIndex(row, column) : QModelIndex();
}

QModelIndex ModuleRowSortModel::parent(const QModelIndex &) const
{
    return {};
}

int ModuleRowSortModel::rowCount(const QModelIndex &parent) const
{
    // Counted from the source and not from m_order, which is empty in reply order.
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->rowCount();
}

int ModuleRowSortModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}
