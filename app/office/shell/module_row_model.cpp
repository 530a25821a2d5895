/*
 * Answers a table's questions about a module's rows: headers and widths come from the table
 * columns, cell texts from the module. The delete column sits one past the table columns, so both
 * headerData() and cell() deal with it before they look a column up. SortRole gives a sorting
 * proxy a value to compare instead of the shown text where a number can be read.
 */
#include "office/shell/module_row_model.h"

#include "core/numbers/office_number.h"
#include "office/shell/office_module.h"

#include <QColor>
#include <QFont>
#include <QLocale>
#include <QSize>

ModuleRowModel::ModuleRowModel(const OfficeModule &module, QObject *parent)
    : ModuleRowModel(module, module.columns(), parent)
{
}

void ModuleRowModel::setDeleteText(const QString &text)
{
    m_deleteText = text;
    // Without rows there is no last row to name in the signal; the text is kept and shown once
    // rows arrive.
    if (deleteColumn() >= 0 && rowCount() > 0) {
        Q_EMIT dataChanged(index(0, deleteColumn()), index(rowCount() - 1, deleteColumn()), {Qt::DisplayRole});
    }
}

ModuleRowModel::ModuleRowModel(const OfficeModule &module, QList<TableColumn> columns, QObject *parent)
    : RecordTableModel<Row>(parent)
    , m_module(&module)
    , m_columns(std::move(columns))
    , m_deletes(module.description().hasDeleteColumn)
{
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
    // Must come before the lookup below: this column's number equals m_columns.size(), which at()
    // does not accept.
    if (column == deleteColumn()) {
        return role == Qt::DisplayRole ? QVariant(m_deleteText) : QVariant();
    }
    const TableColumn &col = m_columns.at(column);
    switch (role) {
    case Qt::DisplayRole:
        return m_module->cell(row, col);
    case Qt::FontRole:
        // An emphasised column number that matches no column simply leaves every cell in the
        // default font.
        if (column == m_module->description().emphasisedColumn) {
            QFont font;
            font.setWeight(QFont::DemiBold);
            return font;
        }
        return {};
    case Qt::ToolTipRole: {
        const QString text = m_module->cell(row, col);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (col.numeric ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::ForegroundRole:
        return QColor(0x2f, 0x3e, 0x4e);
    case SortRole: {
        const QString raw = firstText(row, col.keys);
        // A numeric cell that reads as a number answers with a double, which is how the sort model
        // tells numbers from texts; one that does not falls back to its shown text.
        if (col.numeric) {
            if (const std::optional<double> value = OfficeNumber::sortValue(raw)) {
                return *value;
            }
        }
        return m_module->cell(row, col);
    }
    default:
        return {};
    }
}
