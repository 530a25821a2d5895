/*
 * Paints one search result from the model's roles. The price is measured before anything is drawn,
 * because its width decides how much room the description and reference get. No state is kept
 * between rows.
 */
#include "pos/sale/search/classic_article_result_delegate.h"

#include "pos/sale/search/classic_article_result_model.h"

#include <QPainter>

void ClassicArticleResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    painter->save();
    const QRect row = option.rect;
    if (option.state & QStyle::State_MouseOver) {
        painter->fillRect(row, QColor(0xee, 0xf2, 0xf6));
    }
    const QString price = index.data(ClassicArticleResultModel::PriceRole).toString();
    QFont priceFont = option.font;
    priceFont.setBold(true);
    // A price 60 px wide gives 76 here, so the text column ends 88 px before the row's right edge.
    // The price itself ends 12 px before that edge, which leaves a 16 px gap between the two.
    // Measuring and drawing must use the same bold font for this to hold.
    const int priceWidth = QFontMetrics(priceFont).horizontalAdvance(price) + 16;
    const QRect text = row.adjusted(12, 6, -priceWidth - 12, -6);
    QFont title = option.font;
    title.setPixelSize(15);
    painter->setFont(title);
    painter->setPen(QColor(0x2f, 0x3b, 0x48));
    // In a 54 px row the text column is 42 px high: the description gets 23 px, and the reference
    // starts on its last pixel line with 21 px.
    const QRect titleRect(text.left(), text.top(), text.width(), text.height() / 2 + 2);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                     titleRect.width()));
    QFont reference = option.font;
    reference.setPixelSize(12);
    painter->setFont(reference);
    painter->setPen(QColor(0x6b, 0x75, 0x80));
    painter->drawText(QRect(text.left(), titleRect.bottom(), text.width(), text.height() / 2),
                      Qt::AlignLeft | Qt::AlignVCenter, index.data(ClassicArticleResultModel::ReferenceRole).toString());
    painter->setFont(priceFont);
    painter->setPen(QColor(0x2f, 0x3b, 0x48));
    painter->drawText(row.adjusted(0, 0, -12, 0), Qt::AlignRight | Qt::AlignVCenter, price);
    painter->setPen(QColor(0xdd, 0xe2, 0xe6));
    painter->drawLine(row.bottomLeft(), row.bottomRight());
    painter->restore();
}

QSize ClassicArticleResultDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The same for every row, which the list relies on when it is set to uniform item sizes.
    return {560, 54};
}
