/*
 * Draws a suggestion row by hand from three model roles instead of the usual display text. The
 * style paints the row panel first, then the mark goes into a fixed column on the left and the
 * address and its source are stacked to the right of it. paint and sizeHint share the same padding
 * and fonts, so a change to the layout of one has to be carried into the other.
 */
#include "pos/documents/email/pos_email_candidate_delegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace {
constexpr int candidatePadding = 8;
constexpr int markWidth = 28;
} // namespace

PosEmailCandidateDelegate::PosEmailCandidateDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

void PosEmailCandidateDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    // The style gets a copy without text, so it draws only the row's background and state and the
    // lines below are not overprinted.
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    QStyle *style = base.widget ? base.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &base, painter, base.widget);

    painter->save();
    const QRect area = option.rect.adjusted(candidatePadding, candidatePadding / 2, -candidatePadding, -candidatePadding / 2);
    const bool selected = index.data(SelectedRole).toBool();
    QFont markFont = option.font;
    markFont.setPointSizeF(markFont.pointSizeF() * 1.3);
    painter->setFont(markFont);
    painter->setPen(selected ? QColor(0x2e, 0x7d, 0x32) : option.palette.color(QPalette::Mid));
    painter->drawText(QRect(area.left(), area.top(), markWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      selected ? QStringLiteral("✓") : QStringLiteral("✉"));

    // The text column starts after the mark: in a row 400 wide, the area is 384 and the text gets
    // 384 - 28 = 356.
    const QRect text = area.adjusted(markWidth, 0, 0, 0);
    QFont bold = option.font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    painter->setFont(bold);
    painter->setPen(option.palette.color(QPalette::Text));
    const QString email = boldMetrics.elidedText(index.data(EmailRole).toString(), Qt::ElideRight, text.width());
    painter->drawText(QRect(text.left(), text.top(), text.width(), boldMetrics.height()), Qt::AlignLeft, email);
    painter->setFont(option.font);
    painter->setPen(option.palette.color(QPalette::PlaceholderText));
    painter->drawText(QRect(text.left(), text.top() + boldMetrics.height(), text.width(), text.height()),
                      Qt::AlignLeft, index.data(SourceRole).toString());
    painter->restore();
}

QSize PosEmailCandidateDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    QFont bold = option.font;
    bold.setBold(true);
    // The single padding covers the 4 pixels that paint takes off at the top and the 4 at the
    // bottom: line heights of 16 and 16 give a row of 40. The index is not used, so rows in the
    // same font are equally high.
    return {240, QFontMetrics(bold).height() + QFontMetrics(option.font).height() + candidatePadding};
}
