/*
 * Paints each row as a card with a minus button, the chosen quantity, the texts and a plus button,
 * and turns a mouse release on either button into a change in the model. The buttons are not
 * widgets: painting and hit testing both take the circles from minusRect() and plusRect(), so
 * geometry must be changed there for the two to agree. Displayed data comes through the index's
 * roles, while changes go directly to the model given at construction.
 */
#include "pos/sale/partial/pos_partial_close_line_delegate.h"

#include "pos/sale/partial/pos_partial_close_line_model.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace {
QFont cardFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// At most `lines` lines of `text` in `rect`, the last one elided.
void drawClamped(QPainter *painter, const QRect &rect, const QString &text, int lines)
{
    const QFontMetrics metrics(painter->font());
    // Line breaks and repeated spaces become single spaces, so wrapping depends on width alone.
    QString rest = text.simplified();
    int y = rect.top();
    for (int i = 0; i < lines && !rest.isEmpty(); ++i) {
        QString line;
        // The last permitted line takes all that is left and is elided; text that fits passes
        // through elidedText() unchanged and ends the loop.
        if (i == lines - 1 || metrics.horizontalAdvance(rest) <= rect.width()) {
            line = metrics.elidedText(rest, Qt::ElideRight, rect.width());
            rest.clear();
        } else {
            int cut = int(rest.size());
            // Stops at one character even if that is too wide, so each pass uses up some text.
            while (cut > 1 && metrics.horizontalAdvance(rest.left(cut)) > rect.width()) {
                --cut;
            }
            // Breaks at the last space: if "Café com l" is what fits, the line is "Café com" and
            // "leite" moves on. Without a space the word itself is cut.
            const qsizetype space = rest.left(cut).lastIndexOf(QLatin1Char(' '));
            if (space > 0) {
                cut = int(space);
            }
            line = rest.left(cut);
            rest = rest.mid(cut).trimmed();
        }
        painter->drawText(QRect(rect.left(), y, rect.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.height();
    }
}
} // namespace

PosPartialCloseLineDelegate::PosPartialCloseLineDelegate(PosPartialCloseLineModel *model, QString ofText,
                                                         QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_ofText(std::move(ofText))
{
}

QRect PosPartialCloseLineDelegate::cardRect(const QRect &item)
{
    // The gap between cards is part of the row, at its bottom; sizeHint() adds the same amount.
    return item.adjusted(0, 0, 0, -spacing);
}

QRect PosPartialCloseLineDelegate::minusRect(const QRect &item)
{
    const QRect card = cardRect(item);
    return QRect(card.left() + 12, card.center().y() - buttonSide / 2, buttonSide, buttonSide);
}

QRect PosPartialCloseLineDelegate::plusRect(const QRect &item)
{
    const QRect card = cardRect(item);
    return QRect(card.right() - 12 - buttonSide, card.center().y() - buttonSide / 2, buttonSide, buttonSide);
}

QSize PosPartialCloseLineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), cardHeight + spacing);
}

void PosPartialCloseLineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    // The view paints its other rows with the same painter, so pen, brush, font and hint are put
    // back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect card = cardRect(option.rect);
    const double chosen = index.data(PosPartialCloseLineModel::ChosenRole).toDouble();
    const bool picked = chosen > 0;
    QPainterPath path;
    // Half a pixel inward puts a one-pixel outline on pixel centres, where antialiasing keeps it
    // sharp.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter->fillPath(path, picked ? QColor(0xFF, 0xF3, 0xE0) : QColor(Qt::white));
    painter->setPen(QPen(picked ? QColor(0xF5, 0x7C, 0x00) : QColor(0xD0, 0xD5, 0xDA), picked ? 2 : 1));
    painter->drawPath(path);

    for (const auto &[rect, sign] : {std::pair{minusRect(option.rect), QStringLiteral("−")},
                                     std::pair{plusRect(option.rect), QStringLiteral("+")}}) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0xE8, 0xEC, 0xEF));
        painter->drawEllipse(rect);
        painter->setPen(QColor(0x2F, 0x3B, 0x48));
        painter->setFont(cardFont(20, true));
        painter->drawText(rect, Qt::AlignCenter, sign);
    }

    const QRect minus = minusRect(option.rect);
    const QRect quantity(minus.right() + 8, card.top() + 12, 58, card.height() - 24);
    painter->setPen(QColor(0x2F, 0x3B, 0x48));
    painter->setFont(cardFont(18, true));
    painter->drawText(QRect(quantity.left(), quantity.top(), quantity.width(), 26), Qt::AlignCenter,
                      PosPartialCloseLineModel::quantityText(chosen));
    painter->setFont(cardFont(11, false));
    painter->drawText(QRect(quantity.left(), quantity.top() + 28, quantity.width(), 18), Qt::AlignCenter,
                      m_ofText + QLatin1Char(' ')
                          + PosPartialCloseLineModel::quantityText(
                              index.data(PosPartialCloseLineModel::QuantityRole).toDouble()));

    const int textLeft = quantity.right() + 10;
    // Takes the width left between the quantity and the plus button. Its rows are fixed offsets:
    // name 0 to 34, reference and total 36 to 52, details 54 to 84, so a taller font in one needs
    // the others moved.
    const QRect text(textLeft, card.top() + 8, plusRect(option.rect).left() - 10 - textLeft, card.height() - 16);
    painter->setFont(cardFont(14, true));
    drawClamped(painter, QRect(text.left(), text.top(), text.width(), 34), index.data(Qt::DisplayRole).toString(), 2);
    painter->setFont(cardFont(12, false));
    painter->setPen(QColor(0x5A, 0x67, 0x73));
    painter->drawText(QRect(text.left(), text.top() + 36, text.width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(PosPartialCloseLineModel::ReferenceRole).toString() + QStringLiteral(" • ")
                          + index.data(PosPartialCloseLineModel::LineTotalRole).toString());
    const QString details = index.data(PosPartialCloseLineModel::DetailsRole).toString();
    if (!details.trimmed().isEmpty()) {
        drawClamped(painter, QRect(text.left(), text.top() + 54, text.width(), 30), details, 2);
    }
    painter->restore();
}

bool PosPartialCloseLineDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                              const QModelIndex &index)
{
    // Acting on the release alone counts a click once; a double click brings two releases and
    // counts twice. False leaves other events to the view.
    if (event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
    if (minusRect(option.rect).contains(at)) {
        // The row is used in m_model as it stands, so the view must show that model directly; a
        // sorting or filtering proxy would make this change another line.
        m_model->change(index.row(), -1);
        return true;
    }
    if (plusRect(option.rect).contains(at)) {
        m_model->change(index.row(), +1);
        return true;
    }
    return false;
}
