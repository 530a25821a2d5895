/*
 * Presents history documents as a list with one column, where cell() answers separate roles for
 * headline, customer and total.
 */
#include "pos/screen/historico/pos_history_list_model.h"

PosHistoryListModel::PosHistoryListModel(QObject *parent)
    : RecordTableModel<PosHistoryDocument>(parent)
{
}

// "FT 12" with a date gives the number, a space and the date; a blank date gives "FT 12" without a
// trailing space.
QString PosHistoryListModel::headline(const PosHistoryDocument &document)
{
    const QString date = document.date.trimmed();
    return date.isEmpty() ? document.displayNumber() : document.displayNumber() + QLatin1Char(' ') + date;
}

QVariant PosHistoryListModel::cell(const PosHistoryDocument &document, int column, int role) const
{
    if (column != 0) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case HeadlineRole:
        return headline(document);
    case CustomerRole:
        return document.displayCustomer();
    case TotalRole:
        // A blank total shows as "-", so it cannot be mistaken for zero.
        return document.total.trimmed().isEmpty() ? QStringLiteral("-") : document.total.trimmed();
    default:
        return {};
    }
}
