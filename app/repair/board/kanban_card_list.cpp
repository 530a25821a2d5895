/*
 * Lays out a column of cards and keeps tile widgets just for those near the visible part.
 * measure() turns the cards into tops, heights and a total, and sets up the scroll bar; place()
 * reads these with the bar's value to make, move or drop tiles, so measure() has to come first.
 * Resizing, a font change and the first call of tiles() or cardRects() run both, while scrolling
 * runs place() alone. While a tile is held by a drag or an open menu, place() does nothing; the
 * end of the last hold runs both again.
 */
#include "repair/board/kanban_card_list.h"

#include <QCoreApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

namespace {
// Before its first layout the list has no height yet: it makes the tiles of a usual column.
constexpr int kanbanUnlaidHeight = 600;
} // namespace

KanbanCardList::KanbanCardList(QList<KanbanTileSetup> cards, int width, QWidget *parent)
    : QWidget(parent)
    , m_cards(std::move(cards))
    , m_unlaidWidth(width)
    , m_bar(new QScrollBar(Qt::Vertical, this))
{
    setObjectName(QStringLiteral("kanbanCardList"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_bar->setObjectName(QStringLiteral("kanbanCardScroll"));
    m_bar->hide();
    connect(m_bar, &QScrollBar::valueChanged, this, [this] { place(); });
}

int KanbanCardList::viewHeight() const
{
    // Until something sizes the widget, height() is just Qt's default, so the attribute tells a
    // real size from that one.
    return testAttribute(Qt::WA_Resized) ? height() : qMax(height(), kanbanUnlaidHeight);
}

int KanbanCardList::viewWidth() const
{
    return testAttribute(Qt::WA_Resized) ? width() : m_unlaidWidth;
}

void KanbanCardList::measure()
{
    const int full = qMax(1, viewWidth());
    // Tile width beside the scroll bar, with 2 pixels between them: a full width of 240 and a bar
    // of 14 leave 224.
    const int narrow = qMax(1, full - m_bar->sizeHint().width() - 2);
    const int view = viewHeight();
    const qsizetype n = m_cards.size();
    // Fills the tables for one tile width and remembers that width, so a resize that changes only
    // the height measures no text. Heights of 100 and 120 give tops 0 and 106 and a total of 226,
    // the spacing after the last card taken off.
    const auto heightsAt = [this](int tileWidth) {
        if (tileWidth == m_measuredWidth) {
            return;
        }
        m_measuredWidth = tileWidth;
        m_heights.resize(m_cards.size());
        m_tops.resize(m_cards.size());
        int y = 0;
        for (qsizetype i = 0; i < m_cards.size(); ++i) {
            m_tops[i] = y;
            m_heights[i] = KanbanCardTile::heightFor(m_cards.at(i).card, tileWidth, font());
            y += m_heights[i] + spacing;
        }
        m_total = m_cards.isEmpty() ? 0 : y - spacing;
    };
    // When even tiles without a description overflow, the scroll bar is certain: measured once.
    const int shortest = KanbanCardTile::heightFor(qsizetype(0), font());
    // A lower bound: five cards of at least 120 need 5 * 126 - 6 = 624, which overflows a view of
    // 600 whatever their descriptions hold.
    const bool overflows = n > 0 && n * (shortest + spacing) - spacing > view;
    heightsAt(overflows ? narrow : full);
    if (!overflows && m_total > view) {
        heightsAt(narrow);
    }
    const bool scrolls = m_total > view;
    // Set before the bar's range: shrinking the range can change the bar's value, which runs
    // place() at once with this width and the new tables.
    m_tileWidth = scrolls ? narrow : full;
    m_bar->setGeometry(full - m_bar->sizeHint().width(), 0, m_bar->sizeHint().width(), view);
    m_bar->setPageStep(qMax(1, view));
    m_bar->setSingleStep(qMax(1, shortest / 4));
    m_bar->setRange(0, qMax(0, m_total - view));
    m_bar->setVisible(scrolls);
    if (!scrolls) {
        m_bar->setValue(0);
    }
}

KanbanCardTile *KanbanCardList::makeTile(int index)
{
    // A copy of the stored setup, whose width and busy state are replaced by the list's present
    // ones.
    KanbanTileSetup setup = m_cards.at(index);
    setup.width = m_tileWidth;
    setup.busy = m_busy;
    auto *tile = new KanbanCardTile(std::move(setup), this);
    connect(tile, &KanbanCardTile::interaction, this, [this](bool active) {
        m_holds = qMax(0, m_holds + (active ? 1 : -1));
        // Catches up with the resizes and scrolls that were skipped during the hold.
        if (m_holds == 0) {
            // Once the tile has finished handing on its signal.
            QMetaObject::invokeMethod(this, [this] {
                measure();
                place();
            }, Qt::QueuedConnection);
        }
        Q_EMIT interaction(active);
    });
    // A child made after its parent is on screen stays hidden until shown.
    tile->show();
    return tile;
}

void KanbanCardList::place()
{
    if (m_cards.isEmpty()) {
        return;
    }
    // A tile whose drag or menu runs stays as it is until that ends.
    if (m_holds > 0) {
        return;
    }
    const int view = viewHeight();
    const int offset = m_bar->value();
    // Half a view is added on both sides: a view of 600 at offset 1000 covers 700 to 1900.
    const int top = offset - view / 2;
    const int bottom = offset + view + view / 2;
    // The first card whose tile reaches into the range, then on while they start in it.
    const auto first = std::upper_bound(m_tops.cbegin(), m_tops.cend(), top) - m_tops.cbegin();
    // The card before the first one starting below `top` may still reach into the range. At offset
    // 0 `top` is negative and the search gives 0, hence the lower limit.
    int from = int(qMax<qsizetype>(0, first - 1));
    while (from < m_cards.size() && m_tops.at(from) + m_heights.at(from) < top) {
        ++from;
    }
    int to = from;
    while (to < m_cards.size() && m_tops.at(to) <= bottom) {
        ++to;
    }
    for (auto it = m_made.begin(); it != m_made.end();) {
        if (it.key() >= from && it.key() < to) {
            // The same tile stays, at the new width when the scroll bar came or went.
            if (it.value()->width() != m_tileWidth) {
                it.value()->setTileWidth(m_tileWidth);
            }
            ++it;
            continue;
        }
        // Later: the tile may still be handing on the event that scrolled the list.
        it.value()->hide();
        it.value()->deleteLater();
        it = m_made.erase(it);
    }
    for (int i = from; i < to; ++i) {
        // The reference points into the hash, so makeTile() must not add to or remove from m_made.
        KanbanCardTile *&tile = m_made[i];
        if (!tile) {
            tile = makeTile(i);
        }
        tile->move(0, m_tops.at(i) - offset);
    }
    // Newly made tiles stack above their older siblings and would cover the bar.
    m_bar->raise();
}

QList<KanbanCardTile *> KanbanCardList::tiles()
{
    if (m_measuredWidth < 0) {
        measure();
        place();
    }
    // A QHash has no order of its own; sorting the indexes gives card order.
    QList<int> indexes = m_made.keys();
    std::sort(indexes.begin(), indexes.end());
    QList<KanbanCardTile *> out;
    for (const int index : indexes) {
        out.append(m_made.value(index));
    }
    return out;
}

QList<QRect> KanbanCardList::cardRects()
{
    if (m_measuredWidth < 0) {
        measure();
        place();
    }
    QList<QRect> out;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        out.append(QRect(0, m_tops.at(i), m_tileWidth, m_heights.at(i)));
    }
    return out;
}

void KanbanCardList::setBusy(bool busy)
{
    // Kept for makeTile(), which hands it to tiles made later.
    m_busy = busy;
    for (KanbanCardTile *tile : std::as_const(m_made)) {
        if (QToolButton *move = tile->moveButton()) {
            move->setEnabled(!busy);
        }
    }
}

void KanbanCardList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_holds > 0) {
        // makeTile()'s handler measures again when the hold ends.
        return;
    }
    measure();
    place();
}

void KanbanCardList::wheelEvent(QWheelEvent *event)
{
    if (!m_bar->isVisible()) {
        // Left to the parent, so that a board around a short column can scroll instead.
        event->ignore();
        return;
    }
    QCoreApplication::sendEvent(m_bar, event);
}

void KanbanCardList::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font scale changes every tile's height.
    if (event->type() == QEvent::FontChange && m_measuredWidth >= 0) {
        // heightsAt() compares widths alone; without this reset it would keep the heights of the
        // old font.
        m_measuredWidth = -1;
        measure();
        place();
    }
}
