/*
 * Declares a flat list model that serves ticket lines and a highlight state, kept apart so that
 * either can change without the other.
 */
#pragma once

#include "platform/app_export.h"
#include "pos/sale/classic_ticket_line.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

// The lines of the ticket panel; every row of the highlighted reference lights up.
class APP_EXPORT ClassicTicketLineModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { ReferenceRole = Qt::UserRole, DetailRole, QuantityRole, TotalRole, HighlightRole };

    explicit ClassicTicketLineModel(QObject *parent = nullptr);

    void replaceAll(QList<ClassicTicketLine> lines);
    void setHighlighted(std::optional<QString> reference);
    // The row must lie between 0 and rowCount() - 1; unlike isHighlighted(), this does not test
    // it.
    const ClassicTicketLine &lineAt(int row) const { return m_lines.at(row); }
    bool isHighlighted(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<ClassicTicketLine> m_lines;
    // Without a value nothing is highlighted.
    std::optional<QString> m_highlighted;
};
