#pragma once

#include <QStyledItemDelegate>

// One stored address: the address in bold, "<Address> <code>" below it in the till's
// language when there is a code,
// a map pin at the end and a thin line under it. The code is under Qt::UserRole.
class ClassicDeliveryAddressDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
