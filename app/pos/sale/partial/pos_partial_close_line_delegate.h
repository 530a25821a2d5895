#pragma once

#include "platform/app_export.h"

#include <QRect>
#include <QStyledItemDelegate>

class PosPartialCloseLineModel;

// Draws a line card (minus button, chosen quantity "de" line quantity, description,
// reference and total, details, plus button) and turns taps on the round buttons into
// quantity changes.
class APP_EXPORT PosPartialCloseLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int cardHeight = 86;
    static constexpr int spacing = 10;
    static constexpr int buttonSide = 38;

    PosPartialCloseLineDelegate(PosPartialCloseLineModel *model, QString ofText, QObject *parent = nullptr);

    // Where the buttons of the card drawn in `item` stand.
    static QRect minusRect(const QRect &item);
    static QRect plusRect(const QRect &item);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    static QRect cardRect(const QRect &item);

    PosPartialCloseLineModel *m_model;
    QString m_ofText;
};
