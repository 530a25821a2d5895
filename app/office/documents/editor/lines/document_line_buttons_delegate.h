#pragma once

#include "platform/app_export.h"

#include <QStyledItemDelegate>

#include <functional>

// Draws the lines table's last column as a pencil (edit) and a bin (delete), without a widget
// per cell, and reports which was clicked. Both are greyed out and ignore clicks while
// `enabled` says no.
class APP_EXPORT DocumentLineButtonsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Button { none, edit, remove };

    DocumentLineButtonsDelegate(std::function<bool()> enabled, QString deleteTooltip, QObject *parent = nullptr);

    // Which button lies under `point` in a cell drawn at `cell`.
    static Button buttonAt(const QRect &cell, const QPoint &point);
    static QRect buttonRect(const QRect &cell, Button button);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void editClicked(int row);
    void deleteClicked(int row);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    std::function<bool()> m_enabled;
    QString m_deleteTooltip;
};
