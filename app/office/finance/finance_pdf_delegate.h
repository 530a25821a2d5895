#pragma once

#include "platform/app_export.h"

#include <QStyledItemDelegate>
#include <QTimer>

#include <functional>

// What the PDF cell of a finance row shows.
enum class FinancePdfState {
    unavailable, // grey icon: the row cannot print
    printable,   // red icon
    printing,    // a small spinner: this row's print runs
};

// Draws the PDF cell of a finance grid. The spinner turns while any visible row prints.
class APP_EXPORT FinancePdfDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using StateOf = std::function<FinancePdfState(const QModelIndex &index)>;

    FinancePdfDelegate(StateOf stateOf, QAbstractItemView *view);

    FinancePdfState stateOf(const QModelIndex &index) const { return m_stateOf(index); }
    // Starts or stops the spinner's turning.
    void setSpinning(bool on);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    StateOf m_stateOf;
    QAbstractItemView *m_view = nullptr;
    QTimer m_turn;
    int m_angle = 0;
};
