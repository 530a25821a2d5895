/*
 * Maps a tab number to a set of columns and renders rows through them for a table view. columnsOf
 * gives each column a label and the row keys that may hold its value; show installs that set
 * before handing the rows to the base model. From then on headerData and cell both index the same
 * m_columns, so a header and its values can't drift apart. A tab without a column set yields an
 * empty table.
 */
#include "entities/pos/pos_entity_tab_model.h"

#include "entities/entity_form_tabs.h"

#include <QFont>

QList<PosEntityTabModel::Column> PosEntityTabModel::columnsOf(int tab)
{
    auto keys = [](std::initializer_list<const char *> names) {
        QStringList out;
        for (const char *name : names) {
            out.append(QString::fromUtf8(name));
        }
        return out;
    };
    switch (tab) {
    case 1:
    case 2:
    case 3: {
        // The office editor's tables of these tabs are the same.
        QList<Column> out;
        for (const TableColumn &column : EntityFormTabs::columns(tab)) {
            out.append({column.label, column.keys});
        }
        return out;
    }
    case 8:
        return {{QStringLiteral("Referência"), keys({"Referencia", "Referência"})},
                {QStringLiteral("Descrição"), keys({"Descricao", "Nome"})},
                {QStringLiteral("Preço"), keys({"Preco", "Preço"})},
                {QStringLiteral("Data"), keys({"Data"})}};
    case 9:
        return {{QStringLiteral("Morada"), keys({"Morada"})}, {QStringLiteral("X"), keys({"X"})},
                {QStringLiteral("Y"), keys({"Y"})}};
    default:
        return {};
    }
}

PosEntityTabModel::PosEntityTabModel(QObject *parent)
    : RecordTableModel<Row>(parent)
{
}

// Until replaceAll runs, the old rows stand under the new columns, which works because cell finds
// values by key and not by position.
void PosEntityTabModel::show(int tab, Rows rows)
{
    beginResetModel();
    m_columns = columnsOf(tab);
    endResetModel();
    replaceAll(std::move(rows));
}

QVariant PosEntityTabModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) {
        return RecordTableModel<Row>::headerData(section, orientation, role);
    }
    // The tooltip holds the whole caption a narrow column may cut.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        const QString &label = m_columns.at(section).label;
        // Calling an empty std::function throws, so the plain label stands in until setCaption has
        // been given one.
        return m_caption ? m_caption(label) : label;
    }
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

QVariant PosEntityTabModel::cell(const Row &row, int column, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    return row.firstNonBlank(m_columns.at(column).keys).trimmed();
}
