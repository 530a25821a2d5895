#include "office/shell/module_row_model.h"

#include "core/numbers/office_number.h"
#include "office/shell/office_record_rows.h"
#include "office/shell/workspace_modules.h"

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
        if (entities && column == 1) {
            QFont font;
            font.setWeight(QFont::DemiBold);
            return font;
        }
        return {};
    case Qt::ToolTipRole: {
        const QString text = entities ? OfficeRecordRows::presentText(row, col.keys) : tableValue(row, col, m_module);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (col.numeric ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::ForegroundRole:
        return QColor(0x2f, 0x3e, 0x4e);
    case SortRole: {
        const QString raw = firstText(row, col.keys);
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
