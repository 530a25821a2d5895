/*
 * Paints a cell as a text button over the normal item background and turns a left-button release
 * inside it into the clicked signal. Painting and clicking put the same question to m_enabled each
 * time, so a row's look and its response follow the current state with nothing cached here. An
 * empty callback enables every row.
 */
#include "office/documents/document_delete_delegate.h"

#include "platform/ui/kivo_style.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

DocumentDeleteDelegate::DocumentDeleteDelegate(std::function<bool(const QModelIndex &)> enabled, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_enabled(std::move(enabled))
{
}

void DocumentDeleteDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Cleared so that the style draws the cell without its text, which would otherwise appear
    // twice.
    background.text.clear();
    const QWidget *view = option.widget;
    QStyle *style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, view);
    const bool enabled = !m_enabled || m_enabled(index);
    // The view uses one painter for many cells; the font and pen set here must not reach the next
    // one.
    painter->save();
    QFont font = option.font;
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    painter->setPen(enabled ? KivoStyle::error() : KivoStyle::outline());
    painter->drawText(option.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
}

bool DocumentDeleteDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
            // A greyed button takes the click too: it neither deletes nor opens the document.
            if (!m_enabled || m_enabled(index)) {
                Q_EMIT clicked(index);
            }
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}
