/*
 * Paints two buttons straight into a table cell and turns mouse releases on them into signals.
 * What a cell shows is asked afresh from the cellOf callback on each paint, click and tooltip, so
 * the delegate stores no row state. Painting, hit testing and tooltips share statusRect() and
 * printRect(), which keeps the drawn buttons and their active areas together. The only state kept
 * here is the spinner's timer and angle.
 */
#include "office/finance/account/account_actions_delegate.h"

#include "core/numbers/office_number.h"
#include "office/finance/finance_row_actions.h"
#include "office/finance/finance_row_rules.h"
#include "platform/ui/kivo_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
bool accountCellHasButtons(const AccountActionCell &cell)
{
    return OfficeNumber::isPositiveDocumentNumber(cell.row.value(QStringLiteral("Documento")));
}

// A line whose Sistema flag is set is never printable, even when no print is running.
bool accountPrintEnabled(const AccountActionCell &cell)
{
    return cell.printOpen && !cell.busy && !financeFlag(cell.row.value(QStringLiteral("Sistema")));
}
} // namespace

AccountActionsDelegate::AccountActionsDelegate(CellOf cellOf, QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_cellOf(std::move(cellOf))
    , m_view(view)
{
    m_turn.setInterval(80);
    // At 30 degrees every 80 ms, a full turn takes 12 steps, or about one second. The whole
    // viewport is repainted because the delegate does not know which row is busy.
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        m_view->viewport()->update();
    });
}

QRect AccountActionsDelegate::printRect(const QRect &cell)
{
    const int side = FinanceRowActions::buttonSide;
    // QRect::right() is left + width - 1, hence the + 1. With a side of 30, a cell from x 0 to 99
    // gets its button at 70 to 99, flush with the right edge.
    return QRect(cell.right() + 1 - side, cell.center().y() - side / 2, side, side);
}

QRect AccountActionsDelegate::statusRect(const QRect &cell)
{
    return printRect(cell).translated(-(FinanceRowActions::buttonSide + KivoStyle::spaceXs), 0);
}

AccountActionsDelegate::Hit AccountActionsDelegate::hitAt(const QModelIndex &index, const QRect &cell,
                                                          const QPoint &pos) const
{
    const AccountActionCell state = m_cellOf(index);
    if (!accountCellHasButtons(state)) {
        return Hit::none;
    }
    if (statusRect(cell).contains(pos)) {
        return Hit::status;
    }
    // A disabled or spinning PDF button gives Hit::none, so a click on it is treated like one on
    // the empty part of the cell.
    if (printRect(cell).contains(pos) && accountPrintEnabled(state)) {
        return Hit::print;
    }
    return Hit::none;
}

void AccountActionsDelegate::setSpinning(bool on)
{
    // Starting a running QTimer again restarts its interval, so repeated calls could hold back the
    // next step.
    if (on && !m_turn.isActive()) {
        m_turn.start();
    } else if (!on) {
        m_turn.stop();
    }
    // Repaints on stopping too, so that the last ring drawn does not linger.
    m_view->viewport()->update();
}

void AccountActionsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // initStyleOption() fills in the model's text. It is cleared so that the style draws only the
    // background and selection under the buttons.
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const AccountActionCell cell = m_cellOf(index);
    // Leaves before painter->save(), so save and restore stay paired.
    if (!accountCellHasButtons(cell)) {
        return;
    }
    const int image = FinanceRowActions::imageSide;
    const auto centred = [image](const QRect &button) {
        return QRect(button.center().x() - image / 2, button.center().y() - image / 2, image, image);
    };
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    FinanceRowActions::statusIcon(cell.row).paint(painter, centred(statusRect(option.rect)));
    const QRect print = printRect(option.rect);
    if (cell.busy) {
        const QRectF ring(print.center().x() - 9, print.center().y() - 9, 18, 18);
        painter->setPen(QPen(KivoStyle::primary(), 2.5, Qt::SolidLine, Qt::RoundCap));
        // drawArc() counts in sixteenths of a degree, anticlockwise when positive. The negated
        // start makes the ring turn clockwise, and the span of 270 degrees leaves a quarter open.
        painter->drawArc(ring, -m_angle * 16, 270 * 16);
    } else {
        const QIcon::Mode mode = accountPrintEnabled(cell) ? QIcon::Normal : QIcon::Disabled;
        FinanceRowActions::pdfIcon(cell.row).paint(painter, centred(print), Qt::AlignCenter, mode);
    }
    painter->restore();
}

bool AccountActionsDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                         const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            switch (hitAt(index, option.rect, mouse->position().toPoint())) {
            case Hit::status:
                Q_EMIT statusClicked(index);
                // Returning true marks the release as handled, so the base delegate does not see
                // it.
                return true;
            case Hit::print:
                Q_EMIT printClicked(index);
                return true;
            case Hit::none:
                break;
            }
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool AccountActionsDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                       const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        const AccountActionCell cell = m_cellOf(index);
        if (accountCellHasButtons(cell)) {
            // Tests the rectangles instead of hitAt(), so that a disabled or spinning PDF button
            // still explains itself.
            if (statusRect(option.rect).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), QStringLiteral("Ver estado / anular"), view);
                return true;
            }
            if (printRect(option.rect).contains(event->pos())) {
                QToolTip::showText(event->globalPos(), FinanceRowActions::pdfToolTip(cell.row), view);
                return true;
            }
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
