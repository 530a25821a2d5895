/*
 * Paints an edit pencil and a delete bin into a table cell and turns mouse events on them into
 * signals. buttonRect alone fixes where the buttons lie: paint centres the icons in its rectangles
 * and buttonAt tests the same ones for clicks and tooltips, so what is drawn and what reacts stay
 * in step. The enabled callback is asked afresh at each paint and click, so after a change of
 * state the view has to repaint for the colours to follow.
 */
#include "office/documents/editor/lines/document_line_buttons_delegate.h"

#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>

namespace {
constexpr int kButtonSize = 32;
constexpr int kIconSize = 20;

// The bin of one colour at the icon size: drawing it anew for every row painted took most of
// the time a long table needs to show, so each colour and pixel ratio is drawn once.
QPixmap binPixmap(const QColor &color, qreal ratio)
{
    // The ratio is kept as whole hundredths, so rounding noise in a floating-point value cannot
    // miss the entry: 1.25 becomes 125. Entries stay for the life of the program, one for each
    // pair of colour and ratio.
    static QHash<std::pair<QRgb, int>, QPixmap> drawn;
    const std::pair<QRgb, int> key{color.rgba(), qRound(ratio * 100)};
    auto found = drawn.constFind(key);
    if (found == drawn.constEnd()) {
        found = drawn.insert(key, KivoIcons::bin(color).pixmap(QSize(kIconSize, kIconSize), ratio));
    }
    return *found;
}

void drawPencil(QPainter *painter, const QRectF &box, const QColor &color)
{
    // A pencil lying from bottom left to top right: body, tip and the line it writes.
    painter->save();
    // With the origin at the box centre and this turn, the shapes can be laid out along a
    // horizontal axis whose negative end lands at the bottom left. For the 20 pixel icon the
    // length is 18 and the thickness 5.2, so the tip spans -9 to -3.8 and the body -3.8 to 9.
    painter->translate(box.center());
    painter->rotate(-45);
    const qreal length = box.width() * 0.9;
    const qreal thickness = box.width() * 0.26;
    QPainterPath body;
    body.addRect(QRectF(-length / 2 + thickness, -thickness / 2, length - thickness, thickness));
    QPainterPath tip;
    tip.moveTo(-length / 2, 0);
    tip.lineTo(-length / 2 + thickness, -thickness / 2);
    tip.lineTo(-length / 2 + thickness, thickness / 2);
    tip.closeSubpath();
    painter->setPen(Qt::NoPen);
    painter->setBrush(color);
    painter->drawPath(body);
    painter->drawPath(tip);
    painter->restore();
}
} // namespace

DocumentLineButtonsDelegate::DocumentLineButtonsDelegate(std::function<bool()> enabled, QString deleteTooltip,
                                                         QObject *parent)
    : QStyledItemDelegate(parent)
    , m_enabled(std::move(enabled))
    , m_deleteTooltip(std::move(deleteTooltip))
{
}

QRect DocumentLineButtonsDelegate::buttonRect(const QRect &cell, Button button)
{
    if (button == Button::none) {
        return {};
    }
    // In a cell that starts at x 0 and is 104 wide the centre is 51, so edit covers 17 to 48 and
    // remove 53 to 84; the pixels 49 to 52 belong to neither.
    const QPoint centre = cell.center();
    const int left = button == Button::edit ? centre.x() - kButtonSize - 2 : centre.x() + 2;
    return {left, centre.y() - kButtonSize / 2, kButtonSize, kButtonSize};
}

DocumentLineButtonsDelegate::Button DocumentLineButtonsDelegate::buttonAt(const QRect &cell, const QPoint &point)
{
    for (const Button button : {Button::edit, Button::remove}) {
        if (buttonRect(cell, button).contains(point)) {
            return button;
        }
    }
    return Button::none;
}

void DocumentLineButtonsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // The style still draws the cell's background and selection, but the model's text must not
    // show beneath the icons.
    background.text.clear();
    const QWidget *view = option.widget;
    QStyle *style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, view);
    // An empty callback counts as enabled; calling it would throw.
    const bool enabled = !m_enabled || m_enabled();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect edit = buttonRect(option.rect, Button::edit);
    const QRect remove = buttonRect(option.rect, Button::remove);
    const QRectF editIcon(edit.center().x() - kIconSize / 2.0, edit.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
    drawPencil(painter, editIcon, enabled ? KivoStyle::primary() : KivoStyle::outline());
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(QRect(remove.center().x() - kIconSize / 2, remove.center().y() - kIconSize / 2, kIconSize, kIconSize),
                        binPixmap(enabled ? KivoStyle::error() : KivoStyle::outline(), ratio));
    painter->restore();
}

bool DocumentLineButtonsDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                              const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const Button button = buttonAt(option.rect, mouse->position().toPoint());
        // A left release over a button is consumed even while the buttons are disabled, so it does
        // not go on to the base delegate; one beside the buttons does.
        if (mouse->button() == Qt::LeftButton && button != Button::none) {
            if (!m_enabled || m_enabled()) {
                if (button == Button::edit) {
                    Q_EMIT editClicked(index.row());
                } else {
                    Q_EMIT deleteClicked(index.row());
                }
            }
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool DocumentLineButtonsDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                            const QModelIndex &index)
{
    if (event && event->type() == QEvent::ToolTip) {
        // m_enabled is not asked here, so greyed buttons have their tooltips too. Returning true
        // keeps the base class from showing the index's own tooltip.
        switch (buttonAt(option.rect, event->pos())) {
        case Button::edit:
            QToolTip::showText(event->globalPos(), QStringLiteral("Editar linha"), view);
            return true;
        case Button::remove:
            QToolTip::showText(event->globalPos(), m_deleteTooltip, view);
            return true;
        case Button::none:
            break;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
