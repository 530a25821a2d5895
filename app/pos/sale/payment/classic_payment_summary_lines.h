#pragma once

#include "platform/app_export.h"
#include "pos/models/linha_pos.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The ticket's lines as the payment page's summary shows them: one row per line, its texts
// worked out once, so a long ticket costs its visible rows only.
class APP_EXPORT ClassicPaymentSummaryLines : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        QuantityRole = Qt::UserRole + 1,
        DescriptionRole,
        DiscountRole,
        ValueRole,
    };

    explicit ClassicPaymentSummaryLines(QObject *parent = nullptr);

    // Rows made again only when `lines` read otherwise than what is shown.
    void setLines(const QList<LinhaPos> &lines);
    // The row's texts: quantity, description, "%", value.
    QStringList cells(int row) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Row
    {
        QString quantity;
        QString description;
        QString discount;
        QString value;
    };
    static Row rowOf(const LinhaPos &line);

    QList<LinhaPos> m_lines;
    QList<Row> m_rows;
};
