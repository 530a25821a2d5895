#pragma once

#include "models/service/kanban_card.h"
#include "platform/app_export.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QToolButton;

// One card on the board, drawn by itself (no label per line) so that long columns stay
// cheap. A tap on a card that passes the filters, or on its open button, runs `onOpen`;
// a card that fails them is faded and ignores taps.
class APP_EXPORT KanbanCardTile : public QWidget
{
    Q_OBJECT
public:
    KanbanCardTile(KanbanCard card, bool matches, int width, std::function<void()> onOpen, QWidget *parent = nullptr);

    const KanbanCard &card() const { return m_card; }
    bool matchesFilters() const { return m_matches; }
    QToolButton *openButton() const { return m_open; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    static constexpr int headerHeight = 30;
    static constexpr int margin = 10;
    static constexpr int gap = 6;
    static constexpr int barHeight = 6;
    static constexpr int buttonSize = 28;
    static constexpr int maxDescriptionLines = 5;

    void layoutText();

    KanbanCard m_card;
    bool m_matches;
    std::function<void()> m_onOpen;
    QColor m_colour;
    QStringList m_description; // the lines drawn, the last one elided when cut
    QToolButton *m_open;
    bool m_pressed = false;
};
