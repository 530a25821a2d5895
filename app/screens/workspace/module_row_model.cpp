/*
 * Presents the rows of a module as a table and sorts them. ModuleRowModel derives texts, alignment
 * and a sort value for each cell from its column definitions. ModuleRowSortModel sits on top as a
 * proxy: it reads the sort values of one column once, keeps them as prepared keys by source row,
 * and compares those. A change in the source drops the keys, and after an insertion or a reset a
 * queued sort builds them again.
 */
#include "screens/workspace/module_row_model.h"

#include "screens/workspace/office_record_rows.h"
#include "screens/workspace/workspace_modules.h"
#include "services/office_number.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QSize>

ModuleRowModel::ModuleRowModel(int module, QObject *parent)
    : RecordTableModel<Row>(parent)
    , m_module(module)
    , m_columns(module == WorkspaceModules::entities ? entityColumns() : moduleColumns(module))
{
}

QList<TableColumn> ModuleRowModel::entityColumns()
{
    // Taken by position, so the order of these key lists must match the five columns below. A
    // column without a width takes flex × 180 px: "Nome" with flex 3 is 540 px wide.
    const QList<QStringList> &keys = OfficeRecordRows::entityListKeys();
    return {TableColumn{QStringLiteral("Código"), keys[0], 96, 1, false},
            TableColumn{QStringLiteral("Nome"), keys[1], std::nullopt, 3, false},
            TableColumn{QStringLiteral("Contribuinte"), keys[2], std::nullopt, 1, false},
            TableColumn{QStringLiteral("Tipo"), keys[3], 80, 1, false},
            TableColumn{QStringLiteral("País"), keys[4], 70, 1, false}};
}

void ModuleRowModel::setDeleteText(const QString &text)
{
    m_deleteText = text;
    // Without a delete column or rows there is nothing to repaint, and the index of the last row
    // would be invalid.
    if (deleteColumn() >= 0 && rowCount() > 0) {
        Q_EMIT dataChanged(index(0, deleteColumn()), index(rowCount() - 1, deleteColumn()), {Qt::DisplayRole});
    }
}

ModuleRowModel::ModuleRowModel(int module, QList<TableColumn> columns, QObject *parent)
    : RecordTableModel<Row>(parent)
    , m_module(module)
    , m_columns(std::move(columns))
{
}

// Derives columns from the row itself, for results with no fixed set: each key except "Total"
// serves as both heading and only source of its column.
QList<TableColumn> ModuleRowModel::columnsOf(const Row &row)
{
    QList<TableColumn> out;
    for (const QString &key : row.keys()) {
        if (key != QLatin1String("Total")) {
            out.append(TableColumn{key, {key}, 160, 1, false});
        }
    }
    return out;
}

QVariant ModuleRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Handled before m_columns is consulted; this column has a header size but no heading.
    if (orientation == Qt::Horizontal && section == deleteColumn()) {
        return role == Qt::SizeHintRole ? QVariant(QSize(90, 40)) : QVariant();
    }
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) {
        return {};
    }
    const TableColumn &column = m_columns.at(section);
    switch (role) {
    case Qt::DisplayRole:
        return column.label;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (column.numeric ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::SizeHintRole:
        return QSize(column.pixelWidth(), 40);
    default:
        return {};
    }
}

