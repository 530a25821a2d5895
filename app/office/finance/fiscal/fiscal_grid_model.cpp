/*
 * Turns fiscal document rows into table cells and passes ticks back without storing them. The
 * model borrows the caller's selection list: a click on a check box reaches setData(), which calls
 * onTicked; the owner changes its list and calls setSelection(), whose dataChanged makes the table
 * read the cells again. flags() decides from the busy flag and the row's document whether a row
 * can be ticked or printed, and setData() follows that answer.
 */
#include "office/finance/fiscal/fiscal_grid_model.h"

#include "office/finance/fiscal/fiscal_rows.h"
#include "platform/ui/kivo_style.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>

namespace {
// Covers the columns whose text is a plain field of the row. The others give an empty name; cell()
// returns for them before it gets here.
QString fiscalGridField(int column)
{
    switch (column) {
    case FiscalGridModel::numberColumn:
        return QStringLiteral("Numero_Documento");
    case FiscalGridModel::nameColumn:
        return QStringLiteral("Nome");
    case FiscalGridModel::stateColumn:
        return QStringLiteral("Descricao");
    case FiscalGridModel::registeredColumn:
        return QStringLiteral("Data_Registo");
    case FiscalGridModel::sentColumn:
        return QStringLiteral("Data_Envio");
    case FiscalGridModel::atcudColumn:
        return QStringLiteral("Nfe");
    default:
        return {};
    }
}
} // namespace

FiscalGridModel::FiscalGridModel(Translate translate, QObject *parent)
    : RecordTableModel<Row>(parent)
    , m_t(std::move(translate))
{
}

void FiscalGridModel::setSelection(const QStringList *selection, bool busy)
{
    // The list is borrowed, not copied, so it must outlive the model's use of it. Changes made to
    // it later show up after the next touchAll().
    m_selection = selection;
    m_busy = busy;
    touchAll();
}

void FiscalGridModel::touchAll()
{
    // With no rows, rowCount() - 1 would be -1 and the bottom right index would be invalid.
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount_ - 1));
    }
}

Qt::ItemFlags FiscalGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // A row is open when nothing is running and it has a document number; without a number there
    // is no key to tick or print by.
    const bool open = !m_busy && !fiscalDocument(recordAt(index.row())).isEmpty();
    switch (index.column()) {
    case checkColumn:
        // A closed row keeps its check box but loses ItemIsEnabled, so it is drawn greyed and does
        // not react.
        return open ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable;
    case printColumn:
        return open ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    default:
        return Qt::ItemIsEnabled;
    }
}

QVariant FiscalGridModel::cell(const Row &record, int column, int role) const
{
    const QString document = fiscalDocument(record);
    // The pointer is null until the first setSelection(), and blank documents never count as
    // ticked.
    const bool ticked = m_selection && !document.isEmpty() && m_selection->contains(document);
    if (role == Qt::BackgroundRole) {
        // The background is answered before the columns are told apart, so a ticked row is tinted
        // across its whole width.
        return ticked ? QVariant(QApplication::palette().color(QPalette::Highlight).lighter(170)) : QVariant();
    }
    switch (column) {
    case checkColumn:
        return role == Qt::CheckStateRole ? QVariant(ticked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case printColumn:
        if (role == Qt::DecorationRole) {
            return QIcon(QStringLiteral(":/assets/icons/print.svg"));
        }
        return role == Qt::ToolTipRole ? QVariant(m_t(QStringLiteral("Imprimir"))) : QVariant();
    case errorColumn:
        if (role == Qt::DisplayRole) {
            return m_t(fiscalRejected(record) ? QStringLiteral("Sim") : QStringLiteral("Não"));
        }
        if (role == Qt::ForegroundRole && fiscalRejected(record)) {
            return KivoStyle::error();
        }
        // The tooltip reads "Erro_", a different field from the two that fiscalRejected() looks
        // at.
        return role == Qt::ToolTipRole ? QVariant(record.value(QStringLiteral("Erro_"))) : QVariant();
    case mailColumn:
        return role == Qt::DecorationRole && fiscalMailMarked(record)
                   ? QVariant(QIcon(QStringLiteral(":/assets/icons/mail.svg")))
                   : QVariant();
    default:
        break;
    }
    const QString field = fiscalGridField(column);
    if (role == Qt::DisplayRole) {
        return record.value(field);
    }
    // The range relies on the order of the enum: number, name, state and the two dates repeat
    // their text as a tooltip, for when the cell cuts it short.
    if (role == Qt::ToolTipRole && column >= numberColumn && column <= sentColumn) {
        return record.value(field);
    }
    return {};
}

bool FiscalGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != checkColumn || role != Qt::CheckStateRole ||
        !(flags(index) & Qt::ItemIsEnabled) || !onTicked) {
        return false;
    }
    // Nothing is stored here and no dataChanged is sent; the new tick shows once the owner calls
    // setSelection(). A partly checked value counts as unticked.
    onTicked(fiscalDocument(recordAt(index.row())), value.toInt() == Qt::Checked);
    return true;
}

QVariant FiscalGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case printColumn:
        return m_t(QStringLiteral("Imprimir"));
    case numberColumn:
        return m_t(QStringLiteral("Documento"));
    case nameColumn:
        return m_t(QStringLiteral("Nome"));
    case stateColumn:
        return m_t(QStringLiteral("Estado"));
    case registeredColumn:
        return m_t(QStringLiteral("Data Registo"));
    case sentColumn:
        return m_t(QStringLiteral("Data Envio"));
    case errorColumn:
        return m_t(QStringLiteral("Erro"));
    default:
        // The check, mail and ATCUD columns have a blank title.
        return QString();
    }
}
