#pragma once

#include "platform/app_export.h"
#include "repair/records/kanban_board.h"
#include "repair/records/kanban_card.h"

#include <QList>
#include <QPoint>
#include <QStringList>
#include <QWidget>

#include <functional>

class QMenu;
class QTimer;
class QToolButton;

// What a tile shows and what its taps, menu and drag run.
struct KanbanTileSetup
{
    KanbanCard card;
    bool matches = true; // passes the filters
    int width = 0;
    // The boards its column lets the card move to; no move menu without any.
    QList<KanbanBoard> destinations;
    bool busy = false; // a write runs: the move menu is disabled
    std::function<void()> open;
    // Chosen from the move menu, with the board's id.
    std::function<void(const QString &boardId)> move;
    // Asked when a press has been held long enough to pick the card up.
    std::function<bool()> canDrag;
};

// One card on the board, drawn by itself (no label per line) so that long columns stay
// cheap. A tap on a card that passes the filters, or on its open button, runs `open`; a card
// that fails them is faded and ignores taps. Holding a press picks the card up for a drag.
class APP_EXPORT KanbanCardTile : public QWidget
{
    Q_OBJECT
public:
    static constexpr int holdMs = 500;
    static constexpr int dragWidth = 260;

    explicit KanbanCardTile(KanbanTileSetup setup, QWidget *parent = nullptr);

    // The description as drawn inside `inner` pixels: at most five lines, the last one cut
    // with an ellipsis.
    static QStringList descriptionLines(const QString &description, int inner, const QFont &font);
    // The height of a tile of `width` for `card` in `font`, without making the tile.
    static int heightFor(const KanbanCard &card, int width, const QFont &font);
    // The height of a tile whose description takes `descriptionLines` lines.
    static int heightFor(qsizetype descriptionLines, const QFont &font);

    const KanbanCard &card() const { return m_setup.card; }
    // A new width (the column's scroll bar came or went): the text is laid out again.
    void setTileWidth(int width);
    bool matchesFilters() const { return m_setup.matches; }
    QToolButton *openButton() const { return m_open; }
    // None when the card's column offers no destination.
    QToolButton *moveButton() const { return m_move; }
    QMenu *moveMenu() const { return m_menu; }
    // While the card is dragged away, its place is drawn faded.
    bool dragging() const { return m_dragging; }
    // The image a drag shows: the tile drawn at the drag width.
    QPixmap dragImage() const;
    // The bold line of a tile: the card's name and its customer.
    static QString headline(const KanbanCard &card);

Q_SIGNALS:
    // A drag or the move menu starts (true) or ends (false): the board keeps this tile meanwhile.
    void interaction(bool active);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static constexpr int headerHeight = 30;
    static constexpr int margin = 10;
    static constexpr int gap = 6;
    static constexpr int barHeight = 6;
    static constexpr int buttonSize = 28;
    static constexpr int maxDescriptionLines = 5;

    void layoutText();
    void addMoveMenu();
    void startDrag();

    KanbanTileSetup m_setup;
    QColor m_colour;
    QStringList m_description; // the lines drawn, the last one elided when cut
    QToolButton *m_open;
    QToolButton *m_move = nullptr;
    QMenu *m_menu = nullptr;
    QTimer *m_hold;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_dragging = false;
};
