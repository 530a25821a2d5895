#pragma once

#include "platform/app_export.h"
#include "pos/sale/partial/pos_partial_close_selection.h"

#include <QAbstractListModel>

// The lines offered for a partial close, one row each, with the quantity chosen of each.
class APP_EXPORT PosPartialCloseLineModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        ReferenceRole = Qt::UserRole + 1,
        LineTotalRole,
        DetailsRole,
        ChosenRole,       // double
        QuantityRole,     // double: the line's own quantity
    };

    explicit PosPartialCloseLineModel(const QList<LinhaPos> &lines, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const PosPartialCloseSelection &selection() const { return m_selection; }
    // Lines sharing a key change together, so every row is refreshed.
    void change(int row, double delta);

    // Whole numbers bare, others with three decimals and a decimal comma.
    static QString quantityText(double value);

Q_SIGNALS:
    void selectionChanged();

private:
    PosPartialCloseSelection m_selection;
};
