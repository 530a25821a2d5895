#pragma once

#include "platform/app_export.h"
#include "repair/records/kanban_board.h"
#include "repair/records/kanban_card.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

// The board's filters and column settings: kept for the page only, emptied by
// "RESET FILTROS" (which restores a default-built value).
struct APP_EXPORT KanbanBoardSettings
{
    QString priority; // empty: every priority
    double minProgress = 0;
    QString filter;
    bool hideUnmatched = true;
    double fontScale = 1.0;
    QSet<QString> collapsed;
    QSet<QString> reversed;
    QSet<QString> wide;
    QSet<QString> hidden;
    QHash<QString, int> rotations;

    bool operator==(const KanbanBoardSettings &) const = default;
};

// What the board view shows, as functions of the boards and the settings.
namespace KanbanBoardRules {

inline constexpr int collapsedWidth = 96;
inline constexpr int normalWidth = 320;
inline constexpr int wideColumnWidth = 420;
inline constexpr double minFontScale = 0.65;
inline constexpr double maxFontScale = 1.15;

// The priority, minimum-progress and text filters.
APP_EXPORT bool matches(const KanbanCard &card, const KanbanBoardSettings &settings);
// The board's cards after the hide filter (what its title counts).
APP_EXPORT QList<KanbanCard> countedCards(const KanbanBoard &board, const KanbanBoardSettings &settings);
// The cards the column shows, in order: filtered, then reversed, then rotated.
APP_EXPORT QList<KanbanCard> columnCards(const KanbanBoard &board, const KanbanBoardSettings &settings);
// "title (count / capacity)".
APP_EXPORT QString columnTitle(const KanbanBoard &board, const KanbanBoardSettings &settings);
// The column's width, never wider than `available` (when known, above 0) unless collapsed.
APP_EXPORT int columnWidth(const QString &boardId, const KanbanBoardSettings &settings, int available);
// The boards shown as columns, in order, hidden ones left out.
APP_EXPORT QList<KanbanBoard> shownBoards(const QList<KanbanBoard> &boards, const KanbanBoardSettings &settings);
// The boards of `boards` (hidden ones included) that `board`'s cards may move to, in order.
APP_EXPORT QList<KanbanBoard> destinations(const KanbanBoard &board, const QList<KanbanBoard> &boards);
// Whether a card of board `cardBoardId` may be dropped on the column of board `targetId`: not
// while busy, not on a hidden column, and only when the card's board (hidden or not) lists the
// target among its destinations.
APP_EXPORT bool acceptsDrop(const QList<KanbanBoard> &boards, const KanbanBoardSettings &settings, bool busy,
                            const QString &cardBoardId, const QString &targetId);
// Adds `id` to `set`, or removes it when present.
APP_EXPORT void toggle(QSet<QString> &set, const QString &id);
// "Primeiro para último" (+1) and "Último para primeiro" (-1); nothing when the column
// shows no card.
APP_EXPORT void rotate(KanbanBoardSettings &settings, const KanbanBoard &board, int step);

} // namespace KanbanBoardRules
