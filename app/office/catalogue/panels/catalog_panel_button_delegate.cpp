/*
 * Lays out, paints and hit-tests a row of push buttons inside one table cell, with no widget per
 * button. Painting and clicking both take their rectangles from the same layout helper, so the
 * area that reacts is the area drawn. The button texts are shared by all rows, and the index
 * supplies only the row number reported with a click.
 */
#include "office/catalogue/panels/catalog_panel_button_delegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
constexpr int kCatalogButtonGap = 6;
constexpr int kCatalogButtonPadding = 12;
} // namespace

CatalogPanelButtonDelegate::CatalogPanelButtonDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QList<QRect> CatalogPanelButtonDelegate::buttonRects(const QRect &cell, const QFontMetrics &metrics) const
{
    QList<QRect> out;
    int x = cell.left() + kCatalogButtonGap / 2;
    // With a font height of 16 and a cell 40 high the buttons are 26 high and start 7 below the
    // cell's top; a lower cell shrinks them instead.
    const int height = qMin(cell.height() - 4, metrics.height() + 10);
    const int top = cell.top() + (cell.height() - height) / 2;
    for (const QString &text : m_buttons) {
        const int width = metrics.horizontalAdvance(text) + 2 * kCatalogButtonPadding;
        out.append(QRect(x, top, width, height));
        x += width + kCatalogButtonGap;
    }
    return out;
}

int CatalogPanelButtonDelegate::buttonAt(const QRect &cell, const QPoint &point, const QFontMetrics &metrics) const
{
    const QList<QRect> rects = buttonRects(cell, metrics);
    for (int i = 0; i < rects.size(); ++i) {
        if (rects.at(i).contains(point)) {
            return i;
        }
    }
    return -1;
}

void CatalogPanelButtonDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index)
    const QList<QRect> rects = buttonRects(option.rect, option.fontMetrics);
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    for (int i = 0; i < rects.size(); ++i) {
        QStyleOptionButton button;
        button.rect = rects.at(i);
        button.text = m_buttons.at(i);
        button.state = QStyle::State_Raised;
        if (m_enabled) {
            button.state |= QStyle::State_Enabled;
        }
        button.palette = option.palette;
        button.fontMetrics = option.fontMetrics;
        style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
    }
}

QSize CatalogPanelButtonDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index)
    int width = kCatalogButtonGap;
    // Texts 40 and 50 wide ask for 6 + 70 + 80 = 156, enough for buttonRects, whose last button
    // then ends 147 from the left edge.
    for (const QString &text : m_buttons) {
        width += option.fontMetrics.horizontalAdvance(text) + 2 * kCatalogButtonPadding + kCatalogButtonGap;
    }
    return {width, option.fontMetrics.height() + 16};
}

bool CatalogPanelButtonDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                             const QModelIndex &index)
{
    // Only a release can count as a click; other events, and releases while disabled, keep the
    // base class's handling.
    if (event->type() != QEvent::MouseButtonRelease || !m_enabled) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const int button = buttonAt(option.rect, mouse->position().toPoint(), option.fontMetrics);
    // A release in a gap or beside the buttons emits nothing and is reported as not handled.
    if (button < 0) {
        return false;
    }
    Q_EMIT clicked(index.row(), button);
    return true;
}