// The column must be the delete column or lie within m_columns, since at() does not accept
// anything else.
QVariant ModuleRowModel::cell(const Row &row, int column, int role) const
{
    if (column == deleteColumn()) {
        return role == Qt::DisplayRole ? QVariant(m_deleteText) : QVariant();
    }
    const TableColumn &col = m_columns.at(column);
    const bool entities = m_module == WorkspaceModules::entities;
    switch (role) {
    case Qt::DisplayRole:
        return entities ? OfficeRecordRows::presentText(row, col.keys) : tableValue(row, col, m_module);
    case Qt::FontRole:
        // Index 1 is "Nome" in the set made by entityColumns().
        if (entities && column == 1) {
            QFont font;
            font.setWeight(QFont::DemiBold);
            return font;
        }
        return {};
    case Qt::ToolTipRole: {
        const QString text = entities ? OfficeRecordRows::presentText(row, col.keys) : tableValue(row, col, m_module);
        // An invalid value rather than an empty text means no tooltip.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (col.numeric ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::ForegroundRole:
        return QColor(0x2f, 0x3e, 0x4e);
    case SortRole: {
        const QString raw = firstText(row, col.keys);
        // A numeric column yields a double where the text reads as a number, and otherwise falls
        // through to the displayed text. One column can thus hold both types, which the proxy
        // tells apart by the type of the value.
        if (col.numeric) {
            if (const std::optional<double> value = OfficeNumber::sortValue(raw)) {
                return *value;
            }
        }
        return entities ? OfficeRecordRows::presentText(row, col.keys) : tableValue(row, col, m_module);
    }
    default:
        return {};
    }
}

ModuleRowSortModel::ModuleRowSortModel(QObject *parent)
    : QSortFilterProxyModel(parent)
    , m_collator(QLocale(QStringLiteral("pt_PT")))
{
    // Digits inside texts compare by value, so "A2" comes before "A10".
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    setSortRole(ModuleRowModel::SortRole);
    setDynamicSortFilter(false);
    // Not dynamic, yet (once the insertion is over) a page loaded later ("Carregar mais") or a new reply takes the chosen order.
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, [this] {
        // The connections to the former source are cut first; otherwise its changes would go on
        // dropping keys and sorting here.
        disconnect(m_sourceInserted);
        disconnect(m_sourceReset);
        for (const QMetaObject::Connection &change : std::as_const(m_sourceChanges)) {
            disconnect(change);
        }
        m_sourceChanges.clear();
        dropKeys();
        if (QAbstractItemModel *source = sourceModel()) {
            // Any change of the rows makes the keys stale; they are read again on the next sort.
            const auto drop = [this] { dropKeys(); };
            m_sourceChanges = {connect(source, &QAbstractItemModel::modelReset, this, drop),
                               connect(source, &QAbstractItemModel::rowsInserted, this, drop),
                               connect(source, &QAbstractItemModel::rowsRemoved, this, drop),
                               connect(source, &QAbstractItemModel::rowsMoved, this, drop),
                               connect(source, &QAbstractItemModel::dataChanged, this, drop),
                               connect(source, &QAbstractItemModel::layoutChanged, this, drop)};
            const auto resort = [this] {
                // A sort column of -1 means that no order is chosen.
                if (sortColumn() >= 0) {
                    sort(sortColumn(), sortOrder());
                }
            };
            // Queued, so the sort runs after the proxy has itself taken in the new rows, and after
            // the keys were dropped by the connections above.
            m_sourceInserted = connect(source, &QAbstractItemModel::rowsInserted, this, resort, Qt::QueuedConnection);
            m_sourceReset = connect(source, &QAbstractItemModel::modelReset, this, resort, Qt::QueuedConnection);
        }
    });
}

// Repeated calls for one column go ascending, descending, then column -1, which restores the
// source order. Another column starts at ascending.
void ModuleRowSortModel::cycleSort(int column)
{
    if (sortColumn() != column) {
        sort(column, Qt::AscendingOrder);
    } else if (sortOrder() == Qt::AscendingOrder) {
        sort(column, Qt::DescendingOrder);
    } else {
        sort(-1, Qt::AscendingOrder);
    }
}

void ModuleRowSortModel::dropKeys()
{
    m_keys.clear();
    // Matches no real column, so the next sort reads the keys anew.
    m_keysColumn = -1;
}

void ModuleRowSortModel::sort(int column, Qt::SortOrder order)
{
    QAbstractItemModel *source = sourceModel();
    // Keys are kept when only the direction changes. The column number is used on the source
    // unmapped, which relies on the proxy hiding no columns.
    if (source && column >= 0 && (column != m_keysColumn || m_keys.size() != size_t(source->rowCount()))) {
        dropKeys();
        const int rows = source->rowCount();
        m_keys.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            const QVariant value = source->index(r, column).data(sortRole());
            SortKey key;
            // Only a double counts as a number; a value of another type is compared as text.
            if (value.typeId() == QMetaType::Double) {
                key.isNumber = true;
                key.number = value.toDouble();
            } else {
                // The collation work is done once per row here instead of in each comparison.
                key.text = m_collator.sortKey(value.toString());
            }
            m_keys.push_back(std::move(key));
        }
        m_keysColumn = column;
    }
    // The keys are valid for this column only, so lessThan may use them just while the base class
    // sorts by it.
    m_sorting = column >= 0 && column == m_keysColumn;
    QSortFilterProxyModel::sort(column, order);
    m_sorting = false;
}

bool ModuleRowSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Qt passes source indexes here, so their rows address m_keys directly. Outside sort(), or for
    // a row with no key, the values are read from the model below.
    if (m_sorting && size_t(left.row()) < m_keys.size() && size_t(right.row()) < m_keys.size()) {
        const SortKey &a = m_keys[size_t(left.row())];
        const SortKey &b = m_keys[size_t(right.row())];
        if (a.isNumber && b.isNumber) {
            return a.number < b.number;
        }
        if (a.isNumber != b.isNumber) {
            return a.isNumber; // numbers before texts that do not read as numbers
        }
        // Both are texts at this point, and sort() fills the text of every key that is not a
        // number, so both can be dereferenced.
        const int order = a.text->compare(*b.text);
        return order != 0 ? order < 0 : left.row() < right.row();
    }
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    // The same rules as for the prepared keys; the two paths must stay in step, or the order would
    // depend on which one ran.
    const bool aNumber = a.typeId() == QMetaType::Double;
    const bool bNumber = b.typeId() == QMetaType::Double;
    if (aNumber && bNumber) {
        return a.toDouble() < b.toDouble();
    }
    if (aNumber != bNumber) {
        return aNumber;
    }
    const int order = m_collator.compare(a.toString(), b.toString());
    if (order != 0) {
        return order < 0;
    }
    return left.row() < right.row(); // equal keys keep the reply order
}
