#pragma once

#include "platform/app_export.h"

#include <QStyledItemDelegate>

// A dense list entry of the search-and-pick dialog: title over subtitle, and with
// confirmation a radio mark that is set on the selected row, which is highlighted.
class APP_EXPORT SearchPickRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    SearchPickRowDelegate(bool withRadio, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool m_withRadio = false;
};
