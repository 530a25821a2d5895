#pragma once

#include "platform/app_export.h"

#include <QAbstractItemDelegate>
#include <QFont>
#include <QList>
#include <QRect>

class QAbstractItemView;

// Paints a row of the payment page's lines as a row of labels would stand: the quantity in a
// fixed column, the description wrapped in what is left, then the "%" and the value, in the
// canvas's font at its scale.
class APP_EXPORT ClassicPaymentSummaryLineDelegate : public QAbstractItemDelegate
{
    Q_OBJECT
public:
    explicit ClassicPaymentSummaryLineDelegate(QAbstractItemView *view);

    // The rows' font at the canvas's present scale.
    QFont font() const;
    // Where the quantity, description, "%" and value of `index` stand in a row at `row`.
    QList<QRect> cellRects(const QRect &row, const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    int spacing() const;

    QAbstractItemView *m_view;
};
