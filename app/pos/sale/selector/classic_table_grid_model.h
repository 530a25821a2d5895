#pragma once

#include "platform/app_export.h"
#include "pos/sale/selector/classic_terminal_selector_data.h"

#include <QAbstractListModel>
#include <QMap>
#include <QSet>
#include <QStringList>

// The tables of the selector in list order, each with what its button shows.
class APP_EXPORT ClassicTableGridModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role
    {
        TableRole = Qt::UserRole, // the table number as chosen
        SecondLineRole,           // total, "Livre" or empty when the open tickets are unknown
        OpenRole,                 // bool: the table has an open ticket or a close kept unanswered
        KeptCloseRole             // bool: a close of the table was sent and is kept unanswered
    };

    ClassicTableGridModel(QString freeText, QString tableText, QObject *parent = nullptr);

    // `statusesKnown` false: the open-ticket read failed, so no table is called free.
    void setTables(QStringList tables, QMap<QString, ClassicTableStatus> statuses, bool statusesKnown);
    // Tables whose close is kept unanswered on this till: drawn occupied, never "Livre", with
    // `text` as their second line, so the next cashier is warned before opening one.
    void setKeptCloses(QSet<QString> tables, QString text);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    static QString padded(const QString &table);

private:
    QString secondLine(const QString &table) const;

    QString m_freeText;
    QString m_tableText;
    QStringList m_tables;
    QMap<QString, ClassicTableStatus> m_statuses;
    bool m_statusesKnown = true;
    QSet<QString> m_keptCloses;
    QString m_keptText;
};
