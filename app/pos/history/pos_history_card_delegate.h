#pragma once

#include "platform/app_export.h"

#include <QStyledItemDelegate>

// Draws one history card: a receipt icon, the headline in bold over the customer, and the
// total over a chevron on the right.
class APP_EXPORT PosHistoryCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int cardHeight = 68;
    static constexpr int spacing = 10;
    static constexpr int minimumCardWidth = 280;

    explicit PosHistoryCardDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
