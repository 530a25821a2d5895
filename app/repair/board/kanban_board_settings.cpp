/*
 * Derives what the board view shows from the boards and the settings, without keeping any state of
 * its own. Cards pass through matches(), then countedCards(), then columnCards(), each building on
 * the one before. Titles and rotation rest on the same steps, so they agree with the cards in
 * view. Only toggle() and rotate() change anything, and they change just the argument they are
 * given.
 */
#include "repair/board/kanban_board_settings.h"

#include <QtMath>

#include <algorithm>

namespace KanbanBoardRules {

// The three filters must all pass, and case is ignored. An empty text filter lets every card
// through, since any string contains the empty one.
bool matches(const KanbanCard &card, const KanbanBoardSettings &settings)
{
    if (!settings.priority.isEmpty() && card.text("priority").toLower() != settings.priority.toLower()) {
        return false;
    }
    if (card.progress() < settings.minProgress) {
        return false;
    }
    // The spaces keep the end of one field from running into the start of the next and forming a
    // word that neither holds.
    const QString haystack =
        (card.label() + QLatin1Char(' ') + card.text("description") + QLatin1Char(' ') + card.text("title")).toLower();
    return haystack.contains(settings.filter.toLower());
}

QList<KanbanCard> countedCards(const KanbanBoard &board, const KanbanBoardSettings &settings)
{
    QList<KanbanCard> cards = board.cards();
    // With hiding off, cards that fail the filters stay in the list and are counted as shown.
    if (settings.hideUnmatched) {
        cards.removeIf([&settings](const KanbanCard &card) { return !matches(card, settings); });
    }
    return cards;
}

QList<KanbanCard> columnCards(const KanbanBoard &board, const KanbanBoardSettings &settings)
{
    QList<KanbanCard> cards = countedCards(board, settings);
    const QString id = board.id();
    if (settings.reversed.contains(id)) {
        std::reverse(cards.begin(), cards.end());
    }
    // The remainder below would divide by zero for an empty column.
    const qsizetype n = cards.size();
    if (n == 0) {
        return cards;
    }
    // Stored rotations grow without bound and may be negative, so they are brought into 0 to n-1.
    // With 5 cards, -1 gives (-1 + 5) % 5 = 4 and the last card comes first; 6 gives 1 and the
    // first card goes to the end.
    const qsizetype r = ((qsizetype(settings.rotations.value(id)) % n) + n) % n;
    std::rotate(cards.begin(), cards.begin() + r, cards.end());
    return cards;
}

QString columnTitle(const KanbanBoard &board, const KanbanBoardSettings &settings)
{
    // What the column holds, against its capacity when it has one: a filter hides cards, it
    // does not empty a full column. What the filter leaves in view is said after it.
    const qsizetype held = board.cards().size();
    const qsizetype shown = countedCards(board, settings).size();
    const QString capacity = board.capacity().trimmed();
    QString title = capacity.isEmpty() ? QStringLiteral("%1 (%2)").arg(board.title()).arg(held)
                                       : QStringLiteral("%1 (%2 / %3)").arg(board.title()).arg(held).arg(capacity);
    // With 5 cards held, a capacity of 8 and 2 passing the filter, the title ends in "(5 / 8) · 2
    // visíveis".
    if (shown != held) {
        title += shown == 1 ? QStringLiteral(" · 1 visível") : QStringLiteral(" · %1 visíveis").arg(shown);
    }
    return title;
}

int columnWidth(const QString &boardId, const KanbanBoardSettings &settings, int available)
{
    // A collapsed column keeps its fixed width, whatever the font scale or the space available.
    if (settings.collapsed.contains(boardId)) {
        return collapsedWidth;
    }
    const int base = settings.wide.contains(boardId) ? wideColumnWidth : normalWidth;
    // A normal column at scale 1.15 is 368 wide; with 300 available it is cut to 300, and with 0,
    // meaning unknown, it stays 368.
    const int width = qRound(base * settings.fontScale);
    return available > 0 ? qMin(width, available) : width;
}

QList<KanbanBoard> shownBoards(const QList<KanbanBoard> &boards, const KanbanBoardSettings &settings)
{
    QList<KanbanBoard> out;
    for (const KanbanBoard &board : boards) {
        if (!settings.hidden.contains(board.id())) {
            out.append(board);
        }
    }
    return out;
}

QList<KanbanBoard> destinations(const KanbanBoard &board, const QList<KanbanBoard> &boards)
{
    const QStringList targets = board.destinations();
    QList<KanbanBoard> out;
    for (const KanbanBoard &candidate : boards) {
        if (targets.contains(candidate.id())) {
            out.append(candidate);
        }
    }
    return out;
}

bool acceptsDrop(const QList<KanbanBoard> &boards, const KanbanBoardSettings &settings, bool busy,
                 const QString &cardBoardId, const QString &targetId)
{
    if (busy || settings.hidden.contains(targetId)) {
        return false;
    }
    // Only the card's own board is looked up, so a card whose board is not in the list can be
    // dropped nowhere.
    for (const KanbanBoard &board : boards) {
        if (board.id() == cardBoardId && board.destinations().contains(targetId)) {
            return true;
        }
    }
    return false;
}

void toggle(QSet<QString> &set, const QString &id)
{
    // remove() tells whether the id was present, so one lookup decides between taking it out and
    // putting it in.
    if (!set.remove(id)) {
        set.insert(id);
    }
}

void rotate(KanbanBoardSettings &settings, const KanbanBoard &board, int step)
{
    if (columnCards(board, settings).isEmpty()) {
        return;
    }
    // A board without an entry starts from 0. The sum is kept as it is, and columnCards() reduces
    // it to the current number of cards.
    settings.rotations[board.id()] += step;
}

} // namespace KanbanBoardRules
