#pragma once

#include "platform/app_export.h"
#include "platform/data/row.h"

#include <QStyledItemDelegate>
#include <QTimer>

#include <functional>

// What the actions cell of one current-account line shows.
struct AccountActionCell
{
    Row row;
    bool busy = false;      // this line's document is being printed
    bool printOpen = false; // no print runs, so this one may start
};

// Draws the "Estado / imprimir" cell of the current account as the finance row actions look
// (state button, PDF button or its spinner) without a widget per row, and tells which of its
// buttons a click hit. Lines without a positive document get an empty cell.
class APP_EXPORT AccountActionsDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using CellOf = std::function<AccountActionCell(const QModelIndex &index)>;
    enum class Hit { none, status, print };

    AccountActionsDelegate(CellOf cellOf, QAbstractItemView *view);

    // Which button of the cell at `cell` holds `pos`; a disabled PDF button is no hit.
    Hit hitAt(const QModelIndex &index, const QRect &cell, const QPoint &pos) const;
    static QRect statusRect(const QRect &cell);
    static QRect printRect(const QRect &cell);
    // Starts or stops the spinner's turning.
    void setSpinning(bool on);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void statusClicked(const QModelIndex &index);
    void printClicked(const QModelIndex &index);

private:
    CellOf m_cellOf;
    QAbstractItemView *m_view = nullptr;
    QTimer m_turn;
    int m_angle = 0;
};
