/*
 * Shows records in a table whose columns depend on a tab number. show() chooses the columns and
 * then passes the rows to replaceAll(). Each column pairs a fixed heading with the record keys
 * that may hold its value, and cell() looks the value up through those keys.
 */
#include "pos/screen/entities/pos_entity_tab_model.h"

#include <QFont>

// Key order matters, as cell() passes the list on unchanged: in tab 2 the "#" column names
// Codigo_Morada before Morada. A tab number without a case gets no columns.
QList<PosEntityTabModel::Column> PosEntityTabModel::columnsOf(int tab)
{
    auto keys = [](std::initializer_list<const char *> names) {
        QStringList out;
        for (const char *name : names) {
            // Some keys have accents, such as "Observação"; read as Latin-1, each accented letter
            // would become two characters and the key would not match.
            out.append(QString::fromUtf8(name));
        }
        return out;
    };
    switch (tab) {
    case 1:
        return {{QStringLiteral("Nome contacto"), keys({"Nome", "Nome_Contacto", "Contacto"})},
                {QStringLiteral("Observações"), keys({"Observacoes", "Observação"})},
                {QStringLiteral("Data"), keys({"Data"})}};
    case 2:
        return {{QStringLiteral("#"), keys({"Codigo_Morada", "Morada"})},
                {QStringLiteral("Morada"), keys({"Morada1", "Morada"})},
                {QStringLiteral("N.º"), keys({"Numero", "N"})},
                {QStringLiteral("Morada 2"), keys({"Morada2"})},
                {QStringLiteral("Localidade"), keys({"Localidade"})},
                {QStringLiteral("País"), keys({"Pais_Descricao", "Pais"})},
                {QStringLiteral("Cód. Postal"), keys({"Codigo_Postal"})},
                {QStringLiteral("Descrição Postal"), keys({"Descricao_Postal"})},
                {QStringLiteral("Correspondência"), keys({"Correspondencia"})}};
    case 3:
        return {{QStringLiteral("Marca e Modelo"), keys({"Marca_Modelo", "Marca", "Modelo"})},
                {QStringLiteral("Observações"), keys({"Observacoes"})},
                {QStringLiteral("Data"), keys({"Data"})}};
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

void PosEntityTabModel::show(int tab, Rows rows)
{
    // The number and meaning of the columns change together, so views are told to start over. The
    // rows follow once the new columns are in place.
    beginResetModel();
    m_columns = columnsOf(tab);
    endResetModel();
    replaceAll(std::move(rows));
}

QVariant PosEntityTabModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections outside the current columns are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) {
        return RecordTableModel<Row>::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        return m_columns.at(section).label;
    }
    if (role == Qt::FontRole) {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    return {};
}

// The tooltip repeats the cell text, so a value cut off by a narrow column can still be read. The
// column must lie within m_columns, as it is not checked here.
QVariant PosEntityTabModel::cell(const Row &row, int column, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    return row.firstNonBlank(m_columns.at(column).keys).trimmed();
}
