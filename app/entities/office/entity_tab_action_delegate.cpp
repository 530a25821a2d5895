/*
 * Paints the action icons straight into the cell and turns a left-button release inside it into a
 * `pressed` signal with the row's index and the action. Painting and hit testing both read `m_two`
 * and both split the cell at half its width, so a change to the layout in one must be made in the
 * other too.
 */
#include "entities/office/entity_tab_action_delegate.h"

#include "platform/ui/kivo_icons.h"
#include "platform/ui/kivo_style.h"

#include <QMouseEvent>
#include <QPainter>

EntityTabActionDelegate::EntityTabActionDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void EntityTabActionDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    // At most 20 pixels, and 4 less than the row height: a row of 30 gives 20, a row of 18 gives
    // 14.
    const int side = qMin(20, option.rect.height() - 4);
    const QColor colour = KivoStyle::primary();
    if (!m_two) {
        const QRect box(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
        painter->save();
        QFont font = painter->font();
        font.setPixelSize(side);
        painter->setFont(font);
        painter->setPen(colour);
        painter->drawText(box, Qt::AlignCenter, QStringLiteral("✎"));
        painter->restore();
        return;
    }
    // Each icon is centred in its own half: with left 0, width 80 and side 20, `open` starts at 10
    // and `bin` at 50.
    const int half = option.rect.width() / 2;
    const QRect open(option.rect.left() + half / 2 - side / 2, option.rect.center().y() - side / 2, side, side);
    const QRect bin(option.rect.left() + half + half / 2 - side / 2, option.rect.center().y() - side / 2, side, side);
    KivoIcons::openOutside(colour).paint(painter, open);
    KivoIcons::bin(KivoStyle::error()).paint(painter, bin);
}

bool EntityTabActionDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
            Action action = Action::edit;
            if (m_two) {
                // The whole half counts, not just the icon: in a cell 80 wide from 0, x 39 opens
                // and x 40 removes.
                action = mouse->position().x() < option.rect.left() + option.rect.width() / 2 ? Action::open
                                                                                              : Action::remove;
            }
            Q_EMIT pressed(index, action);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
