/*
 * Measures and draws a summary row as four cells side by side. cellRects() divides the row's
 * width, and both sizeHint() and paint() go through it, so the description wraps when drawn at the
 * width it was measured for. Font and quantity column are worked out from the view on each call,
 * which means a change of scale shows up in the row heights only after the view lays its rows out
 * again.
 */
#include "pos/sale/payment/classic_payment_summary_line_delegate.h"

#include "pos/controls/classic/classic_canvas.h"
#include "pos/sale/payment/classic_payment_look.h"
#include "pos/sale/payment/classic_payment_summary_lines.h"

#include <QAbstractItemView>
#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QSizePolicy>
#include <QStyle>

#include <algorithm>
#include <limits>

namespace {
constexpr double lineFontSize = 12;
constexpr double quantityColumn = 34;
constexpr int rowGap = 2;
// Shared by sizeHint() and paint(): with different flags the measured height would not fit the
// drawn text.
constexpr int wrapFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
} // namespace

ClassicPaymentSummaryLineDelegate::ClassicPaymentSummaryLineDelegate(QAbstractItemView *view)
    : QAbstractItemDelegate(view)
    , m_view(view)
{
}

QFont ClassicPaymentSummaryLineDelegate::font() const
{
    return ClassicCanvas::font(m_view, lineFontSize, false);
}

int ClassicPaymentSummaryLineDelegate::spacing() const
{
    // The gap a row of labels in a box layout would leave between its cells.
    const QStyle *style = m_view->style();
    int out = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    // A style may answer with a negative metric when its spacing depends on the kinds of control;
    // the second question names two labels. If that is negative too, the gap becomes 0.
    if (out < 0) {
        out = style->layoutSpacing(QSizePolicy::Label, QSizePolicy::Label, Qt::Horizontal);
    }
    return std::max(out, 0);
}

QList<QRect> ClassicPaymentSummaryLineDelegate::cellRects(const QRect &row, const QModelIndex &index) const
{
    const QFontMetrics metrics(font());
    const int gap = spacing();
    const int quantity = int(quantityColumn * ClassicCanvas::scaleFor(m_view));
    const int discount = metrics.horizontalAdvance(index.data(ClassicPaymentSummaryLines::DiscountRole).toString());
    const int value = metrics.horizontalAdvance(index.data(ClassicPaymentSummaryLines::ValueRole).toString());
    // The description takes the rest. In a 300 wide row with quantity 34, discount 20, value 50
    // and gaps of 6 it gets 300 - 104 - 18 = 178, and the cells start at 0, 40, 224 and 250. An
    // empty discount still keeps its gap.
    const int description = std::max(0, row.width() - quantity - discount - value - 3 * gap);
    const int top = row.top();
    const int height = row.height();
    QList<QRect> out;
    int x = row.left();
    for (const int width : {quantity, description, discount, value}) {
        out << QRect(x, top, width, height);
        x += width + gap;
    }
    return out;
}

void ClassicPaymentSummaryLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                              const QModelIndex &index) const
{
    // Takes off the gap that sizeHint() added, so the text is centred in the row proper.
    const QRect row = option.rect.adjusted(0, 0, 0, -rowGap);
    const QList<QRect> cells = cellRects(row, index);
    painter->save();
    painter->setFont(font());
    painter->setPen(QColor::fromRgba(ClassicPaymentLook::textColour));
    const int single = Qt::AlignLeft | Qt::AlignVCenter;
    painter->drawText(cells.at(0), single, index.data(ClassicPaymentSummaryLines::QuantityRole).toString());
    painter->drawText(cells.at(1), wrapFlags, index.data(ClassicPaymentSummaryLines::DescriptionRole).toString());
    painter->drawText(cells.at(2), single, index.data(ClassicPaymentSummaryLines::DiscountRole).toString());
    painter->drawText(cells.at(3), Qt::AlignRight | Qt::AlignVCenter,
                      index.data(ClassicPaymentSummaryLines::ValueRole).toString());
    painter->restore();
}

QSize ClassicPaymentSummaryLineDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = m_view->viewport()->width();
    const QList<QRect> cells = cellRects(QRect(0, 0, width, 0), index);
    const QFontMetrics metrics(font());
    const QString description = index.data(ClassicPaymentSummaryLines::DescriptionRole).toString();
    // The width is at least 1 so that there is a box to wrap in, and the height is practically
    // unlimited. Half of int's range leaves room for arithmetic on the coordinates.
    const int wrapped = metrics
                            .boundingRect(QRect(0, 0, std::max(cells.at(1).width(), 1),
                                                std::numeric_limits<int>::max() / 2),
                                          wrapFlags, description)
                            .height();
    // One line of text is the least height, so a row with an empty description still shows its
    // quantity and value.
    return {width, std::max(metrics.height(), wrapped) + rowGap};
}
