/*
 * Draws the rows of the ticket list from the model's roles. The base paint is not called, so the
 * usual selection and focus look does not appear. Sizes are written in unscaled units and
 * multiplied by the scale of the view. sizeHint() and paint() must use the same constants and the
 * same splitting of the detail, or the text would overrun its row.
 */
#include "pos/sale/classic_ticket_line_delegate.h"

#include "pos/controls/classic/classic_canvas.h"
#include "pos/models/pos_numbers.h"
#include "pos/sale/classic_ticket_line_model.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
const QColor lineTextColour(0x2f, 0x3b, 0x48);
const QColor lineDetailColour(0x7a, 0x84, 0x8e);
const QColor highlightColour(0xdd, 0xe1, 0xe5);
constexpr double lineHeightFactor = 1.15;
constexpr double lineTextSize = 12.0;
constexpr double lineDetailSize = 10.0;
constexpr double detailIndent = 10.0;

// Blank detail yields no lines, so the row stays at the height of a plain one. Otherwise empty
// lines in between are kept and take up a line each.
QStringList detailLines(const QModelIndex &index)
{
    const QString detail = index.data(ClassicTicketLineModel::DetailRole).toString();
    if (detail.trimmed().isEmpty()) {
        return {};
    }
    return detail.split(u'\n');
}
} // namespace

ClassicTicketLineDelegate::ClassicTicketLineDelegate(QWidget *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{
}

QSize ClassicTicketLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const double scale = ClassicCanvas::scaleFor(m_view);
    // The 4 covers the 2 above the title and 2 below the last line. No detail gives 13.8 + 4 =
    // 17.8, raised to the minimum of 18; one detail line gives 29.3, rounded up to 30 pixels at
    // scale 1.
    const double height = lineTextSize * lineHeightFactor + detailLines(index).size() * lineDetailSize * lineHeightFactor + 4;
    return QSize(option.rect.width(),
                 static_cast<int>(std::ceil(std::max(minimumRowHeight, height) * scale)));
}

void ClassicTicketLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const double scale = ClassicCanvas::scaleFor(m_view);
    const QRectF row(option.rect);
    painter->save();
    if (index.data(ClassicTicketLineModel::HighlightRole).toBool()) {
        painter->fillRect(row, highlightColour);
    }
    const QFont font = ClassicCanvas::font(m_view, lineTextSize);
    const QFont small = ClassicCanvas::font(m_view, lineDetailSize);
    const double step = lineTextSize * lineHeightFactor * scale;
    const double amountLeft = row.right() - amountWidth * scale;
    // In a row 300 wide at scale 1 the amount starts at 237 and the quantity at 202; the title
    // takes 2 to 200.
    const double quantityLeft = amountLeft - quantityWidth * scale;
    const QRectF first(row.left() + 2 * scale, row.top() + 2 * scale, quantityLeft - row.left() - 4 * scale, step);

    painter->setFont(font);
    painter->setPen(lineTextColour);
    const QFontMetricsF metrics(font);
    const QString title = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, first.width());
    painter->drawText(first, Qt::AlignLeft | Qt::AlignVCenter, title);
    painter->drawText(QRectF(quantityLeft, first.top(), quantityWidth * scale, step), Qt::AlignRight | Qt::AlignVCenter,
                      index.data(ClassicTicketLineModel::QuantityRole).toString());
    painter->drawText(QRectF(amountLeft, first.top(), amountWidth * scale - 2 * scale, step),
                      Qt::AlignRight | Qt::AlignVCenter,
                      PosNumbers::shownCents(index.data(ClassicTicketLineModel::TotalRole).toLongLong()));

    painter->setFont(small);
    painter->setPen(lineDetailColour);
    const double detailStep = lineDetailSize * lineHeightFactor * scale;
    double y = first.bottom();
    const QFontMetricsF smallMetrics(small);
    for (const QString &line : detailLines(index)) {
        // Details sit below the quantity and amount, so they may use the width up to the right
        // edge.
        const QRectF box(first.left() + detailIndent * scale, y, row.right() - first.left() - detailIndent * scale, detailStep);
        painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, smallMetrics.elidedText(line, Qt::ElideRight, box.width()));
        y += detailStep;
    }
    painter->restore();
}
