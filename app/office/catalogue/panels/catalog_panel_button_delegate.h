#pragma once

#include "platform/app_export.h"

#include <QStringList>
#include <QStyledItemDelegate>

// Draws the row buttons of an article panel's table side by side in one cell and reports a
// click on one of them by its index; all of them are off while the panel is busy.
class APP_EXPORT CatalogPanelButtonDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CatalogPanelButtonDelegate(QObject *parent = nullptr);

    void setButtons(QStringList buttons) { m_buttons = std::move(buttons); }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    // The button under `point` in a cell of `cell`, or -1.
    int buttonAt(const QRect &cell, const QPoint &point, const QFontMetrics &metrics) const;

Q_SIGNALS:
    void clicked(int row, int button);

private:
    QList<QRect> buttonRects(const QRect &cell, const QFontMetrics &metrics) const;

    QStringList m_buttons;
    bool m_enabled = true;
};
