#include "pos/history/pos_history_list_model.h"

#include "pos/models/pos_numbers.h"

PosHistoryListModel::PosHistoryListModel(QObject *parent)
    : RecordTableModel<PosHistoryDocument>(parent)
{
}

QString PosHistoryListModel::headline(const PosHistoryDocument &document, const PosHistoryDocument::Words &words)
{
    const QString date = document.date.trimmed();
    const QString number = document.displayNumber(words);
    return date.isEmpty() ? number : number + QLatin1Char(' ') + date;
}

QVariant PosHistoryListModel::cell(const PosHistoryDocument &document, int column, int role) const
{
    if (column != 0) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case HeadlineRole:
        return headline(document, m_words);
    case CustomerRole:
        return document.displayCustomer();
    case TotalRole:
        // The back end writes "1.89"; the cashier reads amounts one way everywhere: "1,89".
        // A total that does not read is shown as none, never as 0,00.
        if (const std::optional<qint64> total = PosNumbers::readCents(document.total)) {
            return PosNumbers::shownCents(*total);
        }
        return QStringLiteral("-");
    default:
        return {};
    }
}
