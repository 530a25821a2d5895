#pragma once

#include "platform/app_export.h"
#include "repair/board/kanban_card_tile.h"

#include <QHash>
#include <QList>
#include <QRect>
#include <QWidget>

class QScrollBar;

// A column's cards, one under the other, scrolling vertically. Every card has its place, but a
// tile is made only for the cards in view (and half a view around them): a column of a thousand
// cards costs what its visible tiles cost, and tiles never overlap however many there are.
class APP_EXPORT KanbanCardList : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spacing = 6;

    // `width`: the tiles' width until the list is laid out.
    KanbanCardList(QList<KanbanTileSetup> cards, int width, QWidget *parent = nullptr);

    // The tiles made so far, in card order.
    QList<KanbanCardTile *> tiles();
    // Every card's place, in the coordinates of the whole (unscrolled) list.
    QList<QRect> cardRects();
    QScrollBar *scrollBar() const { return m_bar; }
    // A write runs: move menus are disabled, on the tiles made and on those made later.
    void setBusy(bool busy);
    int cardCount() const { return int(m_cards.size()); }

Q_SIGNALS:
    // One of its tiles starts (true) or ends (false) a drag or its move menu.
    void interaction(bool active);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The places of the cards for the current size; nothing when they are still right.
    void measure();
    // Makes the tiles in view, drops those far from it and puts each in its place.
    void place();
    int viewHeight() const;
    int viewWidth() const;
    KanbanCardTile *makeTile(int index);

    QList<KanbanTileSetup> m_cards;
    int m_unlaidWidth;
    QList<int> m_tops;    // of each card, in list coordinates
    QList<int> m_heights; // of each card's tile
    int m_measuredWidth = -1;
    int m_tileWidth = 0;
    int m_total = 0;
    QHash<int, KanbanCardTile *> m_made;
    QScrollBar *m_bar;
    int m_holds = 0;
    bool m_busy = false;
};
