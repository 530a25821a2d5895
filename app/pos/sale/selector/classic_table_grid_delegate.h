#pragma once

#include <QStyledItemDelegate>

// Paints a table of the selector as a rounded button: orange when it has an open ticket,
// grey otherwise, the number above its second line.
class ClassicTableGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QSize cellSize() { return {104, 78}; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
