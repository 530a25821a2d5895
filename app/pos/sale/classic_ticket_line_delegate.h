#pragma once

#include "platform/app_export.h"

#include <QStyledItemDelegate>

// Paints one ticket line: number, description and grey detail at the left; quantity and
// amount at the right; a light background when its reference is highlighted.
class APP_EXPORT ClassicTicketLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr double minimumRowHeight = 18.0;
    static constexpr double quantityWidth = 35.0;
    static constexpr double amountWidth = 63.0;

    explicit ClassicTicketLineDelegate(QWidget *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QWidget *m_view;
};
