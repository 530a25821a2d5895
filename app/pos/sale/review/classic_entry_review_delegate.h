#pragma once

#include <QStyledItemDelegate>

// One registered line: its quantity at the start, the description as title and the detail
// below it when there is one; a thin divider under each line.
class ClassicEntryReviewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
