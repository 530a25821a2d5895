#pragma once

#include "platform/app_export.h"

#include <QStyledItemDelegate>

// Paints one suggested recipient: the address in bold (elided), its source below, and a
// check mark when it is the address in the field, an envelope otherwise.
class APP_EXPORT PosEmailCandidateDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role {
        EmailRole = Qt::UserRole + 1,
        SourceRole,
        SelectedRole,
    };

    explicit PosEmailCandidateDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
