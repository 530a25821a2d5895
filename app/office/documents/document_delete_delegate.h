#pragma once

#include "platform/app_export.h"

#include <QStyledItemDelegate>

#include <functional>

// Draws the documents list's delete column as a text button and reports its clicks; the
// button of a row is greyed out, and takes no click, while `enabled` says no for it.
class APP_EXPORT DocumentDeleteDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    DocumentDeleteDelegate(std::function<bool(const QModelIndex &)> enabled, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

Q_SIGNALS:
    void clicked(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    std::function<bool(const QModelIndex &)> m_enabled;
};
