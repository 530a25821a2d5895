#pragma once

#include "platform/app_export.h"

#include <QStyledItemDelegate>

// Draws the action cell of a sub-record table: one edit icon, or on the files tab an open and a
// delete icon side by side; reports which was pressed. No widget per row.
class APP_EXPORT EntityTabActionDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Action { edit, open, remove };

    explicit EntityTabActionDelegate(QObject *parent = nullptr);

    // True on the files tab: two icons.
    void setTwoActions(bool two) { m_two = two; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

Q_SIGNALS:
    void pressed(const QModelIndex &index, EntityTabActionDelegate::Action action);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    bool m_two = false;
};
