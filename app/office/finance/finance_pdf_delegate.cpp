/*
 * Paints the PDF cell of an item view as a page icon or a turning arc, and gives it a tooltip. The
 * row's state is not stored here: painting and tooltips ask the `stateOf` callback each time. A
 * timer advances one angle shared by all cells, so their arcs turn in step. The owner has to call
 * setSpinning() when printing starts and ends, as painting never starts the timer.
 */
#include "office/finance/finance_pdf_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {
// Draws a 20 by 26 page with a cut corner in the middle of the cell, whatever the cell's size. It
// changes pen, brush and font without restoring them, so the caller must save and restore the
// painter.
void drawPdfIcon(QPainter *painter, const QRect &cell, const QColor &color)
{
    const QRectF page(cell.center().x() - 10, cell.center().y() - 13, 20, 26);
    QPainterPath outline;
    outline.moveTo(page.topLeft());
    outline.lineTo(page.right() - 6, page.top());
    outline.lineTo(page.right(), page.top() + 6);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();
    painter->setPen(QPen(color, 1.6));
    painter->setBrush(Qt::white);
    painter->drawPath(outline);
    // The band sticks out 3 pixels on either side of the page: 20 + 6 = 26 wide.
    const QRectF band(page.left() - 3, page.center().y() - 1, page.width() + 6, 10);
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawRoundedRect(band, 2, 2);
    QFont font = painter->font();
    font.setPixelSize(7);
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(band, Qt::AlignCenter, QStringLiteral("PDF"));
}
} // namespace

FinancePdfDelegate::FinancePdfDelegate(StateOf stateOf, QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_stateOf(std::move(stateOf))
    , m_view(view)
{
    // At 30 degrees per tick a full turn takes 12 ticks, 12 × 80 = 960 ms.
    m_turn.setInterval(80);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        m_view->viewport()->update();
    });
}

void FinancePdfDelegate::setSpinning(bool on)
{
    // Starting an active timer would restart its interval, so repeated calls with true leave it
    // running.
    if (on && !m_turn.isActive()) {
        m_turn.start();
    } else if (!on) {
        m_turn.stop();
    }
    // Needed after a stop as well: no further tick comes to replace the last arc with an icon.
    m_view->viewport()->update();
}

void FinancePdfDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The style still draws background and selection, but the model's text would show beneath the
    // icon.
    background.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (m_stateOf(index)) {
    case FinancePdfState::printing: {
        const QRectF ring(option.rect.center().x() - 9, option.rect.center().y() - 9, 18, 18);
        painter->setPen(QPen(QColor(0xd3, 0x2f, 0x2f), 2.5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, counter-clockwise. The negative start makes
        // the arc turn clockwise, and 270 degrees leave a quarter open; at angle 30 it starts at
        // -480 and spans 4320.
        painter->drawArc(ring, -m_angle * 16, 270 * 16);
        break;
    }
    case FinancePdfState::printable:
        drawPdfIcon(painter, option.rect, QColor(0xd3, 0x2f, 0x2f));
        break;
    case FinancePdfState::unavailable:
        drawPdfIcon(painter, option.rect, QColor(0xa7, 0xb0, 0xb5));
        break;
    }
    painter->restore();
}

bool FinancePdfDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                   const QModelIndex &index)
{
    if (event->type() == QEvent::ToolTip && index.isValid()) {
        // A row being printed counts as printable here and keeps the "Ver PDF" tip.
        const bool printable = m_stateOf(index) != FinancePdfState::unavailable;
        QToolTip::showText(event->globalPos(), printable ? QStringLiteral("Ver PDF") : QStringLiteral("PDF indisponível"),
                           view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
