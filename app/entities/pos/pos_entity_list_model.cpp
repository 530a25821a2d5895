/*
 * Lays out a found customer row as four cells: name, tax id, and two actions painted to look like
 * buttons. cell() picks its answer by role and then by column, drawing the texts from the row and
 * the captions from setActionTexts(). The header answers nothing for every role.
 */
#include "entities/pos/pos_entity_list_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace {
// The presence of the first key decides, not its content: a row holding a blank "Nome" gives a
// blank title even if "Descricao" is filled.
QString entityPresentOf(const Row &row, const QString &first, const QString &second)
{
    if (row.contains(first)) {
        return row.value(first);
    }
    return row.value(second);
}
} // namespace

PosEntityListModel::PosEntityListModel(QObject *parent)
    : RecordTableModel<Row>(parent)
{
}

// Only stores the captions and sends no change signal; cells show them the next time they are
// asked for.
void PosEntityListModel::setActionTexts(QString edit, QString select)
{
    m_edit = std::move(edit);
    m_select = std::move(select);
}

QString PosEntityListModel::title(const Row &row)
{
    return entityPresentOf(row, QStringLiteral("Nome"), QStringLiteral("Descricao"));
}

QString PosEntityListModel::subtitle(const Row &row)
{
    return entityPresentOf(row, QStringLiteral("Contribuinte"), QStringLiteral("VatNumber"));
}

QVariant PosEntityListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(section);
    Q_UNUSED(orientation);
    Q_UNUSED(role);
    return {};
}

QVariant PosEntityListModel::cell(const Row &row, int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case Name:
            return title(row);
        case TaxId:
            return subtitle(row);
        case Edit:
            return QStringLiteral("✎ ") + m_edit;
        case Select:
            return m_select;
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        // Relies on the order of the Column enum: Edit and Select come last and are centred, Name
        // and TaxId before them stay left.
        return column >= Edit ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignVCenter | Qt::AlignLeft);
    case Qt::FontRole:
        if (column == Name || column == Select) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        if (column == Select) {
            return QBrush(QColor(0x1e, 0x63, 0xb5));
        }
        if (column == Edit) {
            return QBrush(QColor(0xee, 0xf2, 0xf8));
        }
        return {};
    case Qt::ForegroundRole:
        if (column == Select) {
            return QBrush(Qt::white);
        }
        if (column == TaxId) {
            return QBrush(QColor(0x55, 0x55, 0x55));
        }
        return {};
    default:
        return {};
    }
}
